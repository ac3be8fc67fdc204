// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fonts of the program's windows. Every window asks for "ＭＳ Ｐゴシック" by name; the family is
// substituted with IPAPGothic, a proportional Japanese gothic, so no Japanese text falls back to boxes.
#include <QFont>
#include <QString>

inline const QString UiFontName = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString UiFontSubstitute = QStringLiteral("IPAPGothic");

// Installs the substitution; call before any widget is created.
void InstallFontSubstitutes();

// A font of the program's family with a character height in pixels (96 dots per inch).
QFont UiFont(int pixelHeight, bool bold = false);

// Font sizes in points map to pixel heights at 96 dots per inch and back, rounding to the nearest.
int PointsToPixels(int points);
int PixelsToPoints(int pixels);
