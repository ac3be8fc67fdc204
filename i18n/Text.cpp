// SPDX-License-Identifier: GPL-3.0-or-later
#include "Text.h"

#include <atomic>

namespace {
// Null until SetTranslate installs a function; while null, every text keeps its source.
std::atomic<TTranslate> translateText{nullptr};
}  // namespace

void SetTranslate(TTranslate translate) { translateText.store(translate); }

TText Text(const char* context, const char* source) {
    const TTranslate translate = translateText.load();
    const char* translated = translate ? translate(context, source) : nullptr;
    // Either no function or a null answer from it keeps the source.
    return TText(translated ? translated : source);
}

TText& TText::Arg(std::string_view value) {
    // The lowest marker present decides which one this argument fills.
    char lowest = 0;
    // Stopping at size − 1 means a trailing '%' has no digit to read; "%2 of %1" with "a" finds
    // '1' lowest and becomes "%2 of a".
    for (std::size_t i = 0; i + 1 < text_.size(); ++i)
        if (text_[i] == '%' && text_[i + 1] >= '1' && text_[i + 1] <= '9' && (!lowest || text_[i + 1] < lowest))
            lowest = text_[i + 1];
    // A text with no marker is returned unchanged, and the value is dropped.
    if (!lowest) return *this;
    std::string filled;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == '%' && i + 1 < text_.size() && text_[i + 1] == lowest) {
            filled += value;
            // Skips the marker's digit so it is not copied after the value.
            ++i;
        } else {
            filled += text_[i];
        }
    }
    text_ = std::move(filled);
    return *this;
}
