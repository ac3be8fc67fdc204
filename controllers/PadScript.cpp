// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the virtual controllers' command lines of the end-to-end tests.
#include "PadScript.h"

#include <array>
#include <charconv>
#include <utility>
#include <vector>

namespace {
// Splits on spaces, tabs and carriage returns. It stops after five words, which is enough for the
// exact word-count checks to reject longer lines.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size() && words.size() <= 4) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word must parse: "12x", "+5" and values outside low..high, including overflowing ones,
// give nothing.
std::optional<int> Number(std::string_view word, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < low || value > high) return std::nullopt;
    return value;
}

// Matching is exact and case-sensitive. The stick has no name, so press and release cannot name
// it.
std::optional<TPadControl> Control(std::string_view word) {
    static constexpr std::array<std::pair<std::string_view, TPadControl>, 6> names{{
        {"up", TPadControl::DpadUp},
        {"down", TPadControl::DpadDown},
        {"left", TPadControl::DpadLeft},
        {"right", TPadControl::DpadRight},
        {"south", TPadControl::South},
        {"east", TPadControl::East},
    }};
    for (const auto& [name, control] : names)
        if (word == name) return control;
    return std::nullopt;
}
}  // namespace

// Each command needs its exact word count. For example, "stick 2 -20000 0" gives Stick for pad 2
// with x -20000, y 0.
std::optional<TPadScriptLine> ParsePadScript(std::string_view line) {
    const auto words = Words(line);
    if (words.empty()) return std::nullopt;
    const std::string_view verb = words[0];
    // Attach takes no number. "attach 1" falls through and, matching no later verb, gives nothing.
    if (verb == "attach" && words.size() == 1) return TPadScriptLine{TPadScriptLine::Attach};
    if (words.size() < 2) return std::nullopt;
    // The pad number is checked before the verb, so an unknown verb and a bad number both end in
    // nothing.
    const auto pad = Number(words[1], 1, 16);
    if (!pad) return std::nullopt;
    if (verb == "detach" && words.size() == 2) return TPadScriptLine{TPadScriptLine::Detach, *pad};
    if ((verb == "press" || verb == "release") && words.size() == 3) {
        const auto control = Control(words[2]);
        if (!control) return std::nullopt;
        return TPadScriptLine{verb == "press" ? TPadScriptLine::Press : TPadScriptLine::Release, *pad, *control};
    }
    if (verb == "stick" && words.size() == 4) {
        const auto x = Number(words[2], -32768, 32767), y = Number(words[3], -32768, 32767);
        if (!x || !y) return std::nullopt;
        return TPadScriptLine{TPadScriptLine::Stick, *pad, TPadControl::Stick, *x, *y};
    }
    return std::nullopt;
}
