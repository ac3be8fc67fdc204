// SPDX-License-Identifier: GPL-3.0-or-later
// A network game in the main window: commands and truces of this machine go to the lockstep and act at
// once here; the game runs ahead of the ticks the lockstep confirms, and is corrected when another
// machine's inputs for a tick it ran come in.
#include <stdexcept>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include <QSocketNotifier>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "../forms/Option.h"
#include "../platform/Application.h"
#include "../main/Main.h"
#include "CorrectedView.h"
#include "NetworkLink.h"
#include "Recording.h"

namespace {
std::uint64_t NowMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// This machine's IPv4 addresses other than the loopback, for the host's status window.
std::string LocalAddresses() {
    std::string list;
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) return list;
    for (ifaddrs* a = all; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
        if (std::string(text).rfind("127.", 0) == 0) continue;
        if (!list.empty()) list += ", ";
        list += text;
    }
    freeifaddrs(all);
    return list;
}

std::string SeatName(int seat) { return TNetworkLink::tr("Player %1").arg(seat).toStdString(); }
}  // namespace

TNetworkLink::TNetworkLink(TFormMain& form, std::unique_ptr<TNetEndpoint> endpoint, std::string hostAddress, int roomCode)
    : form_(form), endpoint_(std::move(endpoint)), hostAddress_(std::move(hostAddress)), roomCode_(roomCode) {
    // One link drives a window: a second would take the commands from under the first.
    if (form_.Divert || form_.DrivenIdle) throw std::logic_error("the game window is already in a network game");
    form_.Divert = [this](const TGameCommand& c) { return Divert(c); };
    form_.DrivenIdle = [this] { Idle(); };
    // A box of this machine must not stop every machine's game: notices stand beside the ticks.
    if (Application) Application->SetNoticesHoldTicks(false);
    lastTick_ = NowMs();
    // Packets wake the loop at once: round trips are measured as they are, not to the next tick.
    notifier_ = std::make_unique<QSocketNotifier>(endpoint_->Socket(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        endpoint_->Poll(0, NowMs());
        // A tick that waits for these inputs runs now, as a key brings the idle poll at once; otherwise
        // what they complete goes on to the others now (a host's relays), and what they confirm (or
        // correct) shows with the next tick.
        if (waitingSince_ != 0) Application->PollIdle();
        else endpoint_->Flush();
    });
    // Only the host ends a game with 結果清算.
    if (!endpoint_->IsHost()) form_.Button_Quit->setEnabled(false);
    if (!endpoint_->IsHost() && FormOption) {
        // A joiner's options window shows the host's choices; only its resume and exit act.
        FormOption->ButtonStart->setEnabled(false);
        for (int s = 1; s <= 4; ++s) FormOption->SeatGroup(s)->setEnabled(false);
        FormOption->RadioGroup_GameProgress->setEnabled(false);
    }
}

TNetworkLink::~TNetworkLink() {
    form_.Divert = nullptr;
    form_.DrivenIdle = nullptr;
    if (Application) Application->SetNoticesHoldTicks(true);
}

void TNetworkLink::Note(const std::string& note) {
    notes_.push_back(note);
    if (notes_.size() > 6) notes_.erase(notes_.begin());
    if (OnNote) OnNote(note);
}

void TNetworkLink::End(const std::string& message) {
    if (ended_) return;
    ended_ = true;
    Note(message);
    // Nothing runs on with the room gone: the box that says so is the usual one, and takes the focus.
    if (Application) Application->SetNoticesHoldTicks(true);
    if (OnEnded) OnEnded(message);
}

bool TNetworkLink::Divert(const TGameCommand& c) {
    TLockstep* lockstep = endpoint_->Lockstep();
    const bool host = endpoint_->IsHost();
    if (c.kind == TEventKind::Exit) {
        // A joiner's leaving is its own business and reaches the others as a bye. The host's ends the
        // room at one tick on every machine: the exit goes in as an input, and the program ends once
        // that tick has run here (the others stop after it too), so that every recording of the game
        // ends alike.
        if (!host || !lockstep || ended_ || lockstep->Alone()) {
            // The program ends here; the recording of the game ends with the exit as a local one does.
            confirmed_.Apply(c);
            return false;
        }
        if (exitAskedAt_ != 0) return true;
        if (!Queue(TGameCommand::Exit())) return false;
        exitAskedAt_ = NowMs();
        return true;
    }
    if (ended_) return true;
    if (c.kind == TEventKind::Truce) {
        // Before the games begin the truce is this machine's own.
        if (!lockstep) return false;
        Truce(c.value != 0);
        return true;
    }
    if (!lockstep) {
        // Before the first deal only the host's settings act, on the host alone: its start carries them.
        if (!host) return true;
        if (c.kind == TEventKind::SeatChange || c.kind == TEventKind::Mode) return false;
        if (c.kind != TEventKind::Start) return true;
        Begin();
        lockstep = endpoint_->Lockstep();
    }
    const TMatch& match = form_.Match;
    switch (c.kind) {
        case TEventKind::Seat:
        case TEventKind::Resume: Queue(c); break;
        case TEventKind::Start:
            // The deal carries the settings, as this machine's match holds them: every seat with a
            // machine is its person's, the others as chosen.
            if (!host) break;
            for (int s = 1; s <= Net::Seats; ++s)
                Queue(TGameCommand::SeatChange(s, (lockstep->Mask() & (1u << (s - 1))) ? 0 : match.SeatChoice(s)));
            Queue(TGameCommand::Mode(match.RealTime()));
            Queue(c);
            break;
        case TEventKind::SeatChange:
            // A seat with a machine stays its person's.
            if (host && !(lockstep->Mask() & (1u << (c.seat - 1)))) Queue(c);
            break;
        case TEventKind::Mode:
        case TEventKind::Results:
            if (host) Queue(c);
            break;
        case TEventKind::Truce:
        case TEventKind::Exit: break;
    }
    return true;
}

void TNetworkLink::Truce(bool paused) {
    // Once the room has ended the game stands where every machine left it: nothing changes it.
    if (ended_) return;
    if (form_.State->GetPaused() == paused) {
        askedTruce_ = -1;
        return;
    }
    if (askedTruce_ == static_cast<int>(paused)) return;
    // The end of a truce travels as 争奪再開 does: every machine shows whose turn it is again.
    Queue(paused ? TGameCommand::Truce(true) : TGameCommand::Resume());
    askedTruce_ = paused;
}

void TNetworkLink::TakeNetNotes() {
    for (const std::string& note : endpoint_->TakeNotes()) {
        lastNetNote_ = note;
        Note(note);
    }
    // A joiner without its host cannot go on: the note says why (the host left, fell silent, or
    // dropped this machine).
    const TLockstep* lockstep = endpoint_->Lockstep();
    if (lockstep && lockstep->Alone() && !endpoint_->IsHost()) {
        // The game stands where this machine last agreed with the others.
        if (rollback_) rollback_->Settle();
        const QString why = lastNetNote_.empty() ? TNetworkLink::tr("ホストが抜けました") : QString::fromStdString(lastNetNote_);
        QString message = TNetworkLink::tr("ネットワーク対戦はここで終わります: %1。").arg(why);
        if (lockstep->MayJoinAgain())
            message += TNetworkLink::tr("あちらで対戦が続くあいだは、このマシンは入り直して自分の席を取り戻せます: %1")
                           .arg(QString::fromStdString(JoinCommand()));
        End(message.toStdString());
    }
}

std::string TNetworkLink::JoinCommand() const {
    // The address as it was given, quoted for the shell where it needs to be.
    std::string address = hostAddress_;
    if (address.empty() || address.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.:-_[]") != std::string::npos) {
        std::string quoted = "'";
        for (char c : address) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        address = quoted + "'";
    }
    std::string command = "suzuboshi --join " + address;
    if (roomCode_ >= 0) {
        char code[16];
        std::snprintf(code, sizeof code, "%04d", roomCode_);
        command += std::string(" --code ") + code;
    }
    return command;
}

void TNetworkLink::Begin() {
    if (begun_) return;
    begun_ = true;
    if (endpoint_->IsHost()) endpoint_->Begin(NowMs());
    // Every machine begins out of truce: from here on only the lockstep's actions change it.
    form_.Apply(TGameCommand::Truce(false));
    askedTruce_ = -1;
    // The confirmed game starts where this machine's stands: every machine's is the same at the start.
    confirmed_.Restore(form_.Match.Snapshot());
    TLockstep* lockstep = endpoint_->Lockstep();
    lockstep->RunAhead();
    rollback_ = std::make_unique<TRollback>(form_.Match, endpoint_->Seat(), Net::RollbackTicks);
    correctedView_ = std::make_unique<TCorrectedView>(form_, *rollback_, Net::RollbackTicks);
    if (!endpoint_->IsHost() && lockstep->NextTick() > 1) {
        // This machine joined again: the ticks it missed run here first, from the host's history, as
        // fast as they go; then it plays on with the others.
        auto history = endpoint_->TakeHistory();
        if (OnCatchUp) OnCatchUp(true);
        for (std::uint32_t t = 1; t < lockstep->NextTick(); ++t) {
            const auto found = history.find(t);
            Confirm({t, found == history.end() ? std::vector<TAction>{} : std::move(found->second)}, false);
        }
        if (OnCatchUp) OnCatchUp(false);
        Note(tr("%1 ティックでゲームに追いつきました").arg(lockstep->NextTick()).toStdString());
    } else if (!endpoint_->IsHost()) {
        Note(tr("ホストが対戦を始めました").toStdString());
    }
    lastTick_ = NowMs();
}

bool TNetworkLink::Queue(const TGameCommand& command) {
    TLockstep* lockstep = endpoint_->Lockstep();
    if (!lockstep || !lockstep->Queue(command)) return false;
    // The lockstep takes a person's command for this machine's seat, whichever keys gave it.
    TGameCommand queued = command;
    if (queued.kind == TEventKind::Seat) queued.seat = endpoint_->Seat();
    if (rollback_) rollback_->Act({queued, endpoint_->Seat()});
    return true;
}

bool TNetworkLink::Confirm(const TLockstepTick& tick, bool compared) {
    // Between games (the results shown) a truce holds nothing: a window losing the focus to the result
    // window is no news.
    const bool inPlay = confirmed_.PhaseNumber() > 0;
    bool paused = confirmed_.State().GetPaused();
    for (const TAction& a : tick.actions) {
        if (!a.Truce() || a.seat == 0) continue;
        if (!paused && inPlay) Note(tr("%1 がゲームを止めました（ウィンドウがフォーカスを失いました）").arg(QString::fromStdString(SeatName(a.seat))).toStdString());
        paused = true;
    }
    rollback_->Confirm(tick);
    const bool exits = RunNetworkTick(confirmed_, tick.actions);
    MirrorOptions(tick);
    if (compared) endpoint_->Lockstep()->Hashed(tick.tick, confirmed_.Hash());
    return exits;
}

bool TNetworkLink::Behind() const {
    const TLockstep* lockstep = endpoint_->Lockstep();
    for (int s = 1; s <= Net::Seats; ++s)
        if (s != endpoint_->Seat() && (lockstep->Mask() & (1u << (s - 1))) && lockstep->LastInput(s) > rollback_->PredictedTick() + 1)
            return true;
    return false;
}

void TNetworkLink::MirrorOptions(const TLockstepTick& tick) {
    if (!FormOption) return;
    const bool host = endpoint_->IsHost();
    for (const TAction& a : tick.actions) {
        switch (a.command.kind) {
            case TEventKind::SeatChange: {
                // The options window shows the choice as the match holds it. A seat whose machine was
                // dropped is the host's to choose again, until the machine comes back.
                if (a.seat != 0) break;
                const bool back = a.command.value == 0;
                if (host) FormOption->SeatGroup(a.command.seat)->setEnabled(!back);
                const QString seat = QString::fromStdString(SeatName(a.command.seat));
                Note((back ? tr("%1 が戻りました。そのマシンが入り直しました") : tr("%1 はこれからコンピュータ（夜鴉衆）が遊びます"))
                         .arg(seat)
                         .toStdString());
                break;
            }
            case TEventKind::Start:
                if (!host && FormOption->Showing()) FormOption->Hide();
                break;
            default: break;
        }
    }
}

void TNetworkLink::Idle() {
    const std::uint64_t now = NowMs();
    endpoint_->Poll(0, now);
    TakeNetNotes();
    if (endpoint_->IsHost() && !endpoint_->Lockstep() && FormOption) {
        // A seat with a machine is a person's, and not the host's to choose.
        for (int s = 2; s <= Net::Seats; ++s) {
            const bool joined = endpoint_->Mask() & (1u << (s - 1));
            if (joined && form_.Match.SeatChoice(s) != 0) form_.Apply(TGameCommand::SeatChange(s, 0));
            FormOption->SeatGroup(s)->setEnabled(!joined);
        }
    }
    if (!endpoint_->IsHost() && !endpoint_->Failure().empty() && !endpoint_->Lockstep()) End(endpoint_->Failure());
    TLockstep* lockstep = endpoint_->Lockstep();
    if (lockstep && !begun_) Begin();
    if (!lockstep || ended_) {
        endpoint_->Flush();
        Application->IdleAgainIn(50);
        return;
    }
    // The host's exit waits for its tick; a room that cannot reach it (a machine held up until it is
    // dropped) is left after a few seconds all the same.
    if (exitAskedAt_ != 0 && NowMs() - exitAskedAt_ > 5000) {
        confirmed_.Apply(TGameCommand::Exit());
        form_.Apply(TGameCommand::Exit());
        return;
    }
    // Every tick confirmed since the last turn corrects the game run ahead, in one picture.
    form_.HoldPainting(true);
    struct TRelease {
        TFormMain& form;
        ~TRelease() { form.HoldPainting(false); }
    } release{form_};
    while (!lockstep->Alone()) {
        const auto tick = lockstep->Step(NowMs());
        if (!tick) break;
        if (Confirm(*tick)) {
            endpoint_->Flush();
            if (endpoint_->IsHost()) {
                // The recording ends with the exit, as a local game's does; then the program ends.
                confirmed_.Apply(TGameCommand::Exit());
                form_.Apply(TGameCommand::Exit());
            } else {
                // The game stands where every machine stops it.
                rollback_->Settle();
                End(TNetworkLink::tr("ホストが %1 ティックの後でネットワーク対戦を終えました。どのマシンでもゲームはここで止まります。")
                        .arg(tick->tick)
                        .toStdString());
            }
            return;
        }
        if (lockstep->DesyncTick() != 0) {
            rollback_->Settle();
            End(TNetworkLink::tr("%2 ティックで %1 と食い違いました。どのマシンでもゲームは止まります。ゲームの記録はそれぞれのマシンに残ります。")
                    .arg(QString::fromStdString(SeatName(lockstep->DesyncSeat())))
                    .arg(lockstep->DesyncTick())
                    .toStdString());
            break;
        }
    }
    // The next tick runs on the clock's beat with this machine's inputs, ahead of the confirmed ones, up
    // to the bound. A machine that runs behind the others (held up a while) runs its ticks at twice
    // the pace until it is level with them again.
    do {
        if (lockstep->Alone() || ended_) break;
        const std::uint64_t at = NowMs();
        const std::uint32_t beat = Behind() ? Net::TickMs / 2 : Net::TickMs;
        if (!Unpaced && at - lastTick_ < beat) break;
        if (rollback_->PredictedTick() - rollback_->ConfirmedTick() >= Net::RollbackTicks) {
            if (waitingSince_ == 0) waitingSince_ = at, ++boundWaits_;
            if (!waitNoted_ && at - waitingSince_ >= 500) {
                waitNoted_ = true;
                std::string seats;
                for (int s : lockstep->Waiting()) seats += (seats.empty() ? "" : ", ") + SeatName(s);
                Note(TNetworkLink::tr("%1 を待っています").arg(QString::fromStdString(seats)).toStdString());
            }
            break;
        }
        const auto own = lockstep->SendThrough(rollback_->PredictedTick() + 1);
        if (!own) break;
        waitingSince_ = 0;
        waitNoted_ = false;
        // The clock keeps its beat; after a long wait it starts again from now rather than hurrying.
        lastTick_ = at - lastTick_ > 4 * Net::TickMs ? at : lastTick_ + beat;
        std::vector<TAction> actions;
        for (const TGameCommand& c : *own) actions.push_back({c, endpoint_->Seat()});
        form_.OnTick();
        rollback_->Predict(actions);
        if (askedTruce_ == static_cast<int>(form_.State->GetPaused())) askedTruce_ = -1;
    } while (false);
    endpoint_->Flush();
    TakeNetNotes();
    if (ended_) return;
    if (Unpaced) {
        Application->IdleAgainIn(waitingSince_ ? 1 : 0);
    } else {
        const std::uint64_t since = NowMs() - lastTick_;
        const std::uint32_t beat = Behind() ? Net::TickMs / 2 : Net::TickMs;
        // While a tick waits, the packets that complete it wake the loop; the clock only backs that up.
        Application->IdleAgainIn(waitingSince_ ? Net::TickMs : static_cast<unsigned>(since >= beat ? 0 : beat - since));
    }
}

std::vector<std::string> TNetworkLink::StatusLines() const {
    std::vector<std::string> lines;
    TLockstep* lockstep = endpoint_->Lockstep();
    const std::uint8_t mask = lockstep ? lockstep->Mask() : endpoint_->Mask();
    const auto add = [&lines](const QString& line) { lines.push_back(line.toStdString()); };
    if (endpoint_->IsHost()) {
        const QString addresses = QString::fromStdString(LocalAddresses());
        add(addresses.isEmpty() ? TNetworkLink::tr("ポート %1 で部屋を開いています").arg(endpoint_->Port())
                                : TNetworkLink::tr("ポート %1（%2）で部屋を開いています").arg(endpoint_->Port()).arg(addresses));
        add(TNetworkLink::tr("部屋番号: %1").arg(roomCode_, 4, 10, QLatin1Char('0')));
        add(TNetworkLink::tr("%1: このマシン（ホスト）").arg(QString::fromStdString(SeatName(1))));
        for (int s = 2; s <= Net::Seats; ++s) {
            if (!(mask & (1u << (s - 1)))) continue;
            const QString seat = QString::fromStdString(SeatName(s));
            const unsigned roundTrip = endpoint_->RoundTripMs(s);
            add(roundTrip ? TNetworkLink::tr("%1: 参加、往復 %2 ms").arg(seat).arg(roundTrip) : TNetworkLink::tr("%1: 参加").arg(seat));
        }
    } else {
        add(TNetworkLink::tr("%1 の部屋に %2 として参加しました")
                .arg(QString::fromStdString(hostAddress_), QString::fromStdString(SeatName(endpoint_->Seat()))));
        if (endpoint_->RoundTripMs(1)) add(TNetworkLink::tr("ホストとの往復: %1 ms").arg(endpoint_->RoundTripMs(1)));
        if (!lockstep) add(TNetworkLink::tr("ホストがゲームを始めるのを待っています"));
    }
    if (lockstep && rollback_) {
        add(TNetworkLink::tr("自分のキーはこの画面ですぐ効きます。ほかのプレイヤーのキーは、届いたとき（往復の半分ほど後）に表れます"));
        add(TNetworkLink::tr("確定したゲームより %1 ティック先を進んでいます（最大 %2）。これまでの修正: %3 回、最も深いもので %4 ティック前まで")
                .arg(rollback_->PredictedTick() - rollback_->ConfirmedTick())
                .arg(Net::RollbackTicks)
                .arg(rollback_->Corrections())
                .arg(rollback_->DeepestRerun()));
    }
    if (ended_) add(TNetworkLink::tr("ネットワーク対戦は終わりました。"));
    return lines;
}

std::string ProgramVersion() { return SUZUBOSHI_VERSION; }

bool TNetworkLink::Rerunning() const { return correctedView_ && correctedView_->Rerunning(); }
