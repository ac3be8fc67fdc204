// SPDX-License-Identifier: GPL-3.0-or-later
// The network game's status window: the status read from the link four times a second, and its notes
// appended as they come to a list that scrolls.
#include "NetStatus.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "../platform/Fonts.h"

namespace {
QString Joined(const std::vector<std::string>& lines) {
    QStringList list;
    for (const std::string& line : lines) list << QString::fromStdString(line);
    return list.join(QLatin1Char('\n'));
}
constexpr int Gap = 8;   // between the two windows' frames
}  // namespace

TNetStatus::TNetStatus(std::function<std::vector<std::string>()> lines)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowDoesNotAcceptFocus),
      lines_(std::move(lines)) {
    setObjectName(QStringLiteral("NetStatus"));
    setWindowTitle(QCoreApplication::translate("TNetStatus", "鈴星鉱 ネットワーク"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    status_ = new QLabel(this);
    status_->setFont(UiFont(12, true));
    status_->setTextInteractionFlags(Qt::NoTextInteraction);
    status_->setWordWrap(true);
    notesView_ = new QPlainTextEdit(this);
    notesView_->setObjectName(QStringLiteral("Notes"));
    notesView_->setFont(UiFont(12));
    notesView_->setReadOnly(true);
    notesView_->setFocusPolicy(Qt::NoFocus);
    notesView_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    notesView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(status_);
    layout->addWidget(notesView_, 1);
    // A fixed size: lines that pile up scroll inside it instead of growing it past the screen.
    setFixedSize(Width, Height);
    timer_ = new QTimer(this);
    timer_->setInterval(250);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { Refresh(); });
    timer_->start();
    Refresh();
}

void TNetStatus::Refresh() {
    const QString status = Joined(lines_());
    if (status_->text() != status) status_->setText(status);
}

void TNetStatus::AddNote(const std::string& note) {
    QScrollBar* bar = notesView_->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    notesView_->appendPlainText(QString::fromStdString(note));
    if (atEnd) bar->setValue(bar->maximum());
}

QString TNetStatus::Text() const { return status_->text() + QLatin1Char('\n') + notesView_->toPlainText(); }

TNetStatus::TPlacement TNetStatus::PlaceBeside(const QRect& frame, const QRect& room, const QSize& size, bool mayMoveGame) {
    const int w = size.width(), h = size.height();
    const int top = std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - h));
    const int left = std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() + 1 - w));
    const int rightRoom = room.right() - frame.right() - Gap, leftRoom = frame.left() - room.left() - Gap;
    const int belowRoom = room.bottom() - frame.bottom() - Gap, aboveRoom = frame.top() - room.top() - Gap;
    if (rightRoom >= w) return {{frame.right() + 1 + Gap, top, w, h}, frame};
    if (leftRoom >= w) return {{frame.left() - Gap - w, top, w, h}, frame};
    if (belowRoom >= h) return {{left, frame.bottom() + 1 + Gap, w, h}, frame};
    if (aboveRoom >= h) return {{left, frame.top() - Gap - h, w, h}, frame};
    // Narrower, on a side with room enough.
    if (rightRoom >= MinWidth) return {{frame.right() + 1 + Gap, top, rightRoom, h}, frame};
    if (leftRoom >= MinWidth) return {{room.left(), top, leftRoom, h}, frame};
    // Side by side, the game's window against the screen's left edge.
    const int rest = room.width() - frame.width() - Gap;
    if (mayMoveGame && rest >= MinWidth) {
        const QRect game(QPoint(room.left(), frame.top()), frame.size());
        return {{game.right() + 1 + Gap, top, std::min(w, rest), h}, game};
    }
    // No room for both: against the screen's edge on the roomiest side, over the game's window.
    if (std::max(rightRoom, leftRoom) >= std::max(belowRoom, aboveRoom))
        return {{rightRoom >= leftRoom ? room.right() + 1 - w : room.left(), top, w, h}, frame};
    return {{left, belowRoom >= aboveRoom ? room.bottom() + 1 - h : room.top(), w, h}, frame};
}

void TNetStatus::Place(bool mayMoveGame) {
    if (!beside_ || placing_) return;
    placing_ = true;
    const QScreen* screen = beside_->screen() ? beside_->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    // The window manager's borders: what the frame adds to the window's own size.
    const QSize borders = frameGeometry().size() - size();
    const QRect frame = beside_->frameGeometry();
    const TPlacement place = PlaceBeside(frame, room, QSize(Width, Height) + borders, mayMoveGame);
    if (place.game.topLeft() != frame.topLeft()) beside_->move(place.game.topLeft());
    setFixedSize(place.status.size() - borders);
    // Where the windows cannot stand side by side, this one stays above, never hidden under the game.
    const bool overlaps = place.status.intersects(place.game);
    if (overlaps != bool(windowFlags() & Qt::WindowStaysOnTopHint)) {
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, overlaps);
        if (shown) show();
    }
    move(place.status.topLeft());
    placing_ = false;
}

void TNetStatus::ShowBeside(QWidget& beside) {
    beside_ = &beside;
    // The window manager frames and places the main window after it appears: each move is followed.
    beside.installEventFilter(this);
    // Only now may the game's window be moved to make room: later, a move is the person's own.
    Place(true);
    show();
}

bool TNetStatus::eventFilter(QObject* watched, QEvent* event) {
    if (watched == beside_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        Place(false);
    return QWidget::eventFilter(watched, event);
}
