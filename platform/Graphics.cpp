// SPDX-License-Identifier: GPL-3.0-or-later
#include "Graphics.h"

#include <QPainter>
#include <QPaintEvent>
#include <cmath>

// Keeps the source callback; no image is rendered until Image asks for a scale.
TImageList::TImageList(int width, int height, int count, std::function<QImage(int, int)> source)
    : width_(width), height_(height), count_(count), source_(std::move(source)) {}

// The first call for a scale renders all count_ images at that scale and keeps them for later
// calls. at() throws std::out_of_range for an index outside 0..count_-1, and also when count_ is 0
// and nothing was rendered.
const QImage& TImageList::Image(int index, int scale) {
    auto& images = byScale_[scale];
    if (images.empty()) {
        images.reserve(static_cast<size_t>(count_));
        for (int i = 0; i < count_; ++i) {
            // ARGB32 lets Draw read each source pixel as one QRgb and test its alpha.
            QImage image = source_(i, scale).convertToFormat(QImage::Format_ARGB32);
            image.setDevicePixelRatio(scale);
            images.push_back(image);
        }
    }
    return images.at(static_cast<size_t>(index));
}

TImage::TImage(QWidget* parent, const QString& name, int left, int top, int width, int height) : QWidget(parent) {
    setObjectName(name);
    setGeometry(left, top, width, height);
    // The bitmap covers the whole control, so Qt need not erase the background before paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int TImage::Scale() {
    // The ratio is read once and rounded, at least 1: 1.25 gives 1 and 1.5 gives 2. Later ratio
    // changes do not change it.
    if (scale_ == 0) scale_ = std::max(1, static_cast<int>(std::lround(devicePixelRatioF())));
    return scale_;
}

QImage& TImage::Bitmap() {
    if (bitmap_.isNull()) {
        const int s = Scale();
        // The bitmap is sized in device pixels: a 100×50 control at scale 2 gets 200×100. Its size
        // is fixed from then on.
        bitmap_ = QImage(width() * s, height() * s, QImage::Format_RGB32);
        bitmap_.setDevicePixelRatio(s);
        bitmap_.fill(clWhite);
    }
    return bitmap_;
}

void TImage::Invalidate(const QRect& area) {
    // A hidden image paints everything when it is shown.
    if (!isVisible()) return;
    // pending_ keeps the area so that UpdateNow, or the release of a hold, can paint it at once.
    pending_ += area;
    update(area);
}

void TImage::FillRect(const QRect& area, const TColor& color) {
    QImage& bitmap = Bitmap();
    // Reading scale_ directly is safe only because Bitmap() has just called Scale().
    const int s = scale_;
    // Clipping to the bitmap cuts off the parts outside it. At scale 2, area (10,5,3,2) becomes
    // device rows 10..13 and columns 20..25.
    const QRect device = QRect(area.x() * s, area.y() * s, area.width() * s, area.height() * s) & bitmap.rect();
    const QRgb rgb = color.rgb();
    uchar* bits = bitmap.bits();
    const qsizetype stride = bitmap.bytesPerLine();
    for (int y = device.top(); y <= device.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
        // right() is inclusive, hence the +1.
        std::fill(line + device.left(), line + device.right() + 1, rgb);
    }
    ++DrawCount;
    Invalidate(area);
}

void TImage::Line(int x1, int y1, int x2, int y2, const TColor& color) {
    // The end point is left out, so a line covers [x1, x2) or [y1, y2), one pixel thick.
    QRect area;
    // Equal x gives a vertical line; otherwise y2 is ignored. Line(2,8,2,3) fills rows 3..7. Equal
    // end points give an empty rectangle, so nothing is drawn.
    if (x1 == x2)
        area = QRect(x1, std::min(y1, y2), 1, std::abs(y2 - y1));
    else
        area = QRect(std::min(x1, x2), y1, std::abs(x2 - x1), 1);
    FillRect(area, color);
}

void TImage::Draw(TImageList& list, int index, int x, int y) {
    QImage& bitmap = Bitmap();
    const QImage& image = list.Image(index, scale_);
    // Through the mask: opaque pixels are copied, transparent ones leave the bitmap as it was.
    const QRect target = QRect(x * scale_, y * scale_, image.width(), image.height()) & bitmap.rect();
    if (!target.isEmpty()) {
        uchar* bits = bitmap.bits();
        const qsizetype stride = bitmap.bytesPerLine();
        const uchar* sourceBits = image.constBits();
        const qsizetype sourceStride = image.bytesPerLine();
        // When the target is clipped at the left or top, dx and dy skip the hidden source pixels.
        // For example, x = -3 at scale 2 gives dx = 6.
        const int dx = target.left() - x * scale_, dy = target.top() - y * scale_;
        for (int row = 0; row < target.height(); ++row) {
            const auto* src = reinterpret_cast<const QRgb*>(sourceBits + (row + dy) * sourceStride) + dx;
            auto* dst = reinterpret_cast<QRgb*>(bits + (target.top() + row) * stride) + target.left();
            for (int col = 0; col < target.width(); ++col)
                if (qAlpha(src[col]) != 0) dst[col] = src[col];
        }
    }
    ++DrawCount;
    // The whole logical cell is invalidated, even when clipping drew less of it.
    Invalidate(QRect(x, y, list.Width(), list.Height()));
}

TColor TImage::Pixel(int x, int y) {
    const QImage& bitmap = Bitmap();
    return TColor(bitmap.pixel(x * scale_, y * scale_));
}

void TImage::Repaint(const QRect& area) {
    // While held, the area stays in pending_ and is shown later.
    if (held_) return;
    pending_ -= area;
    if (isVisible()) repaint(area);
}

void TImage::HoldPainting(bool hold) {
    held_ = hold;
    if (!hold) UpdateNow();
}

void TImage::UpdateNow() {
    if (held_) return;
    // pending_ is emptied even when the control is hidden.
    if (!pending_.isEmpty() && isVisible()) repaint(pending_);
    pending_ = QRegion();
}

void TImage::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.setClipRegion(e->region());
    // The bitmap's device pixel ratio makes drawImage map it onto the logical size. The clip
    // limits the work to the damaged region.
    p.drawImage(QPoint(0, 0), Bitmap());
}
