// SPDX-License-Identifier: GPL-3.0-or-later
// The join window: the rooms on the local network, two fields and two buttons; it stays until both
// fields hold what a room needs.
#include "NetJoin.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QCoreApplication>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTimer>

#include <memory>

#include "../net/Discovery.h"
#include "../net/Transport.h"

namespace {
// Return and Enter in the list activate its current room and go no further.
class TReturnActivates : public QObject {
public:
    explicit TReturnActivates(QListWidget* list) : list_(list) { list->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != list_ || event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (QListWidgetItem* item = list_->currentItem()) emit list_->itemActivated(item);
        return true;
    }

private:
    QListWidget* list_;
};

// The rooms that answer, kept up to date while the window is open: asked again every 1.5 s, and a room
// that has not answered for 5 s leaves the list.
class TRoomList {
public:
    TRoomList(QListWidget* list, std::uint16_t port) : list_(list) {
        std::string error;
        finder_ = TRoomFinder::Open(port, error);
        if (!finder_) {
            Show({TNetConnecting::tr("ローカルネットワークを探せません: %1。").arg(QString::fromStdString(error))});
            return;
        }
        clock_.start();
        finder_->Ask();
        Show({TNetConnecting::tr("ローカルネットワークで部屋を探しています…")});
        timer_.setInterval(100);
        QObject::connect(&timer_, &QTimer::timeout, list, [this] { Update(); });
        timer_.start();
    }

private:
    void Update() {
        const auto now = static_cast<std::uint64_t>(clock_.elapsed());
        if (now >= nextAsk_) {
            finder_->Ask();
            nextAsk_ = now + AskEveryMs;
        }
        finder_->Poll(0, now);
        const auto rooms = finder_->Rooms(now > ForgetMs ? now - ForgetMs : 0);
        if (rooms.empty()) {
            Show({now < 3000 ? TNetConnecting::tr("ローカルネットワークで部屋を探しています…")
                             : TNetConnecting::tr("ローカルネットワークで答えた部屋はまだありません。ほかのポートの部屋や、"
                                    "ルーターの向こうの部屋には、アドレスで入ります。")});
            return;
        }
        QStringList lines, places;
        for (const TRoomFound& room : rooms) {
            lines << QString::fromStdString(room.Describe());
            places << QString::fromStdString(room.Where());
        }
        Show(lines, places);
    }

    // The list's lines; those with a place can be chosen. The room chosen stays chosen, quietly: the
    // address field is the person's once a room has filled it.
    void Show(const QStringList& lines, const QStringList& places = {}) {
        if (lines == shown_) return;
        shown_ = lines;
        const QSignalBlocker quiet(list_);
        const QString chosen = list_->currentItem() ? list_->currentItem()->data(Qt::UserRole).toString() : QString();
        list_->clear();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            auto* item = new QListWidgetItem(lines[i], list_);
            if (i < places.size()) {
                item->setData(Qt::UserRole, places[i]);
                if (places[i] == chosen) list_->setCurrentItem(item);
            } else {
                item->setFlags(Qt::NoItemFlags);
            }
        }
    }

    static constexpr std::uint64_t AskEveryMs = 1500, ForgetMs = 5000;
    QListWidget* list_;
    std::unique_ptr<TRoomFinder> finder_;
    QElapsedTimer clock_;
    QTimer timer_;
    std::uint64_t nextAsk_ = AskEveryMs;
    QStringList shown_;
};
}  // namespace

bool AskJoin(std::string& address, int& code, std::uint16_t listPort) {
    QDialog window;
    window.setObjectName(QStringLiteral("NetJoin"));
    window.setWindowTitle(TNetConnecting::tr("鈴星鉱: ネットワーク対戦に入る"));
    auto* form = new QFormLayout(&window);
    auto* where = new QLineEdit(QString::fromStdString(address), &window);
    where->setObjectName(QStringLiteral("Address"));
    where->setPlaceholderText(TNetConnecting::tr("ホスト または ホスト:ポート"));
    auto* room = new QLineEdit(code >= 0 ? QString::asprintf("%04d", code) : QString(), &window);
    room->setObjectName(QStringLiteral("Code"));
    room->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), room));
    room->setPlaceholderText(TNetConnecting::tr("四桁の数"));
    auto* problem = new QLabel(&window);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &window);
    buttons->button(QDialogButtonBox::Ok)->setText(TNetConnecting::tr("入る"));
    buttons->button(QDialogButtonBox::Cancel)->setText(TNetConnecting::tr("やめる"));
    auto* rooms = new QListWidget(&window);
    rooms->setObjectName(QStringLiteral("Rooms"));
    rooms->setMinimumWidth(460);
    rooms->setFixedHeight(110);
    TRoomList roomList(rooms, listPort);
    // A room chosen (clicked, or reached with the arrow keys) gives its address; its code is still the
    // host's to tell. A double click or Return on a room joins it once the code is there.
    QObject::connect(rooms, &QListWidget::currentItemChanged, &window, [=](QListWidgetItem* item) {
        if (item && item->data(Qt::UserRole).isValid()) where->setText(item->data(Qt::UserRole).toString());
    });
    QObject::connect(rooms, &QListWidget::itemClicked, &window, [=](QListWidgetItem* item) {
        if (!item->data(Qt::UserRole).isValid()) return;
        where->setText(item->data(Qt::UserRole).toString());
        room->setFocus();
    });
    QObject::connect(rooms, &QListWidget::itemActivated, &window, [=](QListWidgetItem* item) {
        if (!item->data(Qt::UserRole).isValid()) return;
        where->setText(item->data(Qt::UserRole).toString());
        if (room->text().size() == 4) buttons->button(QDialogButtonBox::Ok)->click();
        else room->setFocus();
    });
    // Return on a room is the room's: it never also presses Join with a code not yet typed.
    TReturnActivates returnActivates(rooms);
    form->addRow(new QLabel(TNetConnecting::tr("ローカルネットワークの部屋（部屋番号はホストに教わってください）:"), &window));
    form->addRow(rooms);
    form->addRow(TNetConnecting::tr("ホストのアドレス"), where);
    form->addRow(TNetConnecting::tr("部屋番号"), room);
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
            problem->setText(TNetConnecting::tr("部屋番号は、ホストに表示される四桁の数です。"));
            return;
        }
        window.accept();
    });
    where->setFocus();
    if (window.exec() != QDialog::Accepted) return false;
    address = where->text().trimmed().toStdString();
    code = room->text().toInt();
    return true;
}

TNetConnecting::TNetConnecting(const std::string& where) : window_(new QProgressDialog()) {
    window_->setObjectName(QStringLiteral("NetConnecting"));
    window_->setWindowTitle(TNetConnecting::tr("鈴星鉱: ネットワーク対戦に入っています"));
    window_->setLabelText(TNetConnecting::tr("%1 に接続しています…").arg(QString::fromStdString(where)));
    window_->setCancelButtonText(TNetConnecting::tr("やめる"));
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
