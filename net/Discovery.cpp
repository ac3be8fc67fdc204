// SPDX-License-Identifier: GPL-3.0-or-later
// Rooms on the local network. Layout (big-endian):
//   query:  "SZBQ", protocol (2 bytes), zeros up to RoomQueryBytes
//   answer: "SZBA", protocol (2), free seats (1), in play (1), name length (1), the name (UTF-8)
// A room answers from its own port: the answer's sender is where it is joined.
#include "Discovery.h"

#include <enet/enet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "i18n/Text.h"
#include "Protocol.h"

namespace {
constexpr char QueryMagic[4] = {'S', 'Z', 'B', 'Q'};
constexpr char AnswerMagic[4] = {'S', 'Z', 'B', 'A'};
// Each message starts with its four-byte magic, so a query and an answer can never be taken for
// each other.
constexpr std::size_t AnswerHead = 4 + 2 + 1 + 1 + 1;
// The answer head is 9 bytes (magic, protocol, free seats, in play, name length), so with a
// 48-byte name an answer is at most 57 bytes, within the 64 of a query.
static_assert(AnswerHead + Net::MaxRoomNameBytes <= Net::RoomQueryBytes, "an answer never outgrows its query");
// Bits 1..3 stand for seats 2..4 (bit s-1 for seat s); bit 0, the host's own seat, is never
// offered.
constexpr std::uint8_t SeatsBeyondHost = 0b1110;

// The length of the UTF-8 character that starts at text[i] if it is whole, printable and shortest
// encoded; 0 otherwise.
std::size_t PrintableCharAt(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // An ASCII byte is printable from space up to, but not including, DEL.
    if (lead < 0x80) return lead >= 0x20 && lead != 0x7f ? 1 : 0;
    std::size_t length = 0;
    std::uint32_t code = 0;
    // Lead bytes 0xc0 and 0xc1 can only begin overlong forms, and those above 0xf4 only codes past
    // 0x10ffff, so all of them fall to the return of 0.
    if (lead >= 0xc2 && lead <= 0xdf) length = 2, code = lead & 0x1f;
    else if (lead >= 0xe0 && lead <= 0xef) length = 3, code = lead & 0x0f;
    else if (lead >= 0xf0 && lead <= 0xf4) length = 4, code = lead & 0x07;
    else return 0;
    // A character cut short by the end of the text counts as broken, so nothing is read past the
    // end.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        // Each continuation byte must be 10xxxxxx and adds six bits: 0xc3 0xa9 gives 0x03, then
        // (0x03 << 6) | 0x29 = 0xe9.
        if ((byte(i + k) & 0xc0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3f);
    }
    const std::uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    // This rejects overlong forms (0xe0 0x80 0x80 decodes to 0, below the 0x800 a three-byte form
    // needs), codes past the Unicode range, and surrogates.
    if (code < least[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    // Only two-byte codes 0x80..0x9f still reach this test.
    if (code < 0xa0) return 0;   // the C1 controls
    return length;
}

std::string AddressText(const ENetAddress& address) {
    char text[32] = {};
    // A "?" keeps a message readable when the address cannot be written as text.
    if (enet_address_get_host_ip(&address, text, sizeof text) != 0) return "?";
    return text;
}
}  // namespace

std::vector<std::uint8_t> EncodeRoomQuery() {
    std::vector<std::uint8_t> bytes(Net::RoomQueryBytes, 0);
    std::memcpy(bytes.data(), QueryMagic, 4);
    // The protocol version goes in big-endian: the high byte first.
    bytes[4] = static_cast<std::uint8_t>(Net::ProtocolVersion >> 8);
    bytes[5] = static_cast<std::uint8_t>(Net::ProtocolVersion & 0xff);
    return bytes;
}

bool IsRoomQuery(const std::uint8_t* data, std::size_t size) {
    // Any protocol version is answered (the answer tells its own); a short query never is.
    return size == Net::RoomQueryBytes && std::memcmp(data, QueryMagic, 4) == 0;
}

std::vector<std::uint8_t> EncodeRoomAnswer(const TRoomAnswer& answer) {
    const std::string name = RoomName(answer.name);
    // The name has already been made to fit, so its length fits the one length byte and the answer
    // stays within a query's size.
    std::vector<std::uint8_t> bytes(AnswerHead + name.size());
    std::memcpy(bytes.data(), AnswerMagic, 4);
    bytes[4] = static_cast<std::uint8_t>(answer.protocol >> 8);
    bytes[5] = static_cast<std::uint8_t>(answer.protocol & 0xff);
    // A host-seat bit or any bit above seat 4 is cleared, so the answer always passes the
    // decoder's check.
    bytes[6] = answer.free & SeatsBeyondHost;
    bytes[7] = answer.inPlay ? 1 : 0;
    bytes[8] = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), bytes.begin() + AnswerHead);
    return bytes;
}

bool DecodeRoomAnswer(const std::uint8_t* data, std::size_t size, TRoomAnswer& answer) {
    if (size < AnswerHead || size > AnswerHead + Net::MaxRoomNameBytes) return false;
    if (std::memcmp(data, AnswerMagic, 4) != 0) return false;
    // This rejects a bit outside seats 2..4, an in-play byte other than 0 or 1, and a length byte
    // that disagrees with the datagram's size.
    if ((data[6] & ~SeatsBeyondHost) != 0 || data[7] > 1 || data[8] != size - AnswerHead) return false;
    const std::string name(reinterpret_cast<const char*>(data + AnswerHead), size - AnswerHead);
    // RoomName gives its input back unchanged only when every byte belongs to a whole printable
    // character and the name fits, so one stray byte rejects the whole answer.
    if (RoomName(name) != name) return false;
    // A different protocol version is still decoded: Describe tells a person about it.
    answer.protocol = static_cast<std::uint16_t>(data[4] << 8 | data[5]);
    answer.free = data[6];
    answer.inPlay = data[7] == 1;
    answer.name = name;
    return true;
}

std::string RoomName(const std::string& text) {
    std::string name;
    // A bad byte is skipped on its own, so a good character after it is still kept.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = PrintableCharAt(text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        // Stops at the first character that would pass the limit, so the name is cut only between
        // whole characters.
        if (name.size() + length > Net::MaxRoomNameBytes) break;
        name.append(text, i, length);
        i += length;
    }
    return name;
}

std::string ThisMachineName() {
    char text[HOST_NAME_MAX + 1] = {};
    // The array's last byte is never written, so the text stays terminated even if a long host
    // name is cut.
    if (gethostname(text, sizeof text - 1) != 0) return {};
    return RoomName(text);
}

std::string TRoomFound::Describe() const {
    std::string seats;
    int count = 0;
    // Free seats 0b1010, for example, give "2, 4" with a count of 2.
    for (int s = 2; s <= Net::Seats; ++s)
        if (answer.free & (1u << (s - 1))) seats += (count++ ? ", " : "") + std::to_string(s);
    std::string state;
    // The version comes first: a room of another version is described only by that, whatever its
    // seats.
    if (answer.protocol != Net::ProtocolVersion) state = Text("TRoomFound", "別の版のゲーム");
    else if (answer.inPlay && count) state = Text("TRoomFound", "対戦中。席 %1 は、そこで遊んでいたマシンに空いています").Arg(seats);
    else if (answer.inPlay) state = Text("TRoomFound", "対戦中");
    else if (count == 0) state = Text("TRoomFound", "満席");
    else if (count == 1) state = Text("TRoomFound", "空席 1（%1）").Arg(seats);
    else state = Text("TRoomFound", "空席 %1（%2）").Arg(count).Arg(seats);
    // A room with an empty name is shown under a general word for a room.
    const std::string name = answer.name.empty() ? Text("TRoomFound", "部屋").Str() : answer.name;
    return Text("TRoomFound", "%1（%2）: %3").Arg(name).Arg(Where()).Arg(state);
}

std::unique_ptr<TRoomFinder> TRoomFinder::Open(std::uint16_t port, std::string& error) {
    // ENet is started once per process, on the first Open; a failure is remembered, and every
    // later Open fails too.
    static const bool started = [] {
        if (enet_initialize() != 0) return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    if (!started) {
        error = Text("TNetEndpoint", "ネットワークのライブラリを始められません");
        return nullptr;
    }
    const ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (socket == ENET_SOCKET_NULL) {
        error = Text("TNetEndpoint", "ネットワークのソケットを開けません");
        return nullptr;
    }
    // The finder owns the socket before binding, so its destructor closes the socket on the failed
    // return below.
    std::unique_ptr<TRoomFinder> finder(new TRoomFinder());
    finder->socket_ = socket;
    finder->port_ = port;
    // Any local address and port 0, so the system picks the port that answers come back to.
    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    any.port = 0;
    // Non-blocking, so Poll waits only in enet_socket_wait; the broadcast option is needed before
    // sending to broadcast addresses.
    if (enet_socket_bind(socket, &any) != 0 || enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1) != 0 ||
        enet_socket_set_option(socket, ENET_SOCKOPT_BROADCAST, 1) != 0) {
        error = Text("TNetEndpoint", "ブロードキャストのためのネットワークのソケットを開けません");
        return nullptr;
    }
    return finder;
}

TRoomFinder::~TRoomFinder() {
    if (socket_ != -1) enet_socket_destroy(socket_);
}

void TRoomFinder::Ask() {
    // Every IPv4 network's broadcast address (a machine without a default route has no other way out),
    // the limited broadcast, and this machine.
    std::vector<std::uint32_t> targets;   // in network order
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) == 0) {
        for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
            // Only IPv4 interfaces that are up are used.
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
            if ((i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr)
                targets.push_back(reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr);
        }
        freeifaddrs(interfaces);
    }
    targets.push_back(htonl(INADDR_BROADCAST));
    targets.push_back(htonl(INADDR_LOOPBACK));
    // Sorting and removing duplicates sends one query to an address that several interfaces share.
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    const std::vector<std::uint8_t> query = EncodeRoomQuery();
    // asked_ lists only the sends that went out.
    asked_.clear();
    for (std::uint32_t host : targets) {
        ENetAddress to{};
        to.host = host;
        to.port = port_;
        ENetBuffer buffer{};
        buffer.data = const_cast<std::uint8_t*>(query.data());
        buffer.dataLength = query.size();
        // A network that cannot be reached now (no route for the limited broadcast) is passed over.
        if (enet_socket_send(socket_, &to, &buffer, 1) > 0) asked_.push_back(AddressText(to) + ":" + std::to_string(port_));
    }
}

void TRoomFinder::Poll(std::uint32_t waitMs, std::uint64_t nowMs) {
    // Only the first read may wait; after it, the loop reads what is already queued and ends when
    // a receive returns nothing.
    for (bool first = true;; first = false) {
        if (first && waitMs > 0) {
            enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
            if (enet_socket_wait(socket_, &condition, waitMs) != 0 || !(condition & ENET_SOCKET_WAIT_RECEIVE)) return;
        }
        // One byte over a query's size: any longer datagram arrives cut to a length the decoder
        // rejects.
        std::uint8_t data[Net::RoomQueryBytes + 1];
        ENetBuffer buffer{};
        buffer.data = data;
        buffer.dataLength = sizeof data;
        ENetAddress from{};
        const int size = enet_socket_receive(socket_, &from, &buffer, 1);
        if (size <= 0) return;
        TRoomAnswer answer;
        // A datagram that is not a well-formed answer is skipped, and reading goes on.
        if (!DecodeRoomAnswer(data, static_cast<std::size_t>(size), answer)) continue;
        const std::string address = AddressText(from);
        // A room is known by its address together with the port it answered from.
        auto known = std::find_if(rooms_.begin(), rooms_.end(),
                                  [&](const TRoomFound& r) { return r.address == address && r.port == from.port; });
        if (known == rooms_.end()) {
            // Rooms long silent make way for new ones.
            if (rooms_.size() >= MaxRooms)
                std::erase_if(rooms_, [&](const TRoomFound& r) { return r.heardMs + 10000 < nowMs; });
            if (rooms_.size() >= MaxRooms) continue;
            // New rooms are added at the end, which keeps the order in which they were first
            // heard.
            rooms_.push_back({address, from.port, {}, 0});
            known = rooms_.end() - 1;
        }
        known->answer = answer;
        known->heardMs = nowMs;
    }
}

std::vector<TRoomFound> TRoomFinder::Rooms(std::uint64_t sinceMs) const {
    // A room on this machine answers both on the loopback and on its network's address: the second is
    // the one other machines know it by.
    auto loopback = [](const TRoomFound& r) { return r.address.rfind("127.", 0) == 0; };
    std::vector<TRoomFound> rooms;
    for (const TRoomFound& r : rooms_) {
        if (r.heardMs < sinceMs) continue;
        // A loopback entry is hidden only when a non-loopback entry heard in the same window has
        // the same port and an identical answer.
        if (loopback(r) && std::any_of(rooms_.begin(), rooms_.end(), [&](const TRoomFound& other) {
                return !loopback(other) && other.heardMs >= sinceMs && other.port == r.port && other.answer == r.answer;
            }))
            continue;
        rooms.push_back(r);
    }
    return rooms;
}
