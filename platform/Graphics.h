// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A retained bitmap shown by an image control, and a list of equally sized images drawn through their
// one-bit masks. Drawing is in logical pixels; the bitmap holds Scale() device pixels per logical pixel.
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "Colors.h"

class TImageList {
public:
    // Source(index, scale) renders image `index` at `scale` device pixels per logical pixel; every pixel
    // must be either opaque or fully transparent (the mask).
    TImageList(int width, int height, int count, std::function<QImage(int index, int scale)> source);
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return count_; }
    const QImage& Image(int index, int scale);

private:
    int width_, height_, count_;
    std::function<QImage(int, int)> source_;
    std::map<int, std::vector<QImage>> byScale_;
};

class TImage : public QWidget {
public:
    TImage(QWidget* parent, const QString& name, int left, int top, int width, int height);

    // The bitmap is created with the control's size on first use and lives as long as the control.
    QImage& Bitmap();
    int Scale();

    // Canvas operations, in logical pixels. They change the bitmap and mark the area for repainting.
    void FillRect(const QRect& area, const TColor& color);
    // A one-pixel line, horizontal or vertical; its end point is not set.
    void Line(int x1, int y1, int x2, int y2, const TColor& color);
    void Draw(TImageList& list, int index, int x, int y);
    TColor Pixel(int x, int y);   // logical pixel (its top left device pixel)

    // Shows the area on screen now.
    void Repaint(const QRect& area);
    // Shows every pending change on screen now.
    void UpdateNow();
    // Held, nothing is shown at once: the changes wait for the next paint (or the release), so that a
    // run of drawing reaches the screen as one picture.
    void HoldPainting(bool hold);

    // Draw operations since creation (used to compare drawing costs).
    long long DrawCount = 0;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void Invalidate(const QRect& area);
    QImage bitmap_;
    QRegion pending_;
    int scale_ = 0;
    bool held_ = false;
};
