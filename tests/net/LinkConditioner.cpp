// SPDX-License-Identifier: GPL-3.0-or-later
// The relay: two sockets, one queue of datagrams ordered by the moment each is due.
#include "LinkConditioner.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

namespace {
// Builds a loopback address for the given port in network byte order; port 0 lets the kernel
// choose a free port at bind time.
sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Uses the steady clock, so due times in the queue never jump when the wall clock is set.
std::uint64_t NowUs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

// The near socket binds to a free loopback port for the joiner. The far socket is connected to the
// host, so a plain send reaches it. The thread starts last, after every field that Run reads has
// been set.
TLinkConditioner::TLinkConditioner(std::uint16_t hostPort, TShape shape) : shape_(shape) {
    near_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    far_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in any = Loopback(0), host = Loopback(hostPort);
    if (near_ < 0 || far_ < 0 || ::bind(near_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
        ::connect(far_, reinterpret_cast<sockaddr*>(&host), sizeof host) != 0)
        throw std::runtime_error("the link conditioner cannot open its sockets");
    // Reads back the port the kernel chose for the near socket.
    socklen_t size = sizeof any;
    ::getsockname(near_, reinterpret_cast<sockaddr*>(&any), &size);
    port_ = ntohs(any.sin_port);
    thread_ = std::thread([this] { Run(); });
}

// Run sees the flag within one poll wait of at most 50 ms. The sockets close only after the join,
// so the thread never uses a closed descriptor.
TLinkConditioner::~TLinkConditioner() {
    stop_ = true;
    thread_.join();
    ::close(near_);
    ::close(far_);
}

// Returns 0 when the thread's processor clock cannot be read.
double TLinkConditioner::ProcessorSeconds() {
    clockid_t clock{};
    timespec used{};
    if (pthread_getcpuclockid(thread_.native_handle(), &clock) != 0 || clock_gettime(clock, &used) != 0)
        return 0;
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

void TLinkConditioner::Hold(unsigned ms) { holdUntilUs_ = NowUs() + std::uint64_t{ms} * 1000; }

bool TLinkConditioner::Lost(bool toHost, std::mt19937_64& random) {
    // Without bursts, each datagram is lost on its own; with lossPercent 5, about 5 in every 100.
    if (shape_.burstMs == 0) return random() % 100 < shape_.lossPercent;
    // Bursts begin at random moments (a Poisson process) at the rate that puts lossPercent of the
    // time in them.
    const std::uint64_t now = NowUs();
    TBurst& b = bursts_[toHost ? 1 : 0];
    // The first call starts the clock here, so the elapsed time is not measured from the clock's
    // epoch.
    if (b.checkedUs == 0) b.checkedUs = now;
    if (now < b.untilUs) return true;
    const double share = shape_.lossPercent / 100.0;
    // For example, lossPercent 5 and burstMs 200 give about 2.6e-7 bursts per µs, one per 3.8 s of
    // open time on average. A 200 ms burst in every 4 s puts 5% of the time in bursts.
    const double perUs = share / (1.0 - share) / (shape_.burstMs * 1000.0);
    // Counts only the open time since the last check, not time spent inside a burst.
    const double elapsed = static_cast<double>(now - std::max(b.checkedUs, b.untilUs));
    b.checkedUs = now;
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    // This is the chance that a burst began during that time, given exponential waiting times.
    if (chance(random) >= 1.0 - std::exp(-perUs * elapsed)) return false;
    b.untilUs = now + shape_.burstMs * 1000ull;
    return true;
}

void TLinkConditioner::Run() {
    struct TDatagram {
        bool toHost;
        std::vector<char> bytes;
    };
    std::multimap<std::uint64_t, TDatagram> queue;   // by the moment it is due, in microseconds
    std::mt19937_64 random(shape_.seed);
    sockaddr_in joiner{};
    bool joinerKnown = false;
    char buffer[2048];
    while (!stop_) {
        const std::uint64_t now = NowUs();
        // Sends each datagram that has come due, earliest first. Datagrams for the joiner are
        // dropped until the joiner has sent something.
        while (!queue.empty() && queue.begin()->first <= now) {
            const TDatagram& d = queue.begin()->second;
            if (d.toHost)
                ::send(far_, d.bytes.data(), d.bytes.size(), 0);
            else if (joinerKnown)
                ::sendto(near_, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&joiner), sizeof joiner);
            queue.erase(queue.begin());
        }
        // Awake when the next datagram is due, and now and then to see whether to stop.
        int waitMs = 50;
        // Rounds up to whole milliseconds so poll does not wake just short of the due time; 1.2 ms
        // left gives a 2 ms wait.
        if (!queue.empty()) waitMs = static_cast<int>(std::min<std::uint64_t>(50, (queue.begin()->first - now + 999) / 1000));
        pollfd fds[2] = {{near_, POLLIN, 0}, {far_, POLLIN, 0}};
        if (::poll(fds, 2, waitMs) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t n = ::recvfrom(fds[i].fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (n <= 0) continue;
            // Index 0 is the near socket, and its latest sender becomes the address that replies
            // go to.
            if (i == 0) {
                joiner = from;
                joinerKnown = true;
            }
            if (Lost(i == 0, random)) continue;
            // Gives a uniform spread from -jitterMs to +jitterMs. With jitter 30 and delay 100,
            // the datagram is due 70 to 130 ms ahead.
            const long spread = static_cast<long>(random() % (2 * shape_.jitterMs + 1)) - static_cast<long>(shape_.jitterMs);
            std::uint64_t due = NowUs() + static_cast<std::uint64_t>(static_cast<long>(shape_.delayMs) + spread) * 1000;
            // Held up on the way: it arrives when the hold ends.
            due = std::max(due, holdUntilUs_.load());
            // The multimap keeps datagrams that share a due time in the order they arrived.
            queue.emplace(due, TDatagram{i == 0, std::vector<char>(buffer, buffer + n)});
        }
    }
}
