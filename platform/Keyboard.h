// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a key press types, and which character a key's position stands for on the keyboard the game's
// keys were laid out on (a Japanese layout: ":" right of ";", the digits above the letters).
#include <QChar>
#include <QString>

class QKeyEvent;

// A press with Alt, Ctrl or Meta (Super) held is a shortcut: it types nothing. Shift, Caps Lock and
// AltGr are part of typing.
bool IsShortcut(const QKeyEvent& e);

// The character that the key at this position types, without Shift, on the game's own layout, from
// the key's X keycode: the main block's digits, letters and punctuation, and the keypad's digit keys
// whatever the state of Num Lock. A null character for any other position.
QChar DesignedKeyAt(quint32 nativeScanCode);
