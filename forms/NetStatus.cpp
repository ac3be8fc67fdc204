// SPDX-License-Identifier: GPL-3.0-or-later
// The network game's status window: two blocks of text read from the link four times a second.
#include "NetStatus.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "../platform/Fonts.h"

namespace {
QString Joined(const std::vector<std::string>& lines) {
    QStringList list;
    for (const std::string& line : lines) list << QString::fromStdString(line);
    return list.join(QLatin1Char('\n'));
}
}  // namespace

TNetStatus::TNetStatus(std::function<std::vector<std::string>()> lines, std::function<std::vector<std::string>()> notes)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowDoesNotAcceptFocus),
      lines_(std::move(lines)), notes_(std::move(notes)) {
    setObjectName(QStringLiteral("NetStatus"));
    setWindowTitle(QStringLiteral("鈴星鉱 network"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    status_ = new QLabel(this);
    notesLabel_ = new QLabel(this);
    status_->setFont(UiFont(12, true));
    notesLabel_->setFont(UiFont(12));
    status_->setTextInteractionFlags(Qt::NoTextInteraction);
    notesLabel_->setWordWrap(true);
    notesLabel_->setTextInteractionFlags(Qt::NoTextInteraction);
    layout->addWidget(status_);
    layout->addWidget(notesLabel_);
    layout->addStretch();
    setFixedWidth(400);
    timer_ = new QTimer(this);
    timer_->setInterval(250);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { Refresh(); });
    timer_->start();
    Refresh();
}

void TNetStatus::Refresh() {
    const QString status = Joined(lines_()), notes = Joined(notes_());
    if (status_->text() != status) status_->setText(status);
    if (notesLabel_->text() != notes) notesLabel_->setText(notes);
    // Taller with more notes, never narrower: the window grows downwards.
    if (sizeHint().height() > height()) resize(width(), sizeHint().height());
}

QString TNetStatus::Text() const { return status_->text() + QLatin1Char('\n') + notesLabel_->text(); }

void TNetStatus::ShowBeside(const QWidget& beside) {
    adjustSize();
    const QRect frame = beside.frameGeometry();
    const QScreen* screen = beside.screen() ? beside.screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    int left = frame.right() + 8;
    if (left + width() > room.right()) left = std::max(room.left(), frame.left() - width() - 8);
    move(left, frame.top());
    show();
}
