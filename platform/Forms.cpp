// SPDX-License-Identifier: GPL-3.0-or-later
#include "Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>

#include "Application.h"
#include "Fonts.h"
#include "Keyboard.h"
#include "WindowFrame.h"

TForm::TForm() : QWidget(nullptr) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(UiFont(12));
    ApplyFlags();
    qApp->installEventFilter(this);
}

TForm::~TForm() {
    qApp->removeEventFilter(this);
    if (Application) Application->Forget(this);
    destroying_ = true;
    DoDestroy();
}

void TForm::DoDestroy() {
    auto handler = std::move(OnDestroy);
    OnDestroy = nullptr;
    if (handler && Application) Application->Guard([&] { handler(); });
}

void TForm::DoCreate() {
    if (OnCreate) Application->Guard([&] { OnCreate(); });
}

void TForm::SetCaption(const QString& caption) { setWindowTitle(caption); }

void TForm::SetClientSize(int width, int height) { setFixedSize(width, height); }

void TForm::SetBorder(TBorder border) {
    border_ = border;
    ApplyFlags();
}

void TForm::SetStayOnTop(bool onTop) {
    stayOnTop_ = onTop;
    ApplyFlags();
}

void TForm::ApplyFlags() {
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (border_ == TBorder::Single)
        flags |= Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    else
        flags |= Qt::Dialog;
    if (stayOnTop_) flags |= Qt::WindowStaysOnTopHint;
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (wasVisible) Show();
}

void TForm::DeclareFrame() {
    ::DeclareFrame(this, border_ == TBorder::Single ? TFrameKind::MainWindow : TFrameKind::Dialog);
}

void TForm::SetColor(const TColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    setAutoFillBackground(true);
}

void TForm::SetFontColor(const TColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

void TForm::CenterOnScreen() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void TForm::Show() {
    // The native window exists from here on; its frame is declared before it is mapped.
    winId();
    DeclareFrame();
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    // The window just brought forward is the one in use from now on, before the window system says so:
    // an activation that arrives late for another window must not bring that one back over it (the
    // result window over the options window opened beside it).
    if (Application && isEnabled()) Application->NoteActivated(this);
}

void TForm::Hide() {
    const bool wasActive = isActiveWindow();
    hide();
    // The window that was in use is gone: the main window takes the activation back, as a desktop
    // does when the active window of a program disappears.
    if (wasActive && Application) Application->ActivatePrevious(this);
}

void TForm::Close() {
    const bool wasActive = isActiveWindow();
    closing_ = true;
    close();
    closing_ = false;
    if (wasActive && Application && Application->MainForm != this) Application->ActivatePrevious(this);
}

bool TForm::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::WindowActivate:
            // A window manager may focus a disabled window (a click on the main window behind the
            // options window): the activation goes on at once to the window that disabled it.
            if (!isEnabled()) {
                if (Application) Application->PassActivationOn(this);
                break;
            }
            if (Application) Application->NoteActivated(this);
            if (OnActivate) Application->Guard([&] { OnActivate(); });
            break;
        case QEvent::WindowDeactivate:
            if (OnDeactivate) Application->Guard([&] { OnDeactivate(); });
            break;
        // Minimising and restoring show and hide a window only for the window system: the window stays
        // visible to the game, and its show and hide handlers do not run.
        case QEvent::Show:
            if (OnShow && !e->spontaneous()) Application->Guard([&] { OnShow(); });
            break;
        case QEvent::Hide:
            if (OnHide && !destroying_ && !e->spontaneous()) Application->Guard([&] { OnHide(); });
            break;
        default:
            break;
    }
    return QWidget::event(e);
}

void TForm::closeEvent(QCloseEvent* e) {
    // A dialog is left only through its buttons; a disabled window takes no request at all, and the
    // window that disabled it comes forward instead.
    const bool refused = !closing_ && (border_ == TBorder::Dialog || !isEnabled());
    if (refused) {
        e->ignore();
        if (!isEnabled() && Application) Application->PassActivationOn(this);
        return;
    }
    if (OnClose) Application->Guard([&] { OnClose(); });
    e->accept();
    if (Application && Application->MainForm == this) Application->Terminate();
}

void TForm::TypeText(const QString& text) {
    if (!OnKeyPress) return;
    for (QChar ch : text) Application->Guard([&] { OnKeyPress(ch); });
}

void TForm::TypeKey(const QKeyEvent& e) {
    if (IsShortcut(e)) return;
    QString text = e.text();
    if (TranslateKey) text = TranslateKey(text, e.nativeScanCode());
    TypeText(text);
}

void TForm::keyPressEvent(QKeyEvent* e) {
    // Without key preview the form sees the characters that no control took.
    if (!KeyPreview) TypeKey(*e);
    QWidget::keyPressEvent(e);
}

bool TForm::eventFilter(QObject* watched, QEvent* e) {
    if (KeyPreview && e->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        // A key event travels from the focus widget up to its parents; the first delivery is the one.
        QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        if (target == first && target->window() == this && isEnabled()) TypeKey(*static_cast<QKeyEvent*>(e));
    }
    return QWidget::eventFilter(watched, e);
}
