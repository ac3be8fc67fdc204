// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a window declares to the window manager about its frame: which title-bar boxes it has and which
// of the window manager's functions (move, minimise, close, ...) apply to it.
class QWidget;

enum class TFrameKind {
    // Title bar with system menu, close and minimise boxes; no maximise, no resizing.
    MainWindow,
    // Title bar only: no box, no menu; the window can be moved and nothing else.
    Dialog,
};

// Declares the frame on the window's native window (X11 Motif window manager hints). Qt's own
// declaration cannot express a title bar without any function, so the game sets the property itself;
// elsewhere (offscreen, Wayland) this does nothing.
void DeclareFrame(QWidget* window, TFrameKind kind);

// The frame declared on a native X11 window, as {functions, decorations} in Motif terms; {-1, -1} when
// there is none or no X11 connection. For tests.
struct TDeclaredFrame {
    long functions = -1;
    long decorations = -1;
};
TDeclaredFrame DeclaredFrame(QWidget* window);

// Motif hint bits.
namespace Motif {
constexpr long HintFunctions = 1, HintDecorations = 2;
constexpr long FuncAll = 1, FuncResize = 2, FuncMove = 4, FuncMinimize = 8, FuncMaximize = 16, FuncClose = 32;
constexpr long DecorAll = 1, DecorBorder = 2, DecorResizeH = 4, DecorTitle = 8, DecorMenu = 16, DecorMinimize = 32,
               DecorMaximize = 64;
}  // namespace Motif
