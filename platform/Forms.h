// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A top-level window with the events, caption, border and stacking that the game's windows use.
#include <QChar>
#include <QWidget>
#include <functional>

#include "Colors.h"

class TForm : public QWidget {
public:
    enum class TBorder {
        Single,   // fixed size; title bar with system menu, close and minimise boxes
        Dialog,   // fixed size; title bar without any box: left only through the window's buttons
    };

    TForm();
    ~TForm() override;

    void SetCaption(const QString& caption);
    QString Caption() const { return windowTitle(); }
    void SetClientSize(int width, int height);
    void SetBorder(TBorder border);
    void SetStayOnTop(bool onTop);
    void SetColor(const TColor& color);
    void SetFontColor(const TColor& color);
    void CenterOnScreen();

    // Shows the window, brought back from minimised, raised and activated.
    void Show();
    void Hide();
    // Closes the window. A dialog is closed only this way: close requests from the window manager
    // (a box, Alt+F4, a taskbar) are refused.
    void Close();
    // A disabled window never counts as active, even when a window manager focuses it.
    bool Active() const { return isActiveWindow() && isEnabled(); }
    bool Showing() const { return isVisible(); }

    // Every typed character reaches OnKeyPress before the control that has the focus.
    bool KeyPreview = false;

    std::function<void()> OnCreate;
    std::function<void()> OnDestroy;
    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;
    std::function<void()> OnShow;
    std::function<void()> OnHide;
    std::function<void()> OnClose;
    std::function<void(QChar& key)> OnKeyPress;

    // Runs the creation handler; the application calls it once the form's variable is set.
    void DoCreate();
    // Runs the destruction handler once. A form whose handler uses its own members calls this first
    // in its destructor, while those members still exist.
    void DoDestroy();

    // Delivers typed text as the key handler receives it (used by the key events and by tests).
    void TypeText(const QString& text);
    // Delivers a key press: the characters it types (none while Alt, Ctrl or Meta is held), as
    // TranslateKey rewrites them, reach the key handler.
    void TypeKey(const QKeyEvent& e);
    // Rewrites what a key press types before the key handler sees it (typed text, the key's X keycode).
    std::function<QString(const QString& text, quint32 nativeScanCode)> TranslateKey;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TBorder border_ = TBorder::Single;
    bool stayOnTop_ = false;
    bool destroying_ = false;
    bool closing_ = false;   // inside Close()
    void ApplyFlags();
    void DeclareFrame();
};
