// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tests of machines on the loopback address share: every machine runs in the one test
// process, so none answers while another closes (a leaving machine does not linger), one room code and
// one program version, and a clock in milliseconds.
#include <chrono>
#include <cstdint>
#include <string>

#include "net/Transport.h"

namespace Loopback {
[[maybe_unused]] inline const bool closeAtOnce = [] {
    TNetEndpoint::SetCloseWithin(0);
    return true;
}();
inline constexpr std::uint16_t Code = 4321;
inline const std::string Version = "1.0";

inline std::uint64_t NowMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace Loopback
