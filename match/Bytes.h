// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Little-endian bytes written and read back with every length checked: the recordings' format, and
// the network's messages, which carry the same commands.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The fault of a value outside its range, as every reader names it.
inline std::string OutOfRangeText(const std::string& what, std::uint64_t v, std::uint64_t lo, std::uint64_t hi) {
    return what + " out of range (" + std::to_string(v) + ", allowed " + std::to_string(lo) + ".." + std::to_string(hi) + ")";
}

class TByteWriter {
public:
    std::vector<std::uint8_t> bytes;
    void U8(std::uint64_t v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    void Le(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) U8(v >> (8 * i));
    }
    // Seven bits a byte, the high bit set on every byte but the last.
    void Var(std::uint64_t v) {
        while (v >= 0x80) {
            U8((v & 0x7f) | 0x80);
            v >>= 7;
        }
        U8(v);
    }
};

// Reads forward; the first fault found stops the reading and is kept. `whole` names what is read
// ("file", "message") in the fault of a truncated one.
class TByteReader {
public:
    TByteReader(const std::uint8_t* data, std::size_t size, const char* whole) : data_(data), size_(size), whole_(whole) {}
    std::string error;
    bool Failed() const { return !error.empty(); }
    bool AtEnd() const { return pos_ >= size_; }
    std::size_t Pos() const { return pos_; }
    void Fail(const std::string& what) {
        if (error.empty()) error = what;
    }
    std::uint64_t Le(int n, const char* what) {
        if (Failed()) return 0;
        if (size_ - pos_ < static_cast<std::size_t>(n)) {
            Fail(std::string("truncated: the ") + whole_ + " ends inside " + what);
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(data_[pos_ + static_cast<std::size_t>(i)]) << (8 * i);
        pos_ += static_cast<std::size_t>(n);
        return v;
    }
    std::uint64_t U8(const char* what) { return Le(1, what); }
    // The next byte without reading it; -1 at the end or after a fault.
    int Peek() const { return Failed() || pos_ >= size_ ? -1 : data_[pos_]; }
    // At most five bytes (35 bits).
    std::uint64_t Var(const char* what) {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const std::uint64_t b = U8(what);
            if (Failed()) return 0;
            v |= (b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        Fail(std::string("corrupted: an over-long number in ") + what);
        return 0;
    }
    // A value in [lo, hi], or a fault naming it.
    std::uint64_t Ranged(std::uint64_t v, std::uint64_t lo, std::uint64_t hi, const std::string& what) {
        if (!Failed() && (v < lo || v > hi)) Fail(OutOfRangeText(what, v, lo, hi));
        return v;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    const char* whole_;
    std::size_t pos_ = 0;
};

// Whether every character is printable ASCII (a version or a name read from outside).
inline bool PrintableAscii(const std::string& s) {
    for (char c : s)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}
