// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's windows as a player sees them: colours read from screenshots, clicks on the options
// window's buttons and items, and the captions that tell a truce.
#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Desktop.h"
#include "platform/Controls.h"
#include "platform/Fonts.h"

namespace Screen {
inline const QColor Lime(0, 255, 0), Green(0, 128, 0), Aqua(0, 255, 255);
inline const QColor DiscFill[5] = {{255, 255, 255}, {123, 123, 255}, {255, 123, 123}, {123, 255, 123}, {255, 255, 0}};
inline const QColor Cursor[5] = {{}, {127, 127, 255}, {255, 127, 127}, {127, 255, 127}, {255, 255, 0}};

inline QColor Pixel(const QImage& shot, const QRect& window, int x, int y) {
    return QColor(shot.pixel(window.x() + x, window.y() + y));
}

// Whether the banner shows ("Ready" through the opening, "そこまで！！" at the end); `scale` device
// pixels make one pixel of the window.
inline bool BannerShown(const QImage& shot, const QRect& main, int scale = 1) {
    return Pixel(shot, main, scale * 180, scale * 52) == QColor(12, 224, 176);
}

// The owner shown on a cell, read from its disc's centre: 0 for none, -1 for anything else.
inline int ShownOwner(const QImage& shot, const QRect& main, int x, int y) {
    const QColor c = Pixel(shot, main, 132 + 31 * x + 14, 40 + 31 * y + 14);
    for (int p = 1; p <= 4; ++p)
        if (c == DiscFill[p]) return p;
    return c == Green ? 0 : -1;
}

// The player whose cursor frames a cell (its top-left corner pixel), 0 for none.
inline int CursorOn(const QImage& shot, const QRect& main, int x, int y) {
    const QColor c = Pixel(shot, main, 131 + 31 * x, 39 + 31 * y);
    for (int p = 1; p <= 4; ++p)
        if (c == Cursor[p]) return p;
    return 0;
}

// Where an item of a radio group of the options window lies, in the window's client coordinates.
inline QRect ItemRect(int groupLeft, int groupTop, int groupWidth, int columns, int count, int item) {
    const int captionHeight = QFontMetrics(UiFont(12)).height();
    return TRadioGroup::ItemGeometry(QSize(groupWidth, 41), captionHeight, count, columns, item)
        .translated(groupLeft, groupTop);
}

// Click on an item of a seat's radio group: 0 a person, 1..3 the computer levels.
inline void ClickSeat(const QRect& options, int seat, int item) {
    const QRect r = ItemRect(200, 8 + 48 * (seat - 1), 225, 2, 4, item);
    TDesktop::Click(options.x() + r.left() + 20, options.y() + r.center().y());
}

// Rows of a radio group (in device pixels from its top) where the frame's shadow line runs across
// most of its width; `scale` device pixels make one pixel of the window.
inline std::vector<int> FrameLines(const QImage& shot, const QRect& window, const QRect& group, int scale) {
    const QColor shadow(160, 160, 160);
    std::vector<int> lines;
    const int width = scale * group.width();
    for (int y = 0; y < scale * group.height(); ++y) {
        int run = 0;
        for (int x = 2 * scale; x < width - 2 * scale; ++x)
            run += QColor(shot.pixel(window.x() + scale * group.x() + x, window.y() + scale * group.y() + y)) == shadow;
        if (run > width / 2) lines.push_back(y);
    }
    return lines;
}

// Buttons of the options window, by their centres.
inline void ClickStart(const TGame& game) { TDesktop::Click(game.OptionRect.x() + 60, game.OptionRect.y() + 176); }
inline void ClickResume(const TGame& game) { TDesktop::Click(game.OptionRect.x() + 144, game.OptionRect.y() + 176); }
inline void ClickHelp(const TGame& game) { TDesktop::Click(game.OptionRect.x() + 68, game.OptionRect.y() + 220); }
inline void ClickExit(const TGame& game) { TDesktop::Click(game.OptionRect.x() + 152, game.OptionRect.y() + 220); }
// The main window's buttons, near their left ends: a result window centred on the screen covers the rest.
inline void ClickResults(const TGame& game) { TDesktop::Click(game.MainRect.x() + 30, game.MainRect.y() + 144 + 80 + 12); }
inline void ClickEndGame(const TGame& game) { TDesktop::Click(game.MainRect.x() + 30, game.MainRect.y() + 144 + 120 + 12); }
// "おぷしょん" on the main window.
inline void ClickOptions(const TGame& game) {
    TDesktop::Click(game.MainRect.x() + 8 + 8 + 48, game.MainRect.y() + 144 + 16 + 20);
}

// Error boxes carry the program's title, like the main window outside a truce.
inline std::vector<QString> ErrorBoxes(const TGame& game) {
    std::vector<QString> found;
    for (const QString& w : TDesktop::FindWindows(QStringLiteral("鈴星鉱")))
        if (w != game.MainWindow) found.push_back(w);
    return found;
}

// Waits for the end of the opening: every centre cell shows its owner and the "Ready" banner is gone.
// A loaded machine may draw the deal later than its sixteen ticks say.
inline bool OpeningIsOver(const TGame& game, int timeoutMs = 5000) {
    return TDesktop::WaitFor(
        [&] {
            const QImage shot = TDesktop::Screenshot();
            if (BannerShown(shot, game.MainRect)) return false;
            for (int x = 4; x <= 7; ++x)
                for (int y = 4; y <= 7; ++y)
                    if (ShownOwner(shot, game.MainRect, x, y) < 1) return false;
            return true;
        },
        timeoutMs);
}

// Whether `text` in `font` stands somewhere in `area` of a picture, in whatever colours: the text is
// drawn here as a window draws it, and the picture has its solid strokes on one side and its clear
// gaps on the other of the shade halfway between a stroke's core and a gap (edges of strokes may differ).
// Centred text may begin between two pixels: it is drawn here at each quarter of a pixel.
inline bool ShowsText(const QImage& shot, const QRect& area, const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    const QRect within = area.intersected(shot.rect());
    for (const double shift : {0.0, 0.25, 0.5, 0.75}) {
        QImage drawn(metrics.horizontalAdvance(text) + 2, metrics.height(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(shift, metrics.ascent()), text);
        }
        // The gaps are read within a pixel of the strokes' box only: beyond it may lie a neighbour's
        // text or a frame.
        QRect box;
        for (int x = 0; x < drawn.width(); ++x)
            for (int y = 0; y < drawn.height(); ++y)
                if (qGray(drawn.pixel(x, y)) < 64) box |= QRect(x, y, 1, 1);
        box = box.adjusted(-1, -1, 1, 1).intersected(drawn.rect());
        std::vector<QPoint> solid, clear;
        QPoint core(-1, -1);
        for (int x = box.left(); x <= box.right(); ++x)
            for (int y = box.top(); y <= box.bottom(); ++y) {
                const int gray = qGray(drawn.pixel(x, y));
                if (gray < 64) solid.push_back(QPoint(x, y));
                else if (gray > 200) clear.push_back(QPoint(x, y));
                if (gray == 0 && core.x() < 0) core = QPoint(x, y);
            }
        if (solid.empty() || clear.empty() || core.x() < 0) continue;
        constexpr int Apart = 60;
        for (int top = within.top(); top + drawn.height() <= within.bottom() + 1; ++top)
            for (int left = within.left(); left + drawn.width() <= within.right() + 1; ++left) {
                auto gray = [&](const QPoint& p) { return qGray(shot.pixel(left + p.x(), top + p.y())); };
                const int stroke = gray(core), gap = gray(clear.front());
                if (std::abs(stroke - gap) < Apart) continue;
                const int mid = (stroke + gap) / 2;
                auto strokeSide = [&](const QPoint& p) { return (gray(p) < mid) == (stroke < mid); };
                if (std::all_of(solid.begin(), solid.end(), strokeSide) && std::none_of(clear.begin(), clear.end(), strokeSide))
                    return true;
            }
    }
    return false;
}

inline bool MainTitleIs(const TGame& game, const char* title, int timeoutMs = 5000) {
    return TDesktop::WaitFor([&] { return TDesktop::Title(game.MainWindow) == QString::fromUtf8(title); }, timeoutMs);
}
}  // namespace Screen
