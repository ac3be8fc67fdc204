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

    // Where a window of `size` (its frame) goes beside `frame` within the screen's free area `room`: on
    // the right where it fits, else on the left, else below, else above; where none fits, inside the
    // screen on the side with the most room, covering as little of `frame` as it can.
    static QRect PlaceBeside(const QRect& frame, const QRect& room, const QSize& size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();
    std::function<std::vector<std::string>()> lines_;
    QLabel* status_;
    QPlainTextEdit* notesView_;
    QTimer* timer_;
    QWidget* beside_ = nullptr;
};
