// SPDX-License-Identifier: GPL-3.0-or-later
// Typed text of a key press, and the game's own keyboard layout by key position.
#include "Keyboard.h"

#include <QKeyEvent>
#include <array>
#include <utility>

bool IsShortcut(const QKeyEvent& e) {
    return (e.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) != 0;
}

QChar DesignedKeyAt(quint32 nativeScanCode) {
    // X keycodes (the kernel's key numbers plus 8), the same on every layout.
    static constexpr std::array<std::pair<quint32, char16_t>, 51> layout{{
        // Digits above the letters.
        {10, u'1'}, {11, u'2'}, {12, u'3'}, {13, u'4'}, {14, u'5'}, {15, u'6'}, {16, u'7'}, {17, u'8'}, {18, u'9'},
        {19, u'0'},
        // Letter rows with their punctuation.
        {24, u'q'}, {25, u'w'}, {26, u'e'}, {27, u'r'}, {28, u't'}, {29, u'y'}, {30, u'u'}, {31, u'i'}, {32, u'o'},
        {33, u'p'},
        {38, u'a'}, {39, u's'}, {40, u'd'}, {41, u'f'}, {42, u'g'}, {43, u'h'}, {44, u'j'}, {45, u'k'}, {46, u'l'},
        {47, u';'}, {48, u':'},
        {52, u'z'}, {53, u'x'}, {54, u'c'}, {55, u'v'}, {56, u'b'}, {57, u'n'}, {58, u'm'}, {59, u','}, {60, u'.'},
        {61, u'/'},
        // The keypad's digit keys, which type arrows and the like with Num Lock off.
        {79, u'7'}, {80, u'8'}, {81, u'9'}, {83, u'4'}, {84, u'5'}, {85, u'6'}, {87, u'1'}, {88, u'2'}, {89, u'3'},
        {90, u'0'},
    }};
    for (const auto& [code, ch] : layout)
        if (code == nativeScanCode) return QChar(ch);
    return {};
}
