// SPDX-License-Identifier: GPL-3.0-or-later
// ENet under the lockstep: one reliable ordered channel for every message, and beside it an unreliable
// one for copies of recent inputs on a lossy link; every packet decoded strictly before use.
#include "Transport.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>

#include "i18n/Text.h"

namespace {
bool InitEnet() {
    static const bool ok = [] {
        if (enet_initialize() != 0) return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    return ok;
}

// A secret no other machine can guess: from the system's entropy, never from the game's generator.
TSeatKey NewSeatKey() {
    std::random_device entropy;
    TSeatKey key{};
    while (key == TSeatKey{})
        for (std::size_t i = 0; i < key.size(); i += 4) {
            const std::uint32_t word = entropy();
            for (std::size_t b = 0; b < 4; ++b) key[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
        }
    return key;
}

int SeatOf(const ENetPeer* peer) { return static_cast<int>(reinterpret_cast<std::intptr_t>(peer->data)); }

// A machine without a seat, named by its address as a person would look it up: "the machine at 192.0.2.7:50123".
std::string MachineAt(const ENetPeer* peer) {
    char text[32] = {};
    if (enet_address_get_host_ip(&peer->address, text, sizeof text) != 0) std::snprintf(text, sizeof text, "?");
    return Text("TNetEndpoint", "%1 のマシン").Arg(std::string(text) + ":" + std::to_string(peer->address.port));
}

// What ENet may hold for the protocol: no packet longer than a message, and no more waiting for
// delivery than a few seconds of a room's messages (ENet's own defaults are 32 MiB each, reassembled
// before any message is read, also from a machine that never said hello).
constexpr std::size_t MaxWaitingBytes = 256 * Net::MaxMessageBytes;
void LimitBuffers(ENetHost* host) {
    host->maximumPacketSize = Net::MaxMessageBytes;
    host->maximumWaitingData = MaxWaitingBytes;
}

constexpr std::size_t Channels = 2;   // 0: every message, reliable and in order; 1: copies of inputs
constexpr std::uint8_t CopyChannel = 1;

// ENet thins out unreliable packets when the round trip grows; the copies are there for exactly the
// links where it does.
void KeepEveryCopy(ENetPeer* peer) {
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
}
// The rooms this process hosts, by their ENet host, for the answer to a query (ENet's hook is told
// only the host).
std::mutex roomsLock;
std::map<const ENetHost*, const TNetEndpoint*> rooms;

// Called for every datagram that reaches a room's port, before ENet reads it: a query for rooms is
// answered here and goes no further; everything else is ENet's.
int ENET_CALLBACK AnswerRoomQuery(ENetHost* host, ENetEvent*) {
    if (!IsRoomQuery(host->receivedData, host->receivedDataLength)) return 0;
    std::vector<std::uint8_t> answer;
    {
        const std::lock_guard<std::mutex> lock(roomsLock);
        const auto room = rooms.find(host);
        if (room == rooms.end()) return 1;
        answer = EncodeRoomAnswer(room->second->RoomAnswer());
    }
    if (answer.size() > host->receivedDataLength) return 1;
    ENetBuffer buffer{};
    buffer.data = answer.data();
    buffer.dataLength = answer.size();
    enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
    return 1;
}
}  // namespace

bool ParseAddress(const std::string& text, std::string& host, std::uint16_t& port, std::string& error) {
    host = text;
    port = Net::DefaultPort;
    const std::size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        host = text.substr(0, colon);
        const std::string digits = text.substr(colon + 1);
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(digits) < 1 || std::stoul(digits) > 65535) {
            error = Text("TNetEndpoint", "「%1」のポートは 1 から 65535 までの数ではありません").Arg(text);
            return false;
        }
        port = static_cast<std::uint16_t>(std::stoul(digits));
    }
    if (host.empty()) {
        error = Text("TNetEndpoint", "「%1」にホストがありません").Arg(text);
        return false;
    }
    return true;
}

TNetEndpoint::~TNetEndpoint() {
    if (!enet_) return;
    if (host_) {
        const std::lock_guard<std::mutex> lock(roomsLock);
        rooms.erase(enet_);
        enet_->intercept = nullptr;
    }
    // A joiner without a seat (refused, or never answered) has nothing to say: it closes its
    // connection at once, so that the host frees the slot now rather than when it gives up on it.
    if (!host_ && seat_ == 0 && server_) enet_peer_disconnect_now(server_, 0);
    // A last word to the others, sent before the connections close.
    for (std::size_t i = 0; i < enet_->peerCount; ++i) {
        ENetPeer* peer = &enet_->peers[i];
        if (peer->state != ENET_PEER_STATE_CONNECTED) continue;
        Send(peer, TBye{host_ ? TByeReason::Closing : TByeReason::Leaving});
        enet_peer_disconnect_later(peer, 0);
    }
    enet_host_flush(enet_);
    // The connections close once all that was sent on them has arrived (a lost packet goes again):
    // the last ticks' inputs, an exit and the bye reach every machine on a lossy link too. Not for
    // longer than a moment: a machine that does not answer is not waited for.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(closeWithinMs_);
    auto open = [this] {
        for (std::size_t i = 0; i < enet_->peerCount; ++i)
            if (enet_->peers[i].state != ENET_PEER_STATE_DISCONNECTED && enet_->peers[i].state != ENET_PEER_STATE_ZOMBIE) return true;
        return false;
    };
    ENetEvent event;
    while (open() && std::chrono::steady_clock::now() < until)
        if (enet_host_service(enet_, &event, 5) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    enet_host_destroy(enet_);
}

std::unique_ptr<TNetEndpoint> TNetEndpoint::Host(const std::string& bindHost, std::uint16_t port, std::uint16_t roomCode,
                                                 const std::string& programVersion, std::string& error) {
    if (!InitEnet()) {
        error = Text("TNetEndpoint", "ネットワークのライブラリを始められません");
        return nullptr;
    }
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (!bindHost.empty() && enet_address_set_host_ip(&address, bindHost.c_str()) != 0) {
        error = Text("TNetEndpoint", "「%1」はこのマシンのアドレスではありません").Arg(bindHost);
        return nullptr;
    }
    std::unique_ptr<TNetEndpoint> e(new TNetEndpoint());
    // Three joiners, and room to refuse more by name while their connections close.
    e->enet_ = enet_host_create(&address, PeerSlots, Channels, 0, 0);
    if (!e->enet_) {
        error = Text("TNetEndpoint", "ポート %1 で待ち受けられません（そこでほかの部屋が開いていませんか？）").Arg(unsigned{port});
        return nullptr;
    }
    LimitBuffers(e->enet_);
    e->host_ = true;
    e->seat_ = 1;
    e->roomCode_ = roomCode;
    e->version_ = programVersion;
    e->roomName_ = ThisMachineName();
    {
        const std::lock_guard<std::mutex> lock(roomsLock);
        rooms[e->enet_] = e.get();
    }
    e->enet_->intercept = AnswerRoomQuery;
    return e;
}

void TNetEndpoint::SetRoomName(const std::string& name) { roomName_ = RoomName(name); }

TRoomAnswer TNetEndpoint::RoomAnswer() const {
    TRoomAnswer answer;
    answer.protocol = Net::ProtocolVersion;
    answer.name = roomName_;
    answer.inPlay = lockstep_ != nullptr;
    for (int s = 2; s <= Net::Seats; ++s) {
        const bool open = lockstep_ ? lockstep_->Rejoinable(s) : !(mask_ & (1u << (s - 1)));
        if (open) answer.free = static_cast<std::uint8_t>(answer.free | (1u << (s - 1)));
    }
    return answer;
}

std::unique_ptr<TNetEndpoint> TNetEndpoint::Join(const std::string& host, std::uint16_t port, std::uint16_t roomCode,
                                                 const std::string& programVersion, std::string& error) {
    if (!InitEnet()) {
        error = Text("TNetEndpoint", "ネットワークのライブラリを始められません");
        return nullptr;
    }
    ENetAddress address{};
    if (enet_address_set_host(&address, host.c_str()) != 0) {
        error = Text("TNetEndpoint", "ホスト「%1」が見つかりません").Arg(host);
        return nullptr;
    }
    address.port = port;
    std::unique_ptr<TNetEndpoint> e(new TNetEndpoint());
    e->enet_ = enet_host_create(nullptr, 1, Channels, 0, 0);
    if (!e->enet_) {
        error = Text("TNetEndpoint", "ネットワークの接続を開けません");
        return nullptr;
    }
    LimitBuffers(e->enet_);
    e->server_ = enet_host_connect(e->enet_, &address, Channels, 0);
    if (!e->server_) {
        error = Text("TNetEndpoint", "%1 に接続できません").Arg(host + ":" + std::to_string(port));
        return nullptr;
    }
    // A host that does not answer is given up after a few seconds.
    enet_peer_timeout(e->server_, 32, 3000, 5000);
    e->roomCode_ = roomCode;
    e->version_ = programVersion;
    return e;
}

std::string TNetEndpoint::Room() const {
    if (!server_) return {};
    char text[32] = {};
    if (enet_address_get_host_ip(&server_->address, text, sizeof text) != 0) return {};
    return std::string(text) + ":" + std::to_string(server_->address.port) + " " + std::to_string(roomCode_);
}

std::uint16_t TNetEndpoint::Port() const {
    ENetAddress address{};
    if (enet_socket_get_address(enet_->socket, &address) != 0) return 0;
    return address.port;
}

void TNetEndpoint::WatchLoss() {
    // ENet's own loss figure follows 10 s intervals, too slow to act on; every second the reliable
    // packets it had to send again are counted against those it sent. A fast link sees one sent
    // again now and then (an acknowledgement a little late), far below a lossy link's share. A link
    // found lossy stays so for a while: loss comes and goes in bursts. Until three busy seconds in a
    // row have passed without a packet sent again, a link counts as lossy: the first seconds of play
    // would otherwise wait on the reliable channel's resends while the loss is still being counted
    // (and the first resends come late, before ENet has measured the round trip).
    constexpr std::uint32_t EveryMs = 1000, HoldMs = 30000, LossyCount = 2, BusySecond = 20, CleanSeconds = 3;
    constexpr double LossyShare = 0.05;
    const std::uint32_t now = enet_->serviceTime;
    for (std::size_t i = 0; i < enet_->peerCount && i < loss_.size(); ++i) {
        const ENetPeer* peer = &enet_->peers[i];
        TLossWatch& w = loss_[i];
        if (peer->state != ENET_PEER_STATE_CONNECTED) {
            w = {};
            continue;
        }
        if (w.since == 0) w.since = now;
        if (now - w.since < EveryMs) continue;
        // ENet starts its counts again every interval.
        // ENet counts the copies among the packets it sent; the share is of reliable ones.
        const std::uint32_t all = peer->packetsSent >= w.sent ? peer->packetsSent - w.sent : peer->packetsSent;
        const std::uint32_t sent = all > w.copies ? all - w.copies : 0;
        const std::uint32_t lost = peer->packetsLost >= w.lost ? peer->packetsLost - w.lost : peer->packetsLost;
        if (lost >= LossyCount && static_cast<double>(lost) > LossyShare * sent) {
            w.lossy = true;
            w.lossyUntil = now + HoldMs;
        }
        if (lost != 0) w.clean = 0;
        else if (sent >= BusySecond && ++w.clean >= CleanSeconds) w.proven = true;
        w.sent = peer->packetsSent;
        w.copies = 0;
        w.lost = peer->packetsLost;
        w.since = now;
    }
}

bool TNetEndpoint::Lossy(const ENetPeer* peer) const {
    // ENet sends a packet again once its acknowledgement is later than the round trip and four times
    // its variation. On a link where that is within a tick, the resend is there as soon as a copy in
    // the next datagram would be: copies would only add bytes (and a fast link's rare late
    // acknowledgement, a busy machine's, would count as loss).
    if (peer->roundTripTime + 4 * peer->roundTripTimeVariance <= Net::TickMs) return false;
    const auto i = static_cast<std::size_t>(peer - enet_->peers);
    return i < loss_.size() &&
           (!loss_[i].proven || (loss_[i].lossy && static_cast<std::int32_t>(loss_[i].lossyUntil - enet_->serviceTime) > 0));
}

TNetEndpoint::TTraffic TNetEndpoint::Traffic() const {
    // ENet counts its own headers; each datagram carries 28 bytes of UDP and IPv4 besides.
    constexpr std::uint64_t UdpIp = 28;
    TTraffic t;
    t.sentDatagrams = enet_->totalSentPackets;
    t.receivedDatagrams = enet_->totalReceivedPackets;
    t.sentBytes = enet_->totalSentData + UdpIp * t.sentDatagrams;
    t.receivedBytes = enet_->totalReceivedData + UdpIp * t.receivedDatagrams;
    t.sentCopies = sentCopies_;
    t.sentAsked = sentAsked_;
    return t;
}

int TNetEndpoint::Socket() const { return static_cast<int>(enet_->socket); }

std::vector<std::string> TNetEndpoint::TakeNotes() {
    if (lockstep_)
        for (std::string& note : lockstep_->TakeNotes()) notes_.push_back(std::move(note));
    std::vector<std::string> taken;
    taken.swap(notes_);
    return taken;
}

void TNetEndpoint::Send(ENetPeer* peer, const TMessage& message, bool copy, bool asked) {
    // Copies go only where datagrams are lost; a want, and what it asked for, go on any link.
    if (copy && ((!asked && !Lossy(peer)) || peer->channelCount <= CopyChannel)) return;
    const std::vector<std::uint8_t> bytes = EncodeMessage(message);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), copy ? ENET_PACKET_FLAG_UNSEQUENCED : ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer, copy ? CopyChannel : 0, packet) != 0) enet_packet_destroy(packet);
    else if (copy) {
        // Every unreliable packet is left out of the reliable ones whose resends tell a lossy link.
        ++loss_[static_cast<std::size_t>(peer - enet_->peers)].copies;
        ++(asked ? sentAsked_ : sentCopies_);
    }
}

std::uint32_t TNetEndpoint::RoundTripMs(int seat) const {
    // ENet takes its first sample as it stands (the connection's own handshake gives one), then
    // smooths; never 0 once connected.
    const ENetPeer* peer = seat == seat_ ? nullptr : PeerOf(seat);
    return peer && peer->state == ENET_PEER_STATE_CONNECTED ? std::max<std::uint32_t>(peer->roundTripTime, 1) : 0;
}

ENetPeer* TNetEndpoint::PeerOf(int seat) const {
    if (!host_) return seat == 1 ? server_ : nullptr;
    for (std::size_t i = 0; i < enet_->peerCount; ++i) {
        ENetPeer* peer = &enet_->peers[i];
        if (peer->state == ENET_PEER_STATE_CONNECTED && SeatOf(peer) == seat) return peer;
    }
    return nullptr;
}

void TNetEndpoint::Begin(std::uint64_t nowMs) {
    if (!host_ || lockstep_) return;
    lockstep_ = std::make_unique<TLockstep>(1, mask_, nowMs);
    for (int s = 2; s <= Net::Seats; ++s)
        if (ENetPeer* peer = PeerOf(s)) Send(peer, TRoster{0, mask_});
    enet_host_flush(enet_);
}

void TNetEndpoint::Flush() {
    if (!lockstep_) return;
    for (const TOutgoing& out : lockstep_->TakeOutbox()) {
        if (!host_) {
            if (server_) Send(server_, out.message, out.copy, out.asked);
            continue;
        }
        for (int s = 2; s <= Net::Seats; ++s) {
            if ((out.toSeat != 0 && s != out.toSeat) || s == out.exceptSeat) continue;
            if (ENetPeer* peer = PeerOf(s)) Send(peer, out.message, out.copy, out.asked);
        }
    }
    // A machine the lockstep dropped has been told by the seat table; its connection ends.
    if (host_)
        for (int s = 2; s <= Net::Seats; ++s)
            if (!(lockstep_->Mask() & (1u << (s - 1))))
                if (ENetPeer* peer = PeerOf(s)) {
                    enet_peer_disconnect_later(peer, 0);
                    peer->data = nullptr;
                }
    enet_host_flush(enet_);
}

std::map<std::uint32_t, std::vector<TAction>> TNetEndpoint::TakeHistory() {
    std::map<std::uint32_t, std::vector<TAction>> taken;
    taken.swap(history_);
    return taken;
}

void TNetEndpoint::HostHello(ENetPeer* peer, const THello& hello, std::uint64_t nowMs) {
    TRefusal reason{};
    bool refused = true;
    int seat = 0;
    // The seat whose key the machine presents: its own, if it had one in this room.
    int own = 0;
    for (int s = 2; s <= Net::Seats; ++s)
        if (hello.seatKey != TSeatKey{} && hello.seatKey == seatKeys_[static_cast<std::size_t>(s)]) own = s;
    // Before the games begin, its own seat if free, else the next free one; once they have, only its
    // own seat, once its old connection was dropped.
    if (lockstep_) {
        if (own != 0 && lockstep_->Rejoinable(own)) seat = own;
    } else if (own != 0 && !(mask_ & (1u << (own - 1)))) {
        seat = own;
    } else {
        for (int s = 2; s <= Net::Seats && seat == 0; ++s)
            if (!(mask_ & (1u << (s - 1)))) seat = s;
    }
    if (guesses_.size() >= MaxGuessers)
        std::erase_if(guesses_, [&](const auto& g) { return g.second.blockedUntil <= nowMs; });
    TGuesses& guesses = guesses_[peer->address.host];
    const bool waiting = nowMs < guesses.blockedUntil;
    const bool wrongCode = hello.roomCode != roomCode_;
    if (hello.protocol != Net::ProtocolVersion) reason = TRefusal::ProtocolVersion;
    else if (hello.programVersion != version_) reason = TRefusal::ProgramVersion;
    // A wrong code, an attempt while this address waits, and a right code with no seat to give all
    // hear the same: the answer never tells a right code from a wrong one.
    else if (waiting || wrongCode || seat == 0) reason = TRefusal::RoomCode;
    else refused = false;
    if (!waiting && wrongCode && hello.protocol == Net::ProtocolVersion) guesses.blockedUntil = nowMs + WaitAfterWrong(++guesses.wrong);
    if (refused) {
        notes_.push_back(Text("TNetEndpoint", "%1を断りました: %2").Arg(MachineAt(peer)).Arg(RefusalText(reason)));
        Send(peer, TRefuse{reason, Net::ProtocolVersion});
        enet_peer_disconnect_later(peer, 0);
        return;
    }
    guesses_.erase(peer->address.host);
    peer->data = reinterpret_cast<void*>(static_cast<std::intptr_t>(seat));
    mask_ = static_cast<std::uint8_t>(mask_ | (1u << (seat - 1)));
    saidBye_ = static_cast<std::uint8_t>(saidBye_ & ~(1u << (seat - 1)));
    // A machine back in its own seat keeps its key; a seat given to another machine gets a fresh one,
    // and the key of the machine that had it takes nothing back any more.
    TSeatKey& key = seatKeys_[static_cast<std::size_t>(seat)];
    if (seat != own) key = NewSeatKey();
    Send(peer, TWelcome{Net::ProtocolVersion, static_cast<std::uint8_t>(seat), key});
    if (lockstep_) {
        // Back in the games: the history follows the welcome, then the tick it plays from.
        lockstep_->Rejoin(seat, nowMs);
        Flush();
        return;
    }
    notes_.push_back(Text("TNetEndpoint", "席 %1 が入りました").Arg(seat));
}

std::uint64_t TNetEndpoint::WaitAfterWrong(std::uint32_t wrong) {
    if (wrong < FreeGuesses) return 0;
    return std::min<std::uint64_t>(MaxWaitMs, 1000ull << std::min<std::uint32_t>(wrong - FreeGuesses, 16));
}

std::size_t TNetEndpoint::Knocking() const {
    std::size_t knocking = 0;
    for (std::size_t i = 0; i < enet_->peerCount; ++i)
        knocking += enet_->peers[i].state != ENET_PEER_STATE_DISCONNECTED && SeatOf(&enet_->peers[i]) == 0;
    return knocking;
}

void TNetEndpoint::MakeRoomForKnock(const ENetPeer* knock) {
    // Connections that are only closing have had their answer (ENet closes a connection once all it
    // was sent has been acknowledged); they give way to a new knock, oldest first. A machine that
    // knocks again after a refusal is so never turned away by its own earlier knocks.
    std::vector<std::size_t> closing;
    for (std::size_t i = 0; i < enet_->peerCount && i < knockingSince_.size(); ++i) {
        const ENetPeer* peer = &enet_->peers[i];
        if (peer != knock && SeatOf(peer) == 0 &&
            (peer->state == ENET_PEER_STATE_DISCONNECTING || peer->state == ENET_PEER_STATE_ZOMBIE ||
             peer->state == ENET_PEER_STATE_ACKNOWLEDGING_DISCONNECT))
            closing.push_back(i);
    }
    std::sort(closing.begin(), closing.end(), [&](std::size_t a, std::size_t b) { return knockingSince_[a] < knockingSince_[b]; });
    for (std::size_t i : closing) {
        if (Knocking() <= MaxKnocking) return;
        enet_peer_reset(&enet_->peers[i]);
        knockingSince_[i] = 0;
    }
}

void TNetEndpoint::DropSilentKnockers() {
    const std::uint32_t now = enet_->serviceTime | 1u;
    std::vector<std::size_t> knocking;
    for (std::size_t i = 0; i < enet_->peerCount && i < knockingSince_.size(); ++i) {
        ENetPeer* peer = &enet_->peers[i];
        if (peer->state == ENET_PEER_STATE_DISCONNECTED || SeatOf(peer) != 0) {
            knockingSince_[i] = 0;
            continue;
        }
        // Half-open connections too (a forged knock is never completed), and refused ones whose
        // machine has gone without a word: they hold a slot all the same.
        if (knockingSince_[i] == 0) {
            knockingSince_[i] = now;
        } else if (now - knockingSince_[i] > HelloWithinMs) {
            if (peer->state == ENET_PEER_STATE_CONNECTED) {
                notes_.push_back(Text("TNetEndpoint", "%1を外しました: %2 秒以内に挨拶がありません").Arg(MachineAt(peer)).Arg(unsigned{HelloWithinMs / 1000}));
                enet_peer_disconnect_now(peer, 0);
            } else {
                enet_peer_reset(peer);
            }
            knockingSince_[i] = 0;
            continue;
        }
        knocking.push_back(i);
    }
    // Never more than a few slots without a seat: the oldest connections that are still not up after a
    // second (or are closing) go first, so that the seated machines and a returning one find a slot.
    if (knocking.size() <= MaxKnocking) return;
    std::sort(knocking.begin(), knocking.end(), [&](std::size_t a, std::size_t b) { return knockingSince_[a] < knockingSince_[b]; });
    std::size_t over = knocking.size() - MaxKnocking;
    for (std::size_t i : knocking) {
        if (over == 0) break;
        ENetPeer* peer = &enet_->peers[i];
        // A knock is answered within a round trip or two: a newer one may still complete.
        if (peer->state == ENET_PEER_STATE_CONNECTED || now - knockingSince_[i] < HandshakeWithinMs) continue;
        enet_peer_reset(peer);
        knockingSince_[i] = 0;
        --over;
    }
}

void TNetEndpoint::Received(ENetPeer* peer, std::uint8_t channel, const std::uint8_t* data, std::size_t size, std::uint64_t nowMs) {
    const TDecoded read = DecodeMessage(data, size);
    const int from = host_ ? SeatOf(peer) : 1;
    const bool copies = read.ok && std::holds_alternative<TCopies>(read.message);
    const bool want = read.ok && std::holds_alternative<TWant>(read.message);
    if ((copies || want) && channel == CopyChannel) {
        // Copies and wants count only in play, from a machine let in.
        if (!lockstep_ || from == 0 || (!host_ && seat_ == 0)) return;
        if (want) lockstep_->Receive(from, read.message, nowMs);
        else
            for (const TInputs& inputs : std::get<TCopies>(read.message).inputs) lockstep_->ReceiveCopy(from, inputs, nowMs);
        return;
    }
    if (!read.ok || channel == CopyChannel || copies || want) {
        // A malformed message drops its sender; nothing of it is used. Copies and wants go on their
        // own channel and nothing else does.
        // What was wrong is told in the wire's own terms: only a broken or foreign program sends it.
        const std::string what = !read.ok ? read.error
                                 : copies ? "copies on the reliable channel"
                                 : want   ? "a want on the reliable channel"
                                          : "a message other than copies among the copies";
        const std::string sender = !host_ ? Text("TNetEndpoint", "ホスト").Str()
                                   : from ? Text("TNetEndpoint", "席 %1").Arg(from).Str()
                                          : MachineAt(peer);
        notes_.push_back(Text("TNetEndpoint", "%1が壊れたメッセージを送りました（%2）").Arg(sender).Arg(what));
        if (lockstep_)
            lockstep_->Lost(from, host_ ? Text("TNetEndpoint", "壊れたメッセージ") : Text("TNetEndpoint", "ホストが壊れたメッセージを送りました"));
        if (host_ && !lockstep_ && from != 0) mask_ = static_cast<std::uint8_t>(mask_ & ~(1u << (from - 1)));
        if (!host_ && seat_ == 0) failure_ = Text("TNetEndpoint", "ホストが壊れたメッセージを送りました");
        enet_peer_disconnect(peer, 0);
        return;
    }
    if (host_ && from == 0) {
        // A machine not yet let in: its first word must be a hello.
        if (const auto* hello = std::get_if<THello>(&read.message)) return HostHello(peer, *hello, nowMs);
        notes_.push_back(Text("TNetEndpoint", "%1が挨拶の前に話しました").Arg(MachineAt(peer)));
        enet_peer_disconnect(peer, 0);
        return;
    }
    if (!host_ && seat_ == 0) {
        if (const auto* welcome = std::get_if<TWelcome>(&read.message)) {
            seat_ = welcome->seat;
            seatKey_ = welcome->seatKey;
        } else if (const auto* refuse = std::get_if<TRefuse>(&read.message)) {
            failure_ = Text("TNetEndpoint", "ホストに断られました: %1").Arg(RefusalText(refuse->reason));
        } else {
            failure_ = Text("TNetEndpoint", "ホストがホストとして答えませんでした");
        }
        return;
    }
    if (!host_ && !lockstep_) {
        if (const auto* roster = std::get_if<TRoster>(&read.message); roster && roster->tick == 0) {
            mask_ = roster->mask;
            lockstep_ = std::make_unique<TLockstep>(seat_, mask_, nowMs);
        } else if (const auto* history = std::get_if<THistory>(&read.message)) {
            // Bounded as the host bounds what it keeps; a host that sends more is not followed.
            historyActions_ += history->actions.size();
            if (historyActions_ > Net::MaxHistory) {
                failure_ = Text("TNetEndpoint", "ホストが、ゲームの持つより多くの履歴を送りました");
                enet_peer_disconnect(peer, 0);
                return;
            }
            auto& tick = history_[history->tick];
            tick.insert(tick.end(), history->actions.begin(), history->actions.end());
        } else if (const auto* caughtUp = std::get_if<TCaughtUp>(&read.message)) {
            if (caughtUp->tick > Net::MaxCatchUpTick) {
                failure_ = Text("TNetEndpoint", "ホストが、八時間を超える対戦に追いつくようこのマシンに求めました");
                enet_peer_disconnect(peer, 0);
                return;
            }
            mask_ = caughtUp->mask;
            lockstep_ = std::make_unique<TLockstep>(seat_, mask_, nowMs, caughtUp->tick);
            // The others' inputs for the first ticks came while the history was still coming.
            for (const TMessage& early : early_) lockstep_->Receive(1, early, nowMs);
            early_.clear();
        } else if (std::holds_alternative<TInputs>(read.message) || std::holds_alternative<TRelay>(read.message) ||
                   std::holds_alternative<THash>(read.message) || std::holds_alternative<TPace>(read.message)) {
            // Coming back: play begins a little ahead of the history, and some inputs run ahead of it.
            if (early_.size() >= MaxEarly) {
                failure_ = Text("TNetEndpoint", "このマシンが遊べるようになる前に、ホストが送りすぎました");
                enet_peer_disconnect(peer, 0);
                return;
            }
            early_.push_back(read.message);
        }
        return;
    }
    if (host_ && from != 0 && std::holds_alternative<TBye>(read.message)) saidBye_ = static_cast<std::uint8_t>(saidBye_ | (1u << (from - 1)));
    if (lockstep_) lockstep_->Receive(from, read.message, nowMs);
}

void TNetEndpoint::Poll(std::uint32_t waitMs, std::uint64_t nowMs) {
    ENetEvent event;
    while (enet_host_service(enet_, &event, waitMs) > 0) {
        waitMs = 0;
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                KeepEveryCopy(event.peer);
                if (!host_) {
                    Send(server_, THello{Net::ProtocolVersion, roomCode_, version_, seatKey_});
                } else {
                    event.peer->data = nullptr;
                    // A machine that vanishes frees its place within seconds, for its return or another.
                    enet_peer_timeout(event.peer, 32, 2000, 4000);
                    if (Knocking() > MaxKnocking) MakeRoomForKnock(event.peer);
                    if (Knocking() > MaxKnocking) {
                        notes_.push_back(Text("TNetEndpoint", "%1を断りました: 一度に訪ねてくるマシンが多すぎます").Arg(MachineAt(event.peer)));
                        Send(event.peer, TRefuse{TRefusal::RoomFull, Net::ProtocolVersion});
                        enet_peer_disconnect_later(event.peer, 0);
                    }
                }
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                Received(event.peer, event.channelID, event.packet->data, event.packet->dataLength, nowMs);
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT: {
                const int seat = host_ ? SeatOf(event.peer) : 1;
                if (!host_) {
                    server_ = nullptr;
                    if (failure_.empty() && !lockstep_) {
                        noAnswer_ = seat_ == 0;
                        failure_ = seat_ ? Text("TNetEndpoint", "ホストが部屋を閉じました") : Text("TNetEndpoint", "ホストから答えがありません");
                    }
                    if (lockstep_) lockstep_->Lost(1, Text("TNetEndpoint", "ホストとの接続が切れました"));
                } else if (seat != 0) {
                    if (lockstep_) lockstep_->Lost(seat, Text("TNetEndpoint", "接続が切れました"));
                    else mask_ = static_cast<std::uint8_t>(mask_ & ~(1u << (seat - 1)));
                    // Whether its machine left or stopped answering: only a bye tells them apart.
                    const bool bye = saidBye_ & (1u << (seat - 1));
                    notes_.push_back(bye ? Text("TNetEndpoint", "席 %1 が出ました").Arg(seat)
                                         : Text("TNetEndpoint", "席 %1: 接続が切れました（そのマシンが答えなくなりました）").Arg(seat));
                }
                event.peer->data = nullptr;
                break;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
    }
    if (host_ && lockstep_) mask_ = lockstep_->Mask();
    if (host_) DropSilentKnockers();
    WatchLoss();
    // The input delay follows the round trip that ENet measures on its acknowledgements.
    if (lockstep_)
        for (int s = 1; s <= Net::Seats; ++s)
            if (s != seat_) {
                const ENetPeer* peer = PeerOf(s);
                lockstep_->RoundTrip(s, RoundTripMs(s), peer ? peer->roundTripTimeVariance : 0);
            }
    // A machine whose datagrams arrive is not silent, even while its messages wait for one that was
    // lost to be sent again (a reliable channel delivers in order).
    if (lockstep_)
        for (std::size_t i = 0; i < enet_->peerCount; ++i) {
            const ENetPeer* peer = &enet_->peers[i];
            if (peer->state != ENET_PEER_STATE_CONNECTED) continue;
            if (static_cast<std::uint32_t>(enet_->serviceTime - peer->lastReceiveTime) < 1000)
                lockstep_->Heard(host_ ? SeatOf(peer) : 1, nowMs);
        }
}
