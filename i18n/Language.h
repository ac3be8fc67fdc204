// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The language of the program's texts, chosen from the environment as desktop programs choose theirs:
// the designed Japanese, or English. No Qt: the command line answers in it too.

enum class TLanguage { Japanese, English };

// LANGUAGE first (a list such as "fr:en"; its first entry decides), then the messages locale (LC_ALL,
// LC_MESSAGES, LANG, the first one set). Japanese for Japanese ("ja", "ja_JP.UTF-8"), for the C and
// POSIX locales and when nothing is set; English for every other language. Null or empty: not set.
TLanguage ChooseLanguage(const char* language, const char* lcAll, const char* lcMessages, const char* lang);
// The same, from this process's environment.
TLanguage LanguageOfEnvironment();
