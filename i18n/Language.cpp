// SPDX-License-Identifier: GPL-3.0-or-later
#include "Language.h"

#include <cstdlib>
#include <string_view>

namespace {
// Null and empty both count as unset.
bool Set(const char* value) { return value && *value; }

// A locale name or a language of LANGUAGE's list: "ja", "ja_JP.UTF-8", "C", "POSIX", "C.UTF-8".
TLanguage Of(std::string_view name) {
    // The language is the part before the first '_', '.' or '@', so "ja_JP.UTF-8" gives "ja" and
    // "C.UTF-8" gives "C"; a name without these is taken whole.
    const std::string_view language = name.substr(0, name.find_first_of("_.@"));
    if (language == "ja" || language == "C" || language == "POSIX" || language.empty()) return TLanguage::Japanese;
    return TLanguage::English;
}
}  // namespace

TLanguage ChooseLanguage(const char* language, const char* lcAll, const char* lcMessages, const char* lang) {
    if (Set(language)) {
        const std::string_view list(language);
        const std::string_view first = list.substr(0, list.find(':'));
        // An empty first entry, as in ":en", does not decide: the locale variables do.
        if (!first.empty()) return Of(first);
    }
    for (const char* locale : {lcAll, lcMessages, lang})
        if (Set(locale)) return Of(locale);
    return TLanguage::Japanese;
}

TLanguage LanguageOfEnvironment() {
    return ChooseLanguage(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}
