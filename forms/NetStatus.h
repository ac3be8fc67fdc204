// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The network game's status window: where the room is, its code, the machines with their round trips,
// and the newest notes (joins, drops, truces, waits). It never takes the focus: showing it, or a note
// coming, must not begin a truce.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QTimer;

class TNetStatus : public QWidget {
public:
    // lines: the status of the moment; notes: the newest notes, oldest first. Both read four times a second.
    TNetStatus(std::function<std::vector<std::string>()> lines, std::function<std::vector<std::string>()> notes);
    // Stands beside the window `beside`, on its right where the screen has room, else on its left.
    void ShowBeside(const QWidget& beside);
    // Reads the status again now.
    void Refresh();
    QString Text() const;

private:
    std::function<std::vector<std::string>()> lines_;
    std::function<std::vector<std::string>()> notes_;
    QLabel* status_;
    QLabel* notesLabel_;
    QTimer* timer_;
};
