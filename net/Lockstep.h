// SPDX-License-Identifier: GPL-3.0-or-later
// The lockstep of one machine, without windows or sockets: which inputs run before which tick, when a
// tick may run, the input delay, hash comparison and the dropping of silent machines. Time comes in
// from the caller (milliseconds of any steady clock), messages go out through an outbox.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/Commands.h"
#include "net/Protocol.h"

namespace Net {
inline constexpr std::uint32_t TickMs = ::TickMs;
inline constexpr std::uint64_t SilenceMs = 3000;   // a machine silent this long is dropped
// The input delay, in ticks: long enough for an input to reach every machine before its tick, up to
// 12 ticks (480 ms, a joiner's inputs through the host to another joiner 240 ms each way); a slower
// room waits beyond that rather than feel slower still to every key.
inline constexpr int MinDelay = 1, MaxDelay = 12;
inline constexpr std::uint32_t MaxAhead = 64;      // ticks of a peer's inputs held beyond the next to run
inline constexpr std::size_t MaxPending = 256;     // local inputs waiting for a batch
inline constexpr std::size_t MaxHashes = 16;       // hashes held per seat until compared
inline constexpr int DroppedLevel = 2;             // a dropped seat's computer level (夜鴉衆)
inline constexpr std::size_t MaxHistory = 200000;  // host: actions kept for machines that join again
// The furthest tick a machine that joins again runs up to before it plays: eight hours of play (some
// seconds of catching up). A host that asks for more is not followed.
inline constexpr std::uint32_t MaxCatchUpTick = 25 * 3600 * 8;
inline constexpr std::uint32_t Copies = 5;         // datagrams that repeat each input on a lossy link
inline constexpr std::size_t MaxCopies = 32;       // inputs waiting to be repeated, per machine sent to
inline constexpr std::size_t MaxSent = 4 * 64;     // inputs kept to send again when asked, per machine sent to
}  // namespace Net

struct TLockstepTick {
    std::uint32_t tick = 0;
    std::vector<TAction> actions;
    friend bool operator==(const TLockstepTick&, const TLockstepTick&) = default;
};

// A message to send: to one seat's machine, or (toSeat 0) to every machine this one speaks with but
// exceptSeat's. A joiner speaks only with the host. A copy repeats inputs already sent, so that a lost
// datagram's inputs come with the next one instead of after the reliable channel has sent them again;
// it is sent unreliably, and only on a link that loses datagrams.
struct TOutgoing {
    int toSeat = 0;
    int exceptSeat = 0;
    TMessage message;
    bool copy = false;    // unreliable, beside the reliable messages: copies, and wants
    bool asked = false;   // a want, or copies a want asked for: sent on a clean link too
};


class TLockstep {
public:
    // seat: this machine's (1 the host); mask: the seats with a machine at the start (bit s-1);
    // firstTick: the first tick this machine plays (after 1 for a machine that joined again, which
    // has run the ticks before it from the host's history and plays its seat as a person from then).
    TLockstep(int seat, std::uint8_t mask, std::uint64_t nowMs, std::uint32_t firstTick = 1);

    // A local input of this machine's seat, stamped for the tick the input delay gives (running ahead:
    // the tick SendThrough sends next). False when it is not this seat's to give (a host's setting on a
    // joiner) or too many wait already.
    bool Queue(TGameCommand command);
    // Running ahead of the confirmed ticks (rollback): this seat's batches go out as the machine runs
    // its ticks, through SendThrough, and no longer by the input delay.
    void RunAhead() { runAhead_ = true; }
    bool RunsAhead() const { return runAhead_; }
    // Running ahead: this seat's batches through `tick` go out now, the inputs waiting in the batch of
    // `tick` (any before it empty); returns that batch. Nothing when `tick` was sent already or lies more
    // than MaxAhead ticks beyond the next to run.
    std::optional<std::vector<TGameCommand>> SendThrough(std::uint32_t tick);
    // A message from the machine of `fromSeat` (the host, for a joiner). A message that breaks the
    // protocol drops its sender (on the host) and is otherwise ignored.
    void Receive(int fromSeat, const TMessage& message, std::uint64_t nowMs);
    // A copy of inputs (unreliable: it may come twice, late, out of order or never). Taken when it is
    // the next tick of its seat, ignored otherwise: the reliable channel brings everything anyway.
    void ReceiveCopy(int fromSeat, const TInputs& inputs, std::uint64_t nowMs);
    // The connection to a machine was lost (or its messages were malformed): the host drops its seat
    // (`why` noted after the seat), a joiner that lost the host goes on alone (`why` is the whole note).
    void Lost(int seat, const std::string& why);
    // The machine of `seat` was heard below the messages (its packets arrive, though an earlier one
    // is still being sent again): not silent.
    void Heard(int seat, std::uint64_t nowMs) {
        if (seat >= 1 && seat <= Net::Seats && Has(seat)) heard_[static_cast<std::size_t>(seat)] = nowMs;
    }
    // The smoothed round trip to the machine of `seat`, as the transport measures it (0: no sample yet),
    // and how much it varies; the input delay follows them.
    void RoundTrip(int seat, std::uint32_t ms, std::uint32_t variance = 0) {
        if (seat < 1 || seat > Net::Seats || seat == seat_ || !Has(seat)) return;
        rtt_[static_cast<std::size_t>(seat)] = ms;
        rttVariance_[static_cast<std::size_t>(seat)] = variance;
    }
    // A joiner: the host's word for the worst path of this machine's inputs to another joiner (ms).
    std::uint32_t PathMs() const { return pathMs_; }
    // Called on every clock tick: sends this seat's batches, drops silent machines, and gives the
    // next tick's actions when every machine's inputs for it are in.
    std::optional<TLockstepTick> Step(std::uint64_t nowMs);
    // The game's state hash after a tick that ran; every HashEvery ticks it goes out and is compared.
    void Hashed(std::uint32_t tick, std::uint64_t hash);

    std::vector<TOutgoing> TakeOutbox();

    int Seat() const { return seat_; }
    bool Host() const { return seat_ == 1; }
    std::uint8_t Mask() const { return mask_; }
    int Delay() const { return delay_; }
    std::uint32_t NextTick() const { return next_; }
    // The smoothed round trip to the host (joiner) or the slowest joiner (host); 0 before a sample.
    std::uint32_t RoundTripMs() const;
    // The smoothed round trip to one machine this one speaks with; 0 before a sample.
    std::uint32_t RoundTripMs(int seat) const {
        return seat >= 1 && seat <= Net::Seats ? rtt_[static_cast<std::size_t>(seat)] : 0;
    }
    // The seats the next tick waits for; none when it may run.
    std::vector<int> Waiting() const;
    // The first tick whose hashes differ, with the seat that differs; 0 while none.
    std::uint32_t DesyncTick() const { return desyncTick_; }
    int DesyncSeat() const { return desyncSeat_; }
    // The host's room is gone (the host went silent or closed it): the game goes on alone.
    bool Alone() const { return alone_; }
    // A joiner alone because it lost the host (silence, a lost connection) or was dropped: the room
    // may still be open, and this machine may join it again.
    bool MayJoinAgain() const { return mayJoinAgain_; }
    // Peers dropped for breaking the protocol, with what was wrong (for a note).
    std::vector<std::string> TakeNotes();
    // Host: whether `seat`'s machine was dropped and may join again (not while another machine
    // catches up, nor once the history has grown past its bound).
    bool Rejoinable(int seat) const;
    // Host: the machine of `seat` joins again. It plays from the returned tick on, once every machine
    // has heard of it; until then it gets the history of the ticks before, and then a TCaughtUp.
    std::uint32_t Rejoin(int seat, std::uint64_t nowMs);
    // The last tick whose inputs of `seat` are in.
    std::uint32_t LastInput(int seat) const { return lastInput_[static_cast<std::size_t>(seat)]; }
    // Inputs held for a seat (for the bound).
    std::size_t Held(int seat) const {
        return inputs_[static_cast<std::size_t>(seat)].size() + ahead_[static_cast<std::size_t>(seat)].size();
    }

private:
    // asked: a want, which goes unreliably beside the copies, on a clean link too.
    void Send(int toSeat, int exceptSeat, TMessage message, bool asked = false);
    void Drop(int seat, std::uint32_t fromTick, const std::string& note);
    void Violation(int fromSeat, const std::string& what);
    // A joiner without a host to follow: every seat to the computer from the next tick, with the note.
    void GoOnAlone(const std::string& note);
    void CompareHashes(std::uint32_t tick);
    void AdaptDelay(std::uint64_t nowMs);
    // Host: tells each joiner the worst path of its inputs, through the host, to another joiner.
    void Pace();
    void Arrive(int seat, std::uint32_t fromTick, std::uint64_t nowMs);
    void PumpHistory();
    void Release();
    void TakeInputs(const TInputs& m);
    // One seat's inputs from the machine of `from`, checked; false when they broke the protocol.
    bool ReceiveInputs(int from, const TInputs& m);
    void KeepCopy(int toSeat, const TInputs& inputs);
    // This seat's batch for the next tick without one, with the inputs waiting (or none).
    void SendBatch(bool withPending);
    void AppendCopies(int toSeat);
    bool Has(int seat) const { return mask_ & (1u << (seat - 1)); }
    // Every seat's inputs for the tick are in.
    bool Complete(std::uint32_t tick) const;

    int seat_;
    std::uint8_t mask_;
    std::uint32_t next_ = 1;        // the next tick to run
    std::uint32_t nextSend_ = 1;    // this seat's next tick without a batch sent
    int delay_ = Net::MinDelay;
    std::uint64_t lowerSince_ = 0;  // since when the round trip has asked for a shorter delay
    std::deque<TGameCommand> pending_;
    std::array<std::map<std::uint32_t, std::vector<TGameCommand>>, 5> inputs_{};   // by seat, by tick
    std::array<std::uint32_t, 5> lastInput_{};                             // last tick received by seat
    std::array<std::map<std::uint32_t, std::vector<TGameCommand>>, 5> ahead_{};   // copies come before their turn
    std::array<std::uint32_t, 5> until_{};                                 // a seat's inputs count before this tick
    std::array<std::uint32_t, 5> relayed_{};                               // host: the last tick sent on to a joiner
    struct TCopy {
        TInputs inputs;
        std::uint32_t left = Net::Copies;   // datagrams still to repeat it in
    };
    std::array<std::deque<TCopy>, 5> recent_{};                            // inputs to repeat, by seat sent to
    std::array<std::deque<TInputs>, 5> sent_{};                            // the last inputs sent, by seat sent to
    bool waiting_ = false;                                                 // the next tick waits for inputs
    std::uint64_t waitingSince_ = 0;                                       // ... since then
    std::uint64_t wantedAt_ = 0;                                           // when the last wants went (or it began)
    std::array<std::uint64_t, 5> copiedAt_{};                              // when copies last went, by seat
    std::array<bool, 5> copyDue_{};                                        // copies go with the next outbox
    std::uint64_t now_ = 0;                                                // the clock at the last call
    std::array<std::uint64_t, 5> heard_{};                                 // by direct peer
    std::array<std::uint64_t, 5> inputAt_{};                               // when a seat's last input came in turn
    std::uint64_t advancedAt_ = 0;                                         // when the last tick was given out
    std::array<std::uint32_t, 5> rtt_{};                                   // smoothed, by direct peer
    std::array<std::uint32_t, 5> rttVariance_{};                           // ... and its variation
    std::uint32_t pathMs_ = 0;                                             // joiner: the host's pace
    std::array<std::uint32_t, 5> pacedTicks_{};                            // host: the pace last sent, in ticks
    std::map<std::uint32_t, std::vector<TAction>> changes_;                // tick → seats dropped or back then
    std::array<std::uint32_t, 5> from_{};                                  // a seat's inputs count from this tick
    std::uint32_t first_ = 1;                                              // the first tick this machine plays
    std::uint8_t dropped_ = 0;                                             // host: seats whose machine was dropped
    std::vector<TLockstepTick> history_;                                   // host: every tick with actions
    std::size_t historyActions_ = 0;
    int catchUpSeat_ = 0;                                                  // host: the seat being brought up
    std::uint32_t catchUpTick_ = 0;                                        // ... to play from this tick
    std::size_t catchUpNext_ = 0;                                          // ... the next history entry to send
    std::array<std::map<std::uint32_t, std::uint64_t>, 5> hashes_{};       // by seat, by tick
    std::uint32_t desyncTick_ = 0;
    int desyncSeat_ = 0;
    bool alone_ = false;
    bool mayJoinAgain_ = false;
    bool runAhead_ = false;
    bool hostGone_ = false;         // joiner: the host said bye; the ticks complete before endTick_ run
    std::uint32_t endTick_ = 0;
    std::vector<TOutgoing> outbox_;
    std::vector<std::string> notes_;
};
