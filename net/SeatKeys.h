// SPDX-License-Identifier: GPL-3.0-or-later
// The keys this machine was given for its seats in rooms, kept across a restart of the program so
// that a machine that was dropped can take its own seat back. One file, readable by its user only.
#pragma once
#include <string>

#include "net/Protocol.h"

class TSeatKeys {
public:
    // The file's folder; "" keeps nothing.
    explicit TSeatKeys(std::string folder) : folder_(std::move(folder)) {}
    // $XDG_STATE_HOME/suzuboshi, or ~/.local/state/suzuboshi; "" without either.
    static std::string DefaultFolder(const char* xdgStateHome, const char* home);

    // The key kept for `room` (TNetEndpoint::Room), all zero when none is.
    TSeatKey Find(const std::string& room) const;
    // Keeps `key` for `room`, in place of any before; false (and error) when it cannot be written.
    bool Keep(const std::string& room, const TSeatKey& key, std::string& error) const;

    // Rooms whose keys are kept at most; the oldest go first.
    static constexpr std::size_t MaxRooms = 32;
    static constexpr const char* FileName = "seat-keys";

private:
    std::string folder_;
};
