// SPDX-License-Identifier: GPL-3.0-or-later
#include "Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>

#include "Application.h"
#include "Fonts.h"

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
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (border_ == TBorder::Single)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    if (stayOnTop_) flags |= Qt::WindowStaysOnTopHint;
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (wasVisible) show();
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
    show();
    raise();
    activateWindow();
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
    close();
    if (wasActive && Application && Application->MainForm != this) Application->ActivatePrevious(this);
}

bool TForm::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::WindowActivate:
            if (Application) Application->NoteActivated(this);
            if (OnActivate) Application->Guard([&] { OnActivate(); });
            break;
        case QEvent::WindowDeactivate:
            if (OnDeactivate) Application->Guard([&] { OnDeactivate(); });
            break;
        case QEvent::Show:
            if (OnShow) Application->Guard([&] { OnShow(); });
            break;
        case QEvent::Hide:
            if (OnHide && !destroying_) Application->Guard([&] { OnHide(); });
            break;
        default:
            break;
    }
    return QWidget::event(e);
}

void TForm::closeEvent(QCloseEvent* e) {
    if (OnClose) Application->Guard([&] { OnClose(); });
    e->accept();
    if (Application && Application->MainForm == this) Application->Terminate();
}

void TForm::TypeText(const QString& text) {
    if (!OnKeyPress) return;
    for (QChar ch : text) Application->Guard([&] { OnKeyPress(ch); });
}

void TForm::keyPressEvent(QKeyEvent* e) {
    // Without key preview the form sees the characters that no control took.
    if (!KeyPreview) TypeText(e->text());
    QWidget::keyPressEvent(e);
}

bool TForm::eventFilter(QObject* watched, QEvent* e) {
    if (KeyPreview && e->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        // A key event travels from the focus widget up to its parents; the first delivery is the one.
        QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        if (target == first && target->window() == this && isEnabled())
            TypeText(static_cast<QKeyEvent*>(e)->text());
    }
    return QWidget::eventFilter(watched, e);
}
