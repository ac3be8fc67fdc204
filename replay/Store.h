// SPDX-License-Identifier: GPL-3.0-or-later
// The folder of recordings: complete files only, the newest kept.
#pragma once
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

class TReplayStore {
public:
    static constexpr std::size_t Keep = 100;
    static constexpr const char* Extension = ".szbreplay";

    explicit TReplayStore(std::filesystem::path folder) : folder_(std::move(folder)) {}
    const std::filesystem::path& Folder() const { return folder_; }

    // $XDG_DATA_HOME/suzuboshi/replays, or ~/.local/share/suzuboshi/replays; the values of the two
    // variables are passed in (null when unset). Empty when neither gives an absolute folder.
    static std::filesystem::path DefaultFolder(const char* xdgDataHome, const char* home);
    // A file name from a game's start time (local time, to the millisecond).
    static std::string NameFor(std::timespec start);

    // Writes a recording under a temporary name and renames it once complete, then keeps the newest
    // Keep recordings. Returns what went wrong, or an empty string and the file in saved. The file just
    // saved is never removed, and one store removes no more files than it has saved: a burst of
    // recordings (or a clock that ran ahead) cannot push out older games beyond its own count.
    std::string Save(const std::string& name, const std::vector<std::uint8_t>& bytes,
                     std::filesystem::path* saved = nullptr);
    // Whether a recording could be written now (the folder made, a file created in it): what stands in
    // the way, or an empty string. A game checks this as it starts, so that a player hears at once.
    std::string Writable() const;
    // The recordings in the folder, oldest first: in the order they were written (their files' times),
    // and by name where those are equal, a second game of one millisecond ("-2") after the first.
    std::vector<std::filesystem::path> List() const;

private:
    void Prune(const std::filesystem::path& saved);
    std::filesystem::path folder_;
    std::size_t saved_ = 0, removed_ = 0;   // by this store
};
