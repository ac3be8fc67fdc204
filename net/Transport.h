// SPDX-License-Identifier: GPL-3.0-or-later
// Network play over ENet (reliable, ordered packets over UDP): a room hosted on a port, or joined at
// HOST[:PORT]; the joining handshake, then the lockstep's messages carried both ways.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/Discovery.h"
#include "net/Lockstep.h"

struct _ENetHost;
struct _ENetPeer;

// HOST[:PORT] read into its parts; false (and error) for a port out of 1..65535 or an empty host.
bool ParseAddress(const std::string& text, std::string& host, std::uint16_t& port, std::string& error);

class TNetEndpoint {
public:
    ~TNetEndpoint();
    TNetEndpoint(const TNetEndpoint&) = delete;
    TNetEndpoint& operator=(const TNetEndpoint&) = delete;

    // A room on `port` (0: any free port) of the address `bindHost` ("" every address of the machine).
    static std::unique_ptr<TNetEndpoint> Host(const std::string& bindHost, std::uint16_t port, std::uint16_t roomCode,
                                              const std::string& programVersion, std::string& error);
    // Knocks at a room; the answer comes while polling.
    static std::unique_ptr<TNetEndpoint> Join(const std::string& host, std::uint16_t port, std::uint16_t roomCode,
                                              const std::string& programVersion, std::string& error);

    // Services the connections, waiting up to waitMs for the first event; nowMs is the lockstep's clock.
    void Poll(std::uint32_t waitMs, std::uint64_t nowMs);
    // Sends what the lockstep has to send.
    void Flush();

    bool IsHost() const { return host_; }
    std::uint16_t Port() const;
    // Bytes and datagrams sent and received so far, as the network carries them (UDP and IP headers
    // included).
    struct TTraffic {
        std::uint64_t sentBytes = 0, receivedBytes = 0, sentDatagrams = 0, receivedDatagrams = 0;
        std::uint64_t sentCopies = 0;   // messages of copies of inputs among what was sent, for a lossy link
        std::uint64_t sentAsked = 0;    // wants, and copies that a want asked for
    };
    TTraffic Traffic() const;
    // The UDP socket, to wake a loop when a packet comes.
    int Socket() const;
    // How long a machine that leaves waits, up to, for what it sent last to arrive (1500 ms). Tests that
    // run every machine in one process, where no other machine answers while one closes, set 0.
    static void SetCloseWithin(int ms) { closeWithinMs_ = ms; }
    // This machine's seat: 1 the host; a joiner's once welcomed, 0 before.
    int Seat() const { return seat_; }
    // A joiner: the key of the seat it had in this room, presented in its hello (set before the first
    // poll); once welcomed, the key of the seat it has now, to keep for coming back.
    void PresentSeatKey(const TSeatKey& key) { seatKey_ = key; }
    const TSeatKey& SeatKey() const { return seatKey_; }
    // A joiner: the room it knocks at, as its keys are kept: "ADDRESS:PORT CODE".
    std::string Room() const;
    // The seats with a machine (host: so far; joiner: as the host told).
    std::uint8_t Mask() const { return mask_; }
    // A joiner refused or cut off before play: why, for a person; empty otherwise.
    const std::string& Failure() const { return failure_; }
    // The host never answered the connection (a failure of its own, told in the failure's text too).
    bool NoAnswer() const { return noAnswer_; }
    // The smoothed round trip to the machine of `seat` (joiner: only the host's, seat 1); 0 without a
    // connection to it.
    std::uint32_t RoundTripMs(int seat) const;
    // The host begins the games: joining ends, every machine starts its lockstep.
    void Begin(std::uint64_t nowMs);
    // The lockstep, once the games have begun (null before).
    TLockstep* Lockstep() { return lockstep_.get(); }
    // A machine that joined again while the games went on: the host's history of the ticks before its
    // first (by tick, in order), to be run before it plays. Taken once.
    std::map<std::uint32_t, std::vector<TAction>> TakeHistory();
    // Notes of joins, refusals and drops (never a dialog: the game goes on).
    std::vector<std::string> TakeNotes();
    // The host: the name its room is listed under on the local network (this machine's name unless set).
    void SetRoomName(const std::string& name);
    // The host: what it answers a query for rooms (its name and the seats a machine may take now).
    TRoomAnswer RoomAnswer() const;
    // How long an address waits before its next attempt is heard, after its `wrong`-th wrong room code.
    static std::uint64_t WaitAfterWrong(std::uint32_t wrong);

private:
    TNetEndpoint() = default;
    void Send(_ENetPeer* peer, const TMessage& message, bool copy = false, bool asked = false);
    void Received(_ENetPeer* peer, std::uint8_t channel, const std::uint8_t* data, std::size_t size, std::uint64_t nowMs);
    void HostHello(_ENetPeer* peer, const THello& hello, std::uint64_t nowMs);
    _ENetPeer* PeerOf(int seat) const;
    // Whether datagrams to a peer have lately been lost: then the copies of inputs go along.
    void WatchLoss();
    bool Lossy(const _ENetPeer* peer) const;

    _ENetHost* enet_ = nullptr;
    _ENetPeer* server_ = nullptr;   // a joiner's connection to the host
    bool host_ = false;
    int seat_ = 0;
    TSeatKey seatKey_{};                        // a joiner's: presented, then given
    std::array<TSeatKey, 5> seatKeys_{};        // the host's: given to each seat's machine (by seat)
    std::uint8_t saidBye_ = 0;                  // the host's: seats whose machine said it leaves (bit s-1)
    std::uint8_t mask_ = 1;
    std::uint16_t roomCode_ = 0;
    std::string version_;
    std::string roomName_;
    std::string failure_;
    bool noAnswer_ = false;
    std::unique_ptr<TLockstep> lockstep_;
    std::vector<std::string> notes_;
    std::map<std::uint32_t, std::vector<TAction>> history_;
    std::size_t historyActions_ = 0;
    // Inputs and hashes that reach a returning machine before its first tick: a few ticks' worth.
    static constexpr std::size_t MaxEarly = 256;
    std::vector<TMessage> early_;
    struct TLossWatch {
        std::uint32_t since = 0, sent = 0, lost = 0;
        // Lossy until then, once a second has shown loss (ENet's clock may stand anywhere on its
        // 32 bits, the wall clock's milliseconds: "until" is compared only once it has been set).
        bool lossy = false;
        std::uint32_t lossyUntil = 0;
        std::uint32_t copies = 0;  // copies sent in this second
        std::uint32_t clean = 0;   // busy seconds in a row without loss
        bool proven = false;       // enough of them to count as a clean link
    };
    std::array<TLossWatch, 16> loss_{};   // by peer, as many as a room has (PeerSlots)
    // The host's connection slots: three joiners, and room to turn others away by name.
    static constexpr std::size_t PeerSlots = 16;
    // How long a machine that leaves waits for what it sent last to arrive.
    static inline int closeWithinMs_ = 1500;
    // Connections without a seat: dropped when no hello has come within HelloWithinMs; beyond
    // MaxKnocking at once, a new one is turned away and told so. The slots are never all held by
    // machines without a seat.
    static constexpr std::uint32_t HelloWithinMs = 3000, HandshakeWithinMs = 1000;
    static constexpr std::size_t MaxKnocking = 8;
    std::array<std::uint32_t, PeerSlots> knockingSince_{};   // by peer, in ENet's service time; 0 none
    void DropSilentKnockers();
    std::size_t Knocking() const;               // connections without a seat, open or closing
    void MakeRoomForKnock(const _ENetPeer* knock);
    // Wrong room codes by address (IPv4): the first FreeGuesses cost nothing; after that every
    // attempt, right or wrong, is refused until a wait has passed that doubles with each wrong code,
    // up to MaxWaitMs. Guessing all 10,000 codes takes days.
    struct TGuesses {
        std::uint32_t wrong = 0;
        std::uint64_t blockedUntil = 0;
    };
    static constexpr std::uint32_t FreeGuesses = 3;
    static constexpr std::uint64_t MaxWaitMs = 60000;
    static constexpr std::size_t MaxGuessers = 4096;
    std::map<std::uint32_t, TGuesses> guesses_;
    std::uint64_t sentCopies_ = 0;
    std::uint64_t sentAsked_ = 0;
};
