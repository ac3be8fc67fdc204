// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fonts.h"

#include <cmath>

void InstallFontSubstitutes() {
    // After this call, any font that asks for UiFontName is served by the substitute family.
    QFont::insertSubstitution(UiFontName, UiFontSubstitute);
}

QFont UiFont(int pixelHeight, bool bold) {
    QFont font(UiFontName);
    font.setPixelSize(pixelHeight < 1 ? 1 : pixelHeight);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

// 12 points gives lround(16.0) = 16 pixels, and 16 pixels gives 12 points back.
int PointsToPixels(int points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }
int PixelsToPoints(int pixels) { return static_cast<int>(std::lround(pixels * 72.0 / 96.0)); }
