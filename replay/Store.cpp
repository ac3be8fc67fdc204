// SPDX-License-Identifier: GPL-3.0-or-later
// Writing recordings so that a crash or a full disk never leaves a damaged one under a recording's name.
#include "Store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "i18n/Text.h"

namespace fs = std::filesystem;

// Only an absolute value of either variable is used, the XDG one first. An empty result makes
// Writable and Save return the NoFolder message instead of touching the disk.
fs::path TReplayStore::DefaultFolder(const char* xdgDataHome, const char* home) {
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    if (xdgDataHome && xdgDataHome[0] == '/') return fs::path(xdgDataHome) / "suzuboshi" / "replays";
    if (home && home[0] == '/') return fs::path(home) / ".local" / "share" / "suzuboshi" / "replays";
    return {};
}

// localtime_r fills a caller's struct, so nothing is shared between calls. tm_year counts from
// 1900 and tm_mon from 0, hence the additions. The last field is tv_nsec divided by a million:
// 987654321 ns gives ".987".
std::string TReplayStore::NameFor(std::timespec start) {
    std::tm local{};
    localtime_r(&start.tv_sec, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d_%02d-%02d-%02d.%03ld", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, start.tv_nsec / 1000000);
    return std::string(text) + Extension;
}

namespace {
// The message takes errno as a number captured by the caller, because later calls such as unlink
// may change errno.
std::string CannotWrite(const fs::path& path, int error) {
    return Text("TReplayStore", "%1 に書き込めません: %2").Arg(path.string()).Arg(std::strerror(error));
}

std::string NoFolder() {
    return Text("TReplayStore", "記録のフォルダがありません（XDG_DATA_HOME も HOME も設定されていません）");
}

std::string CannotCreate(const fs::path& folder, const std::error_code& error) {
    return Text("TReplayStore", "%1 を作れません: %2").Arg(folder.string()).Arg(error.message());
}
}  // namespace

// The same checks as Save (folder made, a file opened with the same flags), without writing a
// recording. The probe carries the process id, so two running programs never share one probe name.
std::string TReplayStore::Writable() const {
    if (folder_.empty()) return NoFolder();
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) return CannotCreate(folder_, ec);
    // The probe starts with a dot and ends in ".part", so List never counts it even if the unlink
    // fails.
    const fs::path probe = folder_ / (".probe-" + std::to_string(::getpid()) + ".part");
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return CannotWrite(folder_, errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

std::string TReplayStore::Save(const std::string& name, const std::vector<std::uint8_t>& bytes, fs::path* saved) {
    if (folder_.empty()) return NoFolder();
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) return CannotCreate(folder_, ec);
    // Two games started in one millisecond (tests do that) get distinct names.
    fs::path target = folder_ / name;
    // With "a.szbreplay" taken, this tries "a-2.szbreplay", "a-3.szbreplay" and so on. It stops at
    // the first free name or once n reaches 1000. An error from exists reads as false, which also
    // stops it.
    for (int n = 2; fs::exists(target, ec) && n < 1000; ++n)
        target = folder_ / (fs::path(name).stem().string() + "-" + std::to_string(n) + Extension);
    // The temporary name is in the same folder, so the rename stays on one file system. Its
    // leading dot and ".part" ending keep List from ever seeing it.
    const fs::path temporary = folder_ / ("." + target.filename().string() + ".part");
    // O_TRUNC empties a temporary file left by an earlier crash. O_NOFOLLOW refuses a symbolic
    // link planted under that name.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return CannotWrite(target, errno);
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from done. EINTR is retried. A
    // return of 0 sets no errno, so it is reported as ENOSPC.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(temporary.c_str());
            return CannotWrite(target, error);
        }
        done += static_cast<std::size_t>(n);
    }
    // fsync runs before the rename, so the data is on disk before the recording's name points at
    // it. A close error is checked too, as write errors can surface there.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return CannotWrite(target, error);
    }
    // rename replaces the target in one step, so the recording's name never shows a partial file.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return CannotWrite(target, error);
    }
    if (saved) *saved = target;
    // The count rises before Prune, so this save allows one more removal by Prune.
    ++saved_;
    Prune(target);
    return {};
}

namespace {
// A name's place among names: its stem without a "-N" of a second game in one millisecond, then N
// (1 without one), so that "a.szbreplay" comes before "a-2.szbreplay".
std::pair<std::string, unsigned long> NameOrder(const fs::path& path) {
    // The suffix must be one to four digits after the last dash. A NameFor stem such as "…-SS.mmm"
    // has a dot after its last dash and gives N = 1. "…-SS.mmm-2" gives the same stem with N = 2.
    const std::string stem = path.stem().string();
    const std::size_t dash = stem.rfind('-');
    if (dash != std::string::npos && dash + 1 < stem.size() && dash + 5 >= stem.size() &&
        stem.find_first_not_of("0123456789", dash + 1) == std::string::npos)
        return {stem.substr(0, dash), std::stoul(stem.substr(dash + 1))};
    return {stem, 1};
}
}  // namespace

std::vector<fs::path> TReplayStore::List() const {
    struct TFound {
        fs::path path;
        std::timespec written{};
        std::pair<std::string, unsigned long> name;
    };
    std::vector<TFound> found;
    std::error_code ec;
    // A missing folder gives an empty list. An error partway through stops the scan and keeps what
    // was found.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string file = path.filename().string();
        if (path.extension() != Extension || file.empty() || file[0] == '.') continue;
        struct stat info {};
        // lstat does not follow links, so only regular files are listed, and Prune never removes
        // anything through a link.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        found.push_back({path, info.st_mtim, NameOrder(path)});
    }
    // Files with equal modification times fall back to NameOrder: "a" (N = 1) sorts before "a-2".
    std::sort(found.begin(), found.end(), [](const TFound& a, const TFound& b) {
        if (a.written.tv_sec != b.written.tv_sec) return a.written.tv_sec < b.written.tv_sec;
        if (a.written.tv_nsec != b.written.tv_nsec) return a.written.tv_nsec < b.written.tv_nsec;
        return a.name < b.name;
    });
    std::vector<fs::path> paths;
    paths.reserve(found.size());
    for (TFound& f : found) paths.push_back(std::move(f.path));
    return paths;
}

// List is oldest first, so the candidates are the first size − Keep entries. With 103 files and
// Keep 100 that is entries 0..2. The file just saved is passed over even when its time sorts it
// early. A removal that fails is not counted.
void TReplayStore::Prune(const fs::path& saved) {
    const std::vector<fs::path> all = List();
    std::error_code ec;
    for (std::size_t i = 0; i + Keep < all.size() && removed_ < saved_; ++i) {
        if (all[i] == saved) continue;
        if (fs::remove(all[i], ec)) ++removed_;
    }
}
