// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QImage>
#include <QString>

// Pictures of the game, drawn in code from shapes. Every function needs a
// QGuiApplication (or QApplication) to exist, because the text uses fonts.
namespace Artwork {

// Disc image for the board: index 0 = flash disc (fill 255,255,255), 1..4 = player stones with fills
// 1: (123,123,255)  2: (255,123,123)  3: (123,255,123)  4: (255,255,0).
// At scale 1 the image is 28x28, Format_ARGB32: a filled circle of diameter 28 filling the square,
// with a black outline exactly one pixel wide. Alpha is only 0 or 255; fill and outline are flat colours.
// At scale s the image is 28*s square, drawn anew at that resolution with an outline s pixels wide,
// and devicePixelRatio is set to s. An index outside 0..4 gives a null image; a scale below 1 counts as 1.
QImage Disc(int index, int scale = 1);

// Program icon: a pile of three ore lumps with a red glint on a pale green ground,
// size x size pixels, Format_RGB32 (no transparency). Drawn from shapes at every size.
QImage Icon(int size = 32);

// Title picture for the options window: 169x121, Format_RGB32. A heap of ore lumps under a fine
// diagonal hatching, the red title lettering over two staggered lines, and "Ver" plus the version
// at the lower left. The output is the same on every run.
QImage Title(const QString& version = QStringLiteral("1.0"));

} // namespace Artwork
