// SPDX-License-Identifier: GPL-3.0-or-later
// The join window: two fields and two buttons; it stays until both fields hold what a room needs.
#include "NetJoin.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QCoreApplication>
#include <QRegularExpressionValidator>

#include "../net/Transport.h"

bool AskJoin(std::string& address, int& code) {
    QDialog window;
    window.setObjectName(QStringLiteral("NetJoin"));
    window.setWindowTitle(QStringLiteral("鈴星鉱: join a network game"));
    auto* form = new QFormLayout(&window);
    auto* where = new QLineEdit(QString::fromStdString(address), &window);
    where->setObjectName(QStringLiteral("Address"));
    where->setPlaceholderText(QStringLiteral("host or host:port"));
    auto* room = new QLineEdit(code >= 0 ? QString::asprintf("%04d", code) : QString(), &window);
    room->setObjectName(QStringLiteral("Code"));
    room->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), room));
    room->setPlaceholderText(QStringLiteral("four digits"));
    auto* problem = new QLabel(&window);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &window);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Join"));
    form->addRow(QStringLiteral("Host address"), where);
    form->addRow(QStringLiteral("Room code"), room);
    form->addRow(problem);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &window, [&] {
        std::string host, error;
        std::uint16_t port = 0;
        if (!ParseAddress(where->text().trimmed().toStdString(), host, port, error)) {
            problem->setText(QString::fromStdString(error));
            return;
        }
        if (room->text().size() != 4) {
            problem->setText(QStringLiteral("The room code is four digits, as the host shows it."));
            return;
        }
        window.accept();
    });
    if (window.exec() != QDialog::Accepted) return false;
    address = where->text().trimmed().toStdString();
    code = room->text().toInt();
    return true;
}

TNetConnecting::TNetConnecting(const std::string& where) : window_(new QProgressDialog()) {
    window_->setObjectName(QStringLiteral("NetConnecting"));
    window_->setWindowTitle(QStringLiteral("鈴星鉱: joining a network game"));
    window_->setLabelText(QStringLiteral("Connecting to %1…").arg(QString::fromStdString(where)));
    window_->setRange(0, 0);   // no steps to count: a busy bar
    window_->setMinimumDuration(0);
    window_->setAutoClose(false);
    window_->setAutoReset(false);
    window_->show();
    QCoreApplication::processEvents();
}

TNetConnecting::~TNetConnecting() { delete window_; }

bool TNetConnecting::Cancelled() {
    QCoreApplication::processEvents();
    return window_->wasCanceled();
}
