// SPDX-License-Identifier: GPL-3.0-or-later
// Rooms on the local network: a joiner broadcasts a query to the game's port, and every room there
// answers with its name and its free seats (never its code). Plain C++ over ENet's sockets, no Qt.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Net {
// A query is padded to this size, and an answer is never longer: a room never sends more than it was
// sent, so a forged sender address gains nothing by asking.
inline constexpr std::size_t RoomQueryBytes = 64;
inline constexpr std::size_t MaxRoomNameBytes = 48;
}  // namespace Net

// What a room tells about itself.
struct TRoomAnswer {
    std::uint16_t protocol = 0;   // the room's protocol version
    std::string name;             // the host's machine, as a person knows it
    std::uint8_t free = 0;        // the seats a machine may take now: bit s-1 for seat s (2..4)
    bool inPlay = false;          // the games have begun: only a seat's own machine may take it back
    bool operator==(const TRoomAnswer&) const = default;
};

std::vector<std::uint8_t> EncodeRoomQuery();
bool IsRoomQuery(const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> EncodeRoomAnswer(const TRoomAnswer& answer);
// Strict: false for anything but a well-formed answer (a name of printable UTF-8, seats 2..4 only).
bool DecodeRoomAnswer(const std::uint8_t* data, std::size_t size, TRoomAnswer& answer);
// A name that fits an answer: control characters and broken UTF-8 left out, cut to whole characters.
std::string RoomName(const std::string& text);
// This machine's name (its host name), as a room is shown to others.
std::string ThisMachineName();

// A room found, where it answered from.
struct TRoomFound {
    std::string address;   // its IPv4 address, as text
    std::uint16_t port = 0;
    TRoomAnswer answer;
    std::uint64_t heardMs = 0;   // when it last answered, on the finder's clock
    // "ADDRESS:PORT", as --join takes it.
    std::string Where() const { return address + ":" + std::to_string(port); }
    // One line for a person: its name, where it is, and its seats.
    std::string Describe() const;
};

// Asks the local network for rooms and gathers their answers.
class TRoomFinder {
public:
    // Queries go to `port` on every IPv4 network this machine is on, and on this machine itself.
    static std::unique_ptr<TRoomFinder> Open(std::uint16_t port, std::string& error);
    ~TRoomFinder();
    TRoomFinder(const TRoomFinder&) = delete;
    TRoomFinder& operator=(const TRoomFinder&) = delete;
    // Sends the query once more (answers and queries may be lost: ask again every second or so).
    void Ask();
    // Reads answers, waiting up to waitMs for the first; nowMs stamps them.
    void Poll(std::uint32_t waitMs, std::uint64_t nowMs);
    // The rooms heard from since `sinceMs`, in the order first heard.
    std::vector<TRoomFound> Rooms(std::uint64_t sinceMs = 0) const;
    // The addresses the query went to last time, for a message when nothing answers.
    const std::vector<std::string>& AskedAt() const { return asked_; }

private:
    TRoomFinder() = default;
    int socket_ = -1;
    std::uint16_t port_ = 0;
    std::vector<TRoomFound> rooms_;
    std::vector<std::string> asked_;
    static constexpr std::size_t MaxRooms = 64;
};
