// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Named colours of the program's windows.
#include <QColor>

using TColor = QColor;

// Each colour is an inline const, so the program shares one object for it across every file that
// includes this header.
inline const TColor clBlack{0, 0, 0};
inline const TColor clWhite{255, 255, 255};
inline const TColor clGreen{0, 128, 0};
inline const TColor clLime{0, 255, 0};
inline const TColor clAqua{0, 255, 255};
inline const TColor clFuchsia{255, 0, 255};
inline const TColor clRed{255, 0, 0};
inline const TColor clYellow{255, 255, 0};
// The highlight and shadow greys are the two edge colours of every bevel the controls draw, and
// the face grey is a panel's default background.
inline const TColor clBtnFace{240, 240, 240};
inline const TColor clBtnHighlight{255, 255, 255};
inline const TColor clBtnShadow{160, 160, 160};
inline const TColor clWindowText{0, 0, 0};
