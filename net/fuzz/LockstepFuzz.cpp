// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target of the lockstep's rules: a room of the host and two honest joiners on a made-up
// clock, and a fourth seat whose every message, keep-alive and silence comes from the fuzzer's bytes.
// The honest machines play real games run ahead of their confirmed ticks, as the program does, so
// the stranger's inputs reach real matches. Whatever the stranger does, no machine confirms a tick
// twice or skips one, the honest machines' confirmed games agree tick for tick, and what a lockstep
// holds stays bounded.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "net/Lockstep.h"
#include "net/Rollback.h"

namespace {
constexpr int Stranger = 4;

struct TRoom {
    std::array<std::unique_ptr<TLockstep>, 4> machines;   // seats 1..3: the host and two honest joiners
    std::array<std::unique_ptr<TMatch>, 4> games;
    std::array<std::unique_ptr<TRollback>, 4> ahead;
    std::array<std::uint32_t, 4> lastTick{};
    std::map<std::uint32_t, std::uint64_t> hashAt;        // the first honest machine's hash of each tick
    std::uint64_t now = 0;
    std::uint32_t strangerSent = 0;                       // the last tick the stranger sent inputs for
    unsigned steps = 0;

    TRoom() {
        for (int s = 1; s <= 3; ++s) {
            const auto i = static_cast<std::size_t>(s);
            machines[i] = std::make_unique<TLockstep>(s, 0b1111, 0);
            machines[i]->RunAhead();
            games[i] = std::make_unique<TMatch>();
            ahead[i] = std::make_unique<TRollback>(*games[i], s, 16);
        }
    }
    // A command of an honest machine: to its lockstep, and at once into its game.
    void Give(int seat, const TGameCommand& command) {
        if (At(seat).Queue(command)) ahead[static_cast<std::size_t>(seat)]->Act({command, seat});
    }
    TLockstep& At(int seat) { return *machines[static_cast<std::size_t>(seat)]; }

    void Deliver(int from) {
        for (const TOutgoing& out : At(from).TakeOutbox()) {
            for (int to = 1; to <= 3; ++to) {
                if (to == from || (from != 1 && to != 1)) continue;
                if (from == 1 && ((out.toSeat != 0 && out.toSeat != to) || out.exceptSeat == to)) continue;
                if (const auto* copies = std::get_if<TCopies>(&out.message); out.copy && copies) {
                    for (const TInputs& inputs : copies->inputs) At(to).ReceiveCopy(from, inputs, now);
                } else {
                    At(to).Receive(from, out.message, now);
                }
            }
        }
    }

    // The honest machines' part of some milliseconds: each hears the others, gives an input now and
    // then, runs the ticks it may and passes its messages on.
    void Advance(unsigned ms) {
        for (unsigned i = 0; i < ms; ++i) {
            ++now;
            if (now % 20 != 0) continue;
            ++steps;
            for (int s = 1; s <= 3; ++s) {
                TLockstep& m = At(s);
                for (int p = 1; p <= 3; ++p)
                    if (p != s && (s == 1 || p == 1)) {
                        m.Heard(p, now);
                        m.RoundTrip(p, 2);
                    }
                TRollback& game = *ahead[static_cast<std::size_t>(s)];
                if (s == 1 && steps == 1) Give(1, TGameCommand::Start(7));
                if (steps % 7 == static_cast<unsigned>(s)) Give(s, TGameCommand::SeatCommand(s, static_cast<int>(steps % 5)));
                // Every other step (40 ms) the next tick runs ahead with this machine's own inputs.
                if (steps % 2 == 0 && game.PredictedTick() - game.ConfirmedTick() < 16)
                    if (const auto own = m.SendThrough(game.PredictedTick() + 1)) {
                        std::vector<TAction> actions;
                        for (const TGameCommand& c : *own) actions.push_back({c, s});
                        game.Predict(actions);
                    }
                while (auto tick = m.Step(now)) {
                    auto& last = lastTick[static_cast<std::size_t>(s)];
                    if (tick->tick != last + 1) __builtin_trap();   // a tick confirmed twice, or one skipped
                    last = tick->tick;
                    game.Confirm(*tick);
                    const std::uint64_t h = game.ConfirmedHash();
                    const auto [known, fresh] = hashAt.emplace(tick->tick, h);
                    if (!fresh && known->second != h) __builtin_trap();   // the honest games differ
                    m.Hashed(tick->tick, h);
                }
                Deliver(s);
            }
        }
    }

    void CheckBounds() {
        for (int s = 1; s <= 3; ++s) {
            for (int seat = 1; seat <= Net::Seats; ++seat)
                if (At(s).Held(seat) > 2 * Net::MaxAhead + 8) __builtin_trap();
            At(s).TakeNotes();
        }
        while (hashAt.size() > 512) hashAt.erase(hashAt.begin());
    }
};

// Reads the fuzzer's bytes in turn.
struct TScript {
    const std::uint8_t* data;
    std::size_t size, pos = 0;
    bool More() const { return pos < size; }
    std::uint8_t Byte() { return pos < size ? data[pos++] : 0; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TRoom room;
    TScript script{data, size};
    TLockstep& host = room.At(1);
    while (script.More()) {
        switch (script.Byte() % 5) {
            case 0: room.Advance(1 + script.Byte() % 64); break;
            case 1: {
                // A message of the stranger's own making, as the wire would bring it.
                const std::size_t length = script.Byte();
                const std::size_t take = std::min(length, script.size - script.pos);
                const TDecoded read = DecodeMessage(script.data + script.pos, take);
                script.pos += take;
                if (!read.ok) break;
                if (const auto* copies = std::get_if<TCopies>(&read.message))
                    for (const TInputs& inputs : copies->inputs) host.ReceiveCopy(Stranger, inputs, room.now);
                else
                    host.Receive(Stranger, read.message, room.now);
                room.Deliver(1);
                break;
            }
            case 2: host.Heard(Stranger, room.now); break;
            case 3: {
                // The stranger's inputs for its next tick, as an honest machine would send them.
                TInputs inputs{static_cast<std::uint8_t>(Stranger), room.strangerSent + 1, {}};
                if (script.Byte() % 4 == 0) inputs.entries.push_back(TGameCommand::SeatCommand(Stranger, script.Byte() % 5));
                host.Receive(Stranger, inputs, room.now);
                room.strangerSent = host.LastInput(Stranger) > room.strangerSent ? host.LastInput(Stranger) : room.strangerSent;
                room.Deliver(1);
                break;
            }
            case 4: host.Lost(Stranger, "the connection was lost"); break;
        }
        room.CheckBounds();
    }
    // The honest machines play on to the end of their inputs, whatever the stranger left behind.
    room.Advance(200);
    room.CheckBounds();
    return 0;
}
