// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A poor network between a joiner and its host, inside the joiner's process: a UDP relay on the
// loopback address that holds every datagram for a delay with jitter (so that some overtake others)
// and loses a share of them, both ways.
#include <atomic>
#include <cstdint>
#include <random>
#include <thread>

class TLinkConditioner {
public:
    struct TShape {
        unsigned delayMs = 100;    // each way
        unsigned jitterMs = 30;    // the delay varies evenly by this much either side
        unsigned lossPercent = 5;  // of the datagrams, each way
        std::uint64_t seed = 1;
        // 0: each datagram is lost on its own. Otherwise losses come in bursts of this many ms, each
        // way on its own, in which every datagram is lost, and lossPercent is the share of the time
        // in bursts (a radio link's hiccups).
        unsigned burstMs = 0;
    };
    // Relays to the host's UDP port on 127.0.0.1.
    TLinkConditioner(std::uint16_t hostPort, TShape shape);
    ~TLinkConditioner();
    TLinkConditioner(const TLinkConditioner&) = delete;
    TLinkConditioner& operator=(const TLinkConditioner&) = delete;
    // The port the joiner connects to instead of the host's.
    std::uint16_t Port() const { return port_; }
    // Everything sent either way from now on arrives only after `ms` (a link that stalls).
    void Hold(unsigned ms);
    // Processor seconds the relay has used: not the game's, so a benchmark leaves them out.
    double ProcessorSeconds();

private:
    void Run();
    bool Lost(bool toHost, std::mt19937_64& random);
    struct TBurst {
        std::uint64_t checkedUs = 0, untilUs = 0;
    };
    TBurst bursts_[2];   // from the host, to the host
    TShape shape_;
    int near_ = -1;   // the joiner's side
    int far_ = -1;    // the host's side, connected to it
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> holdUntilUs_{0};
    std::thread thread_;
};
