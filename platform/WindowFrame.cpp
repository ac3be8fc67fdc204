// SPDX-License-Identifier: GPL-3.0-or-later
// The frame a window declares to an X11 window manager, through the Motif hints property.
#include "WindowFrame.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {
// This is null when there is no GUI application or it is not running on X11.
xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t MotifAtom(xcb_connection_t* c) {
    static const char name[] = "_MOTIF_WM_HINTS";
    // With only_if_exists 0 the server creates the atom if needed. xcb replies are freed with
    // free.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}
}  // namespace

void DeclareFrame(QWidget* window, TFrameKind kind) {
    xcb_connection_t* c = Connection();
    if (!c || !window) return;
    const xcb_atom_t atom = MotifAtom(c);
    if (atom == XCB_ATOM_NONE) return;
    using namespace Motif;
    // The property holds five 32-bit words: flags, functions, decorations, input mode and status.
    // The flags say which of the next words count.
    uint32_t hints[5] = {HintFunctions | HintDecorations, 0, 0, 0, 0};
    if (kind == TFrameKind::MainWindow) {
        // The main window gets functions 4|8|32 = 44 and decorations 2|8|16|32 = 58. It has no
        // resize or maximise.
        hints[1] = FuncMove | FuncMinimize | FuncClose;
        hints[2] = DecorBorder | DecorTitle | DecorMenu | DecorMinimize;
    } else {
        hints[1] = FuncMove;
        hints[2] = DecorBorder | DecorTitle;
    }
    // The property's type is the same atom; it is written as five 32-bit items.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), atom, atom, 32, 5, hints);
    // Flushing sends the request now, instead of waiting for Qt's next flush.
    xcb_flush(c);
}

TDeclaredFrame DeclaredFrame(QWidget* window) {
    xcb_connection_t* c = Connection();
    if (!c || !window) return {};
    const xcb_atom_t atom = MotifAtom(c);
    if (atom == XCB_ATOM_NONE) return {};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, static_cast<xcb_window_t>(window->winId()), atom, atom, 0, 5), nullptr);
    TDeclaredFrame frame;
    // Twelve bytes cover the first three words. A shorter or absent property leaves {-1, -1}.
    if (reply && xcb_get_property_value_length(reply) >= 12) {
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // A clear flag bit means every function, or every decoration, applies.
        frame.functions = values[0] & Motif::HintFunctions ? static_cast<long>(values[1]) : Motif::FuncAll;
        frame.decorations = values[0] & Motif::HintDecorations ? static_cast<long>(values[2]) : Motif::DecorAll;
    }
    std::free(reply);
    return frame;
}
