// SPDX-License-Identifier: GPL-3.0-or-later
// The lockstep of one machine: batches by tick and seat, ticks run in order when complete, hashes
// compared, silent machines dropped at a tick every machine learns from the host.
#include "Lockstep.h"

#include <algorithm>
#include <limits>

#include "i18n/Text.h"
#include "match/CommandCodec.h"

namespace {
constexpr std::uint32_t Never = std::numeric_limits<std::uint32_t>::max();
std::uint8_t Bit(int seat) { return static_cast<std::uint8_t>(1u << (seat - 1)); }
}  // namespace

TLockstep::TLockstep(int seat, std::uint8_t mask, std::uint64_t nowMs, std::uint32_t firstTick)
    : seat_(seat), mask_(mask | Bit(1) | Bit(seat)), next_(std::max<std::uint32_t>(firstTick, 1)), nextSend_(next_), first_(next_) {
    for (int s = 1; s <= Net::Seats; ++s) {
        const auto i = static_cast<std::size_t>(s);
        until_[i] = Has(s) ? Never : 0;
        from_[i] = first_;
        lastInput_[i] = first_ - 1;
        relayed_[i] = first_ - 1;
        heard_[i] = nowMs;
        inputAt_[i] = nowMs;
    }
    // A machine that joined again plays its seat as a person from its first tick, as the others do.
    if (first_ > 1) changes_[first_].push_back({TGameCommand::SeatChange(seat, 0), 0});
    now_ = nowMs;
    advancedAt_ = nowMs;
}

bool TLockstep::Rejoinable(int seat) const {
    if (!Host() || catchUpSeat_ != 0 || historyActions_ > Net::MaxHistory) return false;
    return seat >= 2 && seat <= Net::Seats && (dropped_ & Bit(seat)) && !Has(seat);
}

void TLockstep::Arrive(int seat, std::uint32_t fromTick, std::uint64_t nowMs) {
    const auto i = static_cast<std::size_t>(seat);
    mask_ = static_cast<std::uint8_t>(mask_ | Bit(seat));
    from_[i] = fromTick;
    until_[i] = Never;
    lastInput_[i] = fromTick - 1;
    relayed_[i] = fromTick - 1;
    recent_[i].clear();
    heard_[i] = nowMs;
    inputAt_[i] = nowMs;
    rtt_[i] = 0;
    rttVariance_[i] = 0;
    sent_[i].clear();
    pacedTicks_[i] = 0;
    inputs_[i].clear();
    ahead_[i].clear();
    hashes_[i].clear();
    changes_[fromTick].push_back({TGameCommand::SeatChange(seat, 0), 0});
    notes_.push_back(Text("TLockstep", "席 %1 が入り直しました。%2 ティックから遊びます").Arg(seat).Arg(fromTick));
}

std::uint32_t TLockstep::Rejoin(int seat, std::uint64_t nowMs) {
    // Far enough ahead that no machine has sent its inputs for the tick yet: every batch from it on
    // reaches the machine that comes back.
    const std::uint32_t from = next_ + 2 * static_cast<std::uint32_t>(Net::MaxDelay) + 4;
    dropped_ = static_cast<std::uint8_t>(dropped_ & ~Bit(seat));
    Arrive(seat, from, nowMs);
    for (int s = 2; s <= Net::Seats; ++s)
        if (s != seat && Has(s)) Send(s, 0, TRoster{from, mask_});
    catchUpSeat_ = seat;
    catchUpTick_ = from;
    catchUpNext_ = 0;
    PumpHistory();
    return from;
}

void TLockstep::PumpHistory() {
    if (catchUpSeat_ == 0) return;
    if (!Has(catchUpSeat_)) {
        catchUpSeat_ = 0;   // it was dropped again meanwhile
        return;
    }
    for (; catchUpNext_ < history_.size() && history_[catchUpNext_].tick < catchUpTick_; ++catchUpNext_) {
        const TLockstepTick& t = history_[catchUpNext_];
        for (std::size_t at = 0; at < t.actions.size(); at += Net::MaxHistoryActions) {
            const std::size_t end = std::min(t.actions.size(), at + Net::MaxHistoryActions);
            Send(catchUpSeat_, 0, THistory{t.tick, std::vector<TAction>(t.actions.begin() + static_cast<std::ptrdiff_t>(at),
                                                                        t.actions.begin() + static_cast<std::ptrdiff_t>(end))});
        }
    }
    if (next_ >= catchUpTick_) {
        Send(catchUpSeat_, 0, TCaughtUp{catchUpTick_, mask_});
        catchUpSeat_ = 0;
    }
}

bool TLockstep::Queue(TGameCommand command) {
    // A person's command on this machine is for this machine's seat, whichever keys gave it.
    if (command.kind == TEventKind::Seat) command.seat = seat_;
    if (!CommandValid(command)) return false;
    if (HostOnly(command.kind) && !Host()) return false;
    if (pending_.size() >= Net::MaxPending) return false;
    pending_.push_back(command);
    return true;
}

void TLockstep::Send(int toSeat, int exceptSeat, TMessage message, bool asked) {
    if (alone_) return;
    outbox_.push_back({toSeat, exceptSeat, std::move(message), asked, asked});
}

std::vector<TOutgoing> TLockstep::TakeOutbox() {
    // What goes out now is one datagram to each machine: the copies due ride in it once.
    for (int s = 1; s <= Net::Seats; ++s)
        if (copyDue_[static_cast<std::size_t>(s)]) AppendCopies(s);
    std::vector<TOutgoing> taken;
    taken.swap(outbox_);
    return taken;
}

std::vector<std::string> TLockstep::TakeNotes() {
    std::vector<std::string> taken;
    taken.swap(notes_);
    return taken;
}

std::uint32_t TLockstep::RoundTripMs() const {
    std::uint32_t worst = 0;
    for (int s = 1; s <= Net::Seats; ++s)
        if (s != seat_ && Has(s) && (Host() || s == 1)) worst = std::max(worst, rtt_[static_cast<std::size_t>(s)]);
    return worst;
}

std::vector<int> TLockstep::Waiting() const {
    std::vector<int> waiting;
    for (int s = 1; s <= Net::Seats; ++s) {
        const auto i = static_cast<std::size_t>(s);
        if (next_ >= from_[i] && next_ < until_[i] && !inputs_[i].count(next_)) waiting.push_back(s);
    }
    return waiting;
}

void TLockstep::Drop(int seat, std::uint32_t fromTick, const std::string& note) {
    if (!Has(seat) || seat == seat_) return;
    const auto i = static_cast<std::size_t>(seat);
    fromTick = std::max(fromTick, next_);
    if (Host()) Send(0, 0, TRoster{fromTick, static_cast<std::uint8_t>(mask_ & ~Bit(seat))});
    mask_ = static_cast<std::uint8_t>(mask_ & ~Bit(seat));
    until_[i] = fromTick;
    changes_[fromTick].push_back({TGameCommand::SeatChange(seat, Net::DroppedLevel), 0});
    if (Host()) dropped_ = static_cast<std::uint8_t>(dropped_ | Bit(seat));
    inputs_[i].erase(inputs_[i].lower_bound(fromTick), inputs_[i].end());
    ahead_[i].clear();
    hashes_[i].clear();
    if (!note.empty()) notes_.push_back(Text("TLockstep", "席 %1: %2").Arg(seat).Arg(note));
}

void TLockstep::Violation(int fromSeat, const std::string& what) {
    if (Host()) {
        Drop(fromSeat, lastInput_[static_cast<std::size_t>(fromSeat)] + 1, what);
        return;
    }
    // A host that breaks the protocol cannot be followed.
    GoOnAlone(Text("TLockstep", "ホスト: %1").Arg(what));
}

void TLockstep::GoOnAlone(const std::string& note) {
    notes_.push_back(note);
    for (int s = 1; s <= Net::Seats; ++s) Drop(s, next_, "");
    alone_ = true;
}

void TLockstep::Lost(int seat, const std::string& why) {
    if (alone_ || seat < 1 || seat > Net::Seats || seat == seat_ || !Has(seat)) return;
    if (hostGone_) return;   // it said bye: the ticks it completed run out first
    if (Host()) {
        Violation(seat, why);
        return;
    }
    if (seat == 1) {
        GoOnAlone(why);
        mayJoinAgain_ = true;
    }
}

bool TLockstep::ReceiveInputs(int from, const TInputs& m) {
    auto broken = [&](const std::string& what) {
        Violation(from, what);
        return false;
    };
    const auto i = static_cast<std::size_t>(m.seat);
    if (Host() ? m.seat != from : (m.seat == seat_)) return broken(Text("TLockstep", "ほかの席の入力"));
    // A dropped seat's inputs still count before the tick it was dropped at: the host may pass the
    // last of them on after the seat table. A seat without a machine has none (until_ is 0).
    if (m.tick >= until_[i]) return true;
    if (m.tick < from_[i]) return true;          // of ticks before this machine (or that seat) came
    if (m.tick <= lastInput_[i]) return true;    // came already as a copy
    if (m.tick != lastInput_[i] + 1) return broken(Text("TLockstep", "%1 ティックで順番の狂った入力").Arg(m.tick));
    if (m.tick > next_ + Net::MaxAhead) return broken(Text("TLockstep", "%1 ティックで先に進みすぎた入力").Arg(m.tick));
    TakeInputs(m);
    return true;
}

void TLockstep::Receive(int from, const TMessage& message, std::uint64_t nowMs) {
    if (alone_ || from < 1 || from > Net::Seats || from == seat_ || !Has(from) || (!Host() && from != 1)) return;
    heard_[static_cast<std::size_t>(from)] = nowMs;
    now_ = nowMs;
    if (const auto* m = std::get_if<TInputs>(&message)) {
        ReceiveInputs(from, *m);
    } else if (const auto* m = std::get_if<TRelay>(&message)) {
        if (Host()) return Violation(from, Text("TLockstep", "参加者からの中継"));
        for (const TInputs& inputs : m->inputs)
            if (!ReceiveInputs(from, inputs)) return;
    } else if (const auto* m = std::get_if<THash>(&message)) {
        const auto i = static_cast<std::size_t>(m->seat);
        if (Host() ? m->seat != from : (m->seat == seat_)) return Violation(from, Text("TLockstep", "ほかの席のハッシュ"));
        if (!Has(m->seat) || m->tick < std::max(first_, from_[i])) return;
        if (hashes_[i].size() >= Net::MaxHashes) return Violation(from, Text("TLockstep", "多すぎるハッシュ"));
        hashes_[i][m->tick] = m->hash;
        if (Host()) Send(0, from, *m);
        CompareHashes(m->tick);
    } else if (const auto* m = std::get_if<TRoster>(&message)) {
        if (Host()) return Violation(from, Text("TLockstep", "参加者からの席の表"));
        if (!(m->mask & Bit(seat_))) {
            // This machine was dropped: the game goes on here alone.
            notes_.push_back(Text("TLockstep", "ホストがこのマシンを部屋から外しました"));
            for (int s = 1; s <= Net::Seats; ++s) Drop(s, next_, "");
            alone_ = true;
            mayJoinAgain_ = true;
            return;
        }
        for (int s = 2; s <= Net::Seats; ++s) {
            if (Has(s) && !(m->mask & Bit(s))) Drop(s, m->tick, Text("TLockstep", "ホストが外しました"));
            else if (!Has(s) && (m->mask & Bit(s)) && m->tick > next_) Arrive(s, m->tick, nowMs);
        }
    } else if (const auto* m = std::get_if<TWant>(&message)) {
        // What this machine sent that one from the tick on, again, as copies (a burst of loss may have
        // taken the datagrams and their copies alike).
        std::vector<TInputs> again;
        for (const TInputs& i : sent_[static_cast<std::size_t>(from)])
            if (i.tick >= m->tick) again.push_back(i);
        for (TCopies& bundle : BundleCopies(again)) outbox_.push_back({from, 0, std::move(bundle), true, true});
    } else if (const auto* m = std::get_if<TPace>(&message)) {
        if (Host()) return Violation(from, Text("TLockstep", "参加者からのペース"));
        pathMs_ = m->pathMs;
    } else if (const auto* m = std::get_if<TBye>(&message)) {
        if (Host()) {
            Drop(from, lastInput_[static_cast<std::size_t>(from)] + 1, Text("TLockstep", "部屋を出ました"));
        } else {
            notes_.push_back(m->reason == TByeReason::OutOfStep ? Text("TLockstep", "ホストが止めました: 食い違い") : Text("TLockstep", "ホストが抜けました"));
            // Everything the host sent came before its bye: the ticks whose inputs are all in still
            // run here, as they ran or run on every machine that has them (the host's own last tick,
            // and an exit it gave, among them). The room ends at the first tick that cannot be complete.
            hostGone_ = true;
            endTick_ = next_;
            while (Complete(endTick_)) ++endTick_;
            if (next_ >= endTick_) {
                for (int s = 1; s <= Net::Seats; ++s) Drop(s, next_, "");
                alone_ = true;
            }
        }
    } else {
        Violation(from, Text("TLockstep", "対戦中に届いた参加の手続きのメッセージ（種類 %1）").Arg(static_cast<int>(MessageTypes[message.index()])));
    }
}

void TLockstep::ReceiveCopy(int from, const TInputs& m, std::uint64_t nowMs) {
    if (alone_ || from < 1 || from > Net::Seats || from == seat_ || !Has(from) || (!Host() && from != 1)) return;
    if (m.seat < 1 || m.seat > Net::Seats) return;
    const auto i = static_cast<std::size_t>(m.seat);
    if (Host() ? m.seat != from : (m.seat == seat_)) return Violation(from, Text("TLockstep", "ほかの席の入力"));
    heard_[static_cast<std::size_t>(from)] = nowMs;
    now_ = nowMs;
    if (m.tick >= until_[i] || m.tick < from_[i] || m.tick <= lastInput_[i] || m.tick > next_ + Net::MaxAhead) return;
    // A copy ahead of its turn (the one before it lost, or overtaken) waits for it; the link may
    // never bring it again.
    if (m.tick != lastInput_[i] + 1) {
        ahead_[i][m.tick] = m.entries;
        return;
    }
    TakeInputs(m);
}

void TLockstep::TakeInputs(const TInputs& m) {
    const auto i = static_cast<std::size_t>(m.seat);
    inputs_[i][m.tick] = m.entries;
    lastInput_[i] = m.tick;
    inputAt_[i] = now_;
    // Copies held for the ticks that follow now come in turn.
    auto& ahead = ahead_[i];
    ahead.erase(ahead.begin(), ahead.upper_bound(lastInput_[i]));
    for (auto next = ahead.begin(); next != ahead.end() && next->first == lastInput_[i] + 1 && next->first < until_[i];
         next = ahead.erase(next)) {
        inputs_[i][next->first] = std::move(next->second);
        lastInput_[i] = next->first;
    }
    if (Host()) Release();
}

void TLockstep::KeepCopy(int toSeat, const TInputs& inputs) {
    auto& sent = sent_[static_cast<std::size_t>(toSeat)];
    sent.push_back(inputs);
    while (sent.size() > Net::MaxSent) sent.pop_front();
    auto& recent = recent_[static_cast<std::size_t>(toSeat)];
    recent.push_back({inputs});
    while (recent.size() > Net::MaxCopies) recent.pop_front();
    copyDue_[static_cast<std::size_t>(toSeat)] = true;
}

void TLockstep::AppendCopies(int toSeat) {
    // Each input rides along with the next few datagrams, however many ticks go out in one: a burst
    // after a wait gets as many chances as a steady tick.
    auto& recent = recent_[static_cast<std::size_t>(toSeat)];
    copiedAt_[static_cast<std::size_t>(toSeat)] = now_;
    copyDue_[static_cast<std::size_t>(toSeat)] = false;
    if (alone_) return recent.clear();
    std::vector<TInputs> due;
    for (TCopy& c : recent) {
        due.push_back(c.inputs);
        --c.left;
    }
    for (TCopies& bundle : BundleCopies(due)) outbox_.push_back({toSeat, 0, std::move(bundle), true});
    while (!recent.empty() && recent.front().left == 0) recent.pop_front();
}

void TLockstep::Pace() {
    // A joiner's input reaches another joiner through the host: half of each round trip, each at
    // the longer end of how it varies, and half a tick for the beats of the machines at either end,
    // which are not in step.
    auto bound = [this](int s) { return rtt_[static_cast<std::size_t>(s)] + 2 * rttVariance_[static_cast<std::size_t>(s)]; };
    for (int j = 2; j <= Net::Seats; ++j) {
        if (!Has(j) || rtt_[static_cast<std::size_t>(j)] == 0) continue;
        std::uint32_t path = 0;
        for (int k = 2; k <= Net::Seats; ++k)
            if (k != j && Has(k) && rtt_[static_cast<std::size_t>(k)] != 0)
                path = std::max(path, (bound(j) + bound(k)) / 2 + Net::TickMs / 2);
        path = std::min<std::uint32_t>(path, Net::MaxPathMs);
        const std::uint32_t ticks = (path + Net::TickMs - 1) / Net::TickMs;
        if (ticks == pacedTicks_[static_cast<std::size_t>(j)]) continue;
        pacedTicks_[static_cast<std::size_t>(j)] = ticks;
        Send(j, 0, TPace{static_cast<std::uint16_t>(path)});
    }
}

void TLockstep::AdaptDelay(std::uint64_t nowMs) {
    if (Host()) Pace();
    const std::uint32_t rtt = RoundTripMs();
    if (rtt == 0) return;
    // The round trip to the machines this one speaks with covers their inputs' way; a joiner's also
    // reach the other joiners through the host, which says how long that takes.
    const std::uint32_t path = std::max(rtt, Host() ? 0u : pathMs_);
    const int target = std::clamp(static_cast<int>((path + Net::TickMs - 1) / Net::TickMs), Net::MinDelay, Net::MaxDelay);
    if (target > delay_) {
        delay_ = target;
        lowerSince_ = 0;
    } else if (target < delay_) {
        // Shorter only after two seconds of asking for it, one tick at a time.
        if (lowerSince_ == 0) {
            lowerSince_ = nowMs;
        } else if (nowMs - lowerSince_ >= 2000) {
            --delay_;
            lowerSince_ = nowMs;
        }
    } else {
        lowerSince_ = 0;
    }
}

bool TLockstep::Complete(std::uint32_t tick) const {
    for (int s = 1; s <= Net::Seats; ++s) {
        const auto i = static_cast<std::size_t>(s);
        if (tick >= from_[i] && tick < until_[i] && !inputs_[i].count(tick)) return false;
    }
    return true;
}

std::optional<TLockstepTick> TLockstep::Step(std::uint64_t nowMs) {
    now_ = nowMs;
    if (hostGone_ && !alone_ && next_ >= endTick_) {
        for (int s = 1; s <= Net::Seats; ++s) Drop(s, next_, "");
        alone_ = true;
        return std::nullopt;
    }
    if (!alone_) {
        for (int s = 1; s <= Net::Seats; ++s) {
            if (s == seat_ || !Has(s) || (!Host() && s != 1)) continue;
            const auto i = static_cast<std::size_t>(s);
            // The host also drops a machine whose inputs the next tick has waited for as long, whatever
            // else it still sends (its connection's keep-alives, hashes): its game is held up, and every
            // machine would wait for it for ever. A machine that only waits for another has sent its
            // inputs for the tick and is not blamed; after a long wait for one machine, the others'
            // inputs are awaited afresh from the tick that ends it.
            if (Host() && lastInput_[i] < next_ && nowMs - std::max(inputAt_[i], advancedAt_) >= Net::SilenceMs) {
                Drop(s, lastInput_[i] + 1, Text("TLockstep", "3 秒間入力がありません"));
                continue;
            }
            if (nowMs - heard_[i] < Net::SilenceMs || hostGone_) continue;
            if (Host()) {
                Drop(s, lastInput_[i] + 1, Text("TLockstep", "3 秒間音沙汰がありません"));
            } else {
                // From here a stopped host, a stopped machine and a broken network look alike.
                notes_.push_back(Text("TLockstep", "3 秒間ホストから便りがありません（ホストか、このマシンか、あいだのネットワークが止まりました）"));
                for (int r = 1; r <= Net::Seats; ++r) Drop(r, next_, "");
                alone_ = true;
                mayJoinAgain_ = true;
            }
        }
        AdaptDelay(nowMs);
        // A joiner that lost its host runs no tick more: no other machine would run it alike.
        if (alone_) return std::nullopt;
    }
    // This seat's batches up to the delay ahead; every tick gets one, an empty one when nothing happened.
    // A machine that runs ahead sends them as it runs its ticks.
    if (!runAhead_)
        while (nextSend_ <= next_ + static_cast<std::uint32_t>(delay_)) SendBatch(true);
    if (Host()) Release();
    // A machine that sends nothing new (it waits for a tick's inputs itself) still repeats what it
    // sent last, once a tick, until each input has had its sends.
    for (int s = 1; s <= Net::Seats; ++s) {
        const auto i = static_cast<std::size_t>(s);
        if (!recent_[i].empty() && nowMs - copiedAt_[i] >= Net::TickMs) copyDue_[i] = true;
    }
    if (const std::vector<int> waiting = Waiting(); !waiting.empty()) {
        // After a tick's time of waiting, and once a tick while it lasts, the machines whose inputs are
        // missing (a joiner's all come from the host) are asked for them again.
        if (!waiting_) waitingSince_ = nowMs, wantedAt_ = nowMs;
        waiting_ = true;
        if (nowMs - waitingSince_ >= Net::TickMs && nowMs - wantedAt_ >= Net::TickMs && !alone_) {
            wantedAt_ = nowMs;
            for (int s : waiting) {
                const int to = Host() ? s : 1;
                if (to != seat_ && Has(to) && (Host() || s == waiting.front())) Send(to, 0, TWant{next_}, true);
            }
        }
        return std::nullopt;
    }
    waiting_ = false;
    TLockstepTick tick{next_, {}};
    if (const auto changes = changes_.find(next_); changes != changes_.end()) {
        tick.actions = changes->second;
        changes_.erase(changes);
    }
    for (int s = 1; s <= Net::Seats; ++s) {
        auto& held = inputs_[static_cast<std::size_t>(s)];
        const auto batch = held.find(next_);
        if (batch == held.end()) continue;
        if (next_ < until_[static_cast<std::size_t>(s)])
            for (const TGameCommand& e : batch->second) tick.actions.push_back({e, s});
        held.erase(batch);
    }
    ++next_;
    advancedAt_ = nowMs;
    if (Host() && !tick.actions.empty()) {
        // Kept for a machine that joins again, up to a bound; past it, no machine can.
        historyActions_ += tick.actions.size();
        if (historyActions_ <= Net::MaxHistory) history_.push_back(tick);
        else history_.clear();
    }
    PumpHistory();
    return tick;
}

void TLockstep::SendBatch(bool withPending) {
    const auto own = static_cast<std::size_t>(seat_);
    TInputs batch{static_cast<std::uint8_t>(seat_), nextSend_, {}};
    while (withPending && !pending_.empty() && batch.entries.size() < Net::MaxEntriesPerTick) {
        batch.entries.push_back(pending_.front());
        pending_.pop_front();
    }
    inputs_[own][nextSend_] = batch.entries;
    lastInput_[own] = nextSend_;
    ++nextSend_;
    if (!Host()) {
        KeepCopy(1, batch);
        Send(0, 0, std::move(batch));
    }
}

std::optional<std::vector<TGameCommand>> TLockstep::SendThrough(std::uint32_t tick) {
    if (tick < nextSend_ || tick > next_ + Net::MaxAhead || alone_) return std::nullopt;
    while (nextSend_ < tick) SendBatch(false);
    SendBatch(true);
    if (Host()) Release();
    return inputs_[static_cast<std::size_t>(seat_)][tick];
}

void TLockstep::Release() {
    // A joiner is sent a tick's inputs once the host holds every other seat's for it: all of them in one
    // message, rather than one as each arrives. Nothing waits for it longer: the joiner cannot run the
    // tick before the last of them anyway. The host runs a tick only after this, so the inputs are
    // still held.
    auto needs = [&](int seat, std::uint32_t tick) {
        const auto i = static_cast<std::size_t>(seat);
        return tick >= from_[i] && tick < until_[i];
    };
    for (int k = 2; k <= Net::Seats; ++k) {
        if (!Has(k)) continue;
        std::vector<TInputs> due;
        auto& relayed = relayed_[static_cast<std::size_t>(k)];
        // The host's own seat always plays, so its inputs bound the ticks that can be complete.
        for (std::uint32_t tick = relayed + 1; tick <= lastInput_[1]; ++tick) {
            bool complete = true;
            for (int s = 1; s <= Net::Seats && complete; ++s)
                complete = s == k || !needs(s, tick) || lastInput_[static_cast<std::size_t>(s)] >= tick;
            if (!complete) break;
            for (int s = 1; s <= Net::Seats; ++s) {
                if (s == k || !needs(s, tick)) continue;
                const auto& held = inputs_[static_cast<std::size_t>(s)];
                const auto batch = held.find(tick);
                if (batch == held.end()) continue;
                due.push_back({static_cast<std::uint8_t>(s), tick, batch->second});
                KeepCopy(k, due.back());
            }
            relayed = tick;
        }
        for (TRelay& relay : BundleRelays(due)) Send(k, 0, std::move(relay));
    }
}

void TLockstep::Hashed(std::uint32_t tick, std::uint64_t hash) {
    if (tick % Net::HashEvery != 0 || tick == 0) return;
    auto& own = hashes_[static_cast<std::size_t>(seat_)];
    own[tick] = hash;
    while (own.size() > Net::MaxHashes) own.erase(own.begin());
    Send(0, 0, THash{static_cast<std::uint8_t>(seat_), tick, hash});
    CompareHashes(tick);
}

void TLockstep::CompareHashes(std::uint32_t tick) {
    const auto& own = hashes_[static_cast<std::size_t>(seat_)];
    const auto mine = own.find(tick);
    if (mine == own.end()) return;   // compared when this machine's own hash of the tick comes
    for (int s = 1; s <= Net::Seats; ++s) {
        if (s == seat_) continue;
        auto& theirs = hashes_[static_cast<std::size_t>(s)];
        const auto found = theirs.find(tick);
        if (found == theirs.end()) continue;
        if (found->second != mine->second && desyncTick_ == 0) {
            desyncTick_ = tick;
            desyncSeat_ = s;
        }
        theirs.erase(found);
    }
}
