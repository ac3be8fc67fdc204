// SPDX-License-Identifier: GPL-3.0-or-later
#include "SeatKeys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "i18n/Text.h"

namespace {
namespace fs = std::filesystem;

// A line of the file: the room as a 64-bit FNV-1a of its name (the file names no address), and its
// key, both in lower-case hexadecimal: "0123456789abcdef 00112233445566778899aabbccddeeff".
constexpr std::size_t LineLength = 16 + 1 + 32;

// Hashes the room's name with 64-bit FNV-1a, folding in one byte at a time, and prints it as 16
// zero-padded hex digits so that every id has the fixed width ReadLines expects.
std::string RoomId(const std::string& room) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : room) h = (h ^ c) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Writes two lower-case digits per byte, the only form FromHex reads back.
std::string Hex(const TSeatKey& key) {
    std::string text;
    for (std::uint8_t b : key) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

// Accepts exactly two lower-case digits per byte, so "0f" gives 0*16+15 = 15; upper case or a
// wrong length fails, and the key may then be partly written.
bool FromHex(const std::string& text, TSeatKey& key) {
    auto nibble = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    if (text.size() != 2 * key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int high = nibble(text[2 * i]), low = nibble(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        key[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

// The file's lines that are well formed, in their order; a damaged or foreign file reads as fewer
// (or no) keys, never as anything else.
std::vector<std::pair<std::string, TSeatKey>> ReadLines(const fs::path& file) {
    std::vector<std::pair<std::string, TSeatKey>> lines;
    std::ifstream in(file);
    std::string line;
    // Stops after 4 * MaxRooms lines, so an overgrown file is never read whole.
    for (std::size_t n = 0; n < 4 * TSeatKeys::MaxRooms && std::getline(in, line); ++n) {
        TSeatKey key{};
        // An all-zero key is skipped, because Find uses all zero to mean "none kept".
        if (line.size() != LineLength || line[16] != ' ' || !FromHex(line.substr(17), key) || key == TSeatKey{}) continue;
        // The first non-hex character must be the separating space at index 16, which makes the
        // room id all hex.
        if (line.find_first_not_of("0123456789abcdef") != 16) continue;
        lines.emplace_back(line.substr(0, 16), key);
    }
    return lines;
}
}  // namespace

// Only absolute paths count. The empty result makes Find return zero and makes Keep fail with an
// error.
std::string TSeatKeys::DefaultFolder(const char* xdgStateHome, const char* home) {
    // A relative XDG_STATE_HOME is invalid and ignored, as the base directory rules say.
    if (xdgStateHome && xdgStateHome[0] == '/') return (fs::path(xdgStateHome) / "suzuboshi").string();
    if (home && home[0] == '/') return (fs::path(home) / ".local" / "state" / "suzuboshi").string();
    return {};
}

// The last matching line wins. Keep writes one line per room, but a file edited by hand may hold
// several.
TSeatKey TSeatKeys::Find(const std::string& room) const {
    if (folder_.empty()) return {};
    const std::string id = RoomId(room);
    TSeatKey found{};
    for (const auto& [lineRoom, key] : ReadLines(fs::path(folder_) / FileName))
        if (lineRoom == id) found = key;
    return found;
}

bool TSeatKeys::Keep(const std::string& room, const TSeatKey& key, std::string& error) const {
    if (folder_.empty()) {
        error = Text("TSeatKeys", "席の鍵をしまうフォルダがありません（XDG_STATE_HOME も HOME も設定されていません）");
        return false;
    }
    const fs::path folder(folder_), file = folder / FileName;
    std::error_code failed;
    // A folder that already exists is not an error.
    fs::create_directories(folder, failed);
    if (failed) {
        error = Text("TSeatKeys", "%1 を作れません: %2").Arg(folder.string()).Arg(failed.message());
        return false;
    }
    ::chmod(folder.c_str(), 0700);
    auto lines = ReadLines(file);
    const std::string id = RoomId(room);
    // The room's old line is removed and its new one is appended, so the file stays ordered by
    // when each key was kept.
    std::erase_if(lines, [&](const auto& line) { return line.first == id; });
    lines.emplace_back(id, key);
    // Trims from the front: with 32 rooms kept, keeping a 33rd drops the first line.
    if (lines.size() > MaxRooms) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(MaxRooms));
    std::string text;
    for (const auto& [lineRoom, lineKey] : lines) text += lineRoom + " " + Hex(lineKey) + "\n";
    // Written whole beside the file, readable by its user only, then put in its place.
    std::string temporary = (folder / ".seat-keys.XXXXXX").string();
    // mkstemp rewrites the XXXXXX in place, which is why it takes the string's writable buffer.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = Text("TSeatKeys", "%1 に書き込めません: %2").Arg(file.string()).Arg(std::strerror(errno));
        return false;
    }
    ::fchmod(fd, 0600);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // An interrupted write is retried. A zero or failed write ends the loop short, so written
        // becomes false.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const bool written = done == text.size() && ::fsync(fd) == 0;
    // Saved before close, which may change errno.
    const int savedErrno = errno;
    ::close(fd);
    // Renaming within the same folder replaces the file whole, so a reader sees either the old
    // list or the new one.
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        error = Text("TSeatKeys", "%1 に書き込めません: %2").Arg(file.string()).Arg(std::strerror(written ? errno : savedErrno));
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}
