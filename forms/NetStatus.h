// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The network game's status window: where the room is, its code, the machines with their round trips,
// and the notes so far (joins, drops, truces, waits), which scroll. It never takes the focus: showing
// it, or a note coming, must not begin a truce.
#include <QRect>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QTimer;

class TNetStatus : public QWidget {
public:
    // lines: the status of the moment, read four times a second.
    explicit TNetStatus(std::function<std::vector<std::string>()> lines);
    // A note at the end of the list; it comes into view unless the person scrolled back.
    void AddNote(const std::string& note);
    // Stands beside the window `beside` and stays there as that window moves.
    void ShowBeside(QWidget& beside);
    // Reads the status again now.
    void Refresh();
    QString Text() const;

    // Where the status window (its frame, at most `size`) and the game's window (its frame `frame`)
    // stand on the screen's free area `room`: the status beside the game, on the right where it fits,
    // else on the left, else below, else above; else narrower (at least MinWidth) on the right or the
    // left; else, where the screen is wide enough for both side by side and `mayMoveGame`, the game's
    // window moves to the screen's left edge and the status takes the rest of the width; else the
    // status stands inside the screen on the side with the most room, over the game's window.
    struct TPlacement {
        QRect status;
        QRect game;   // the game's frame, moved or as it was
    };
    static TPlacement PlaceBeside(const QRect& frame, const QRect& room, const QSize& size, bool mayMoveGame);
    static constexpr int MinWidth = 300;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place(bool mayMoveGame);
    std::function<std::vector<std::string>()> lines_;
    QLabel* status_;
    QPlainTextEdit* notesView_;
    QTimer* timer_;
    QWidget* beside_ = nullptr;
    bool placing_ = false;   // moving the game's window makes it report a move
    static constexpr int Width = 400, Height = 320;
};
