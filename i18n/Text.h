// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's texts where no Qt is: the command line, the network and the recordings speak the
// player's language too. A text is written in the designed Japanese; the translations the program
// installs (English) replace it. Without them the Japanese stands.
//
//   Text("TRoomFinder", "%1 席空き").Arg(count)
//
// `Text` is read by lupdate as QCoreApplication::translate is, so its context and source must be
// literals.
#include <cstdint>
#include <string>
#include <string_view>

class TText {
public:
    explicit TText(std::string text) : text_(std::move(text)) {}
    // Fills in the lowest-numbered %1…%9 (every place it stands), as QString::arg does.
    TText& Arg(std::string_view value);
    TText& Arg(const char* value) { return Arg(std::string_view(value)); }
    TText& Arg(const std::string& value) { return Arg(std::string_view(value)); }
    TText& Arg(std::int64_t value) { return Arg(std::to_string(value)); }
    TText& Arg(int value) { return Arg(static_cast<std::int64_t>(value)); }
    TText& Arg(unsigned value) { return Arg(static_cast<std::int64_t>(value)); }
    TText& Arg(std::uint64_t value) { return Arg(std::to_string(value)); }
    operator std::string() const { return text_; }
    const std::string& Str() const { return text_; }
    const char* c_str() const { return text_.c_str(); }

private:
    std::string text_;
};

// `source` of `context` (UTF-8) in the installed language.
TText Text(const char* context, const char* source);

// What translates: given a context and a source, the translation, or null to keep the source.
using TTranslate = const char* (*)(const char* context, const char* source);
void SetTranslate(TTranslate translate);
