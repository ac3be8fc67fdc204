// SPDX-License-Identifier: GPL-3.0-or-later
#include "Translations.h"

#include <QCoreApplication>
#include <QTranslator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "Text.h"

namespace {
TLanguage installed = TLanguage::Japanese;
std::unique_ptr<QTranslator> translator;
bool inApplication = false;

// The texts translated so far, kept in UTF-8 for the callers that hold a pointer to them.
std::mutex translatedLock;
std::map<std::pair<std::string, std::string>, std::string> translated;

const char* TranslateText(const char* context, const char* source) {
    const std::lock_guard lock(translatedLock);
    if (!translator) return nullptr;
    auto key = std::make_pair(std::string(context), std::string(source));
    auto found = translated.find(key);
    if (found == translated.end()) {
        const QString text = translator->translate(context, source);
        if (text.isEmpty()) return nullptr;
        found = translated.emplace(std::move(key), text.toStdString()).first;
    }
    return found->second.c_str();
}
}  // namespace

TLanguage InstalledLanguage() { return installed; }

bool LoadTranslations(TLanguage language) {
    SetTranslate(nullptr);
    const std::lock_guard lock(translatedLock);
    if (translator && inApplication) QCoreApplication::removeTranslator(translator.get());
    translator.reset();
    translated.clear();
    inApplication = false;
    installed = TLanguage::Japanese;
    // Japanese is the language the texts are written in: nothing to load.
    if (language == TLanguage::Japanese) return true;
    auto english = std::make_unique<QTranslator>();
    if (!english->load(QStringLiteral(":/i18n/suzuboshi_en.qm"))) return false;
    translator = std::move(english);
    installed = language;
    SetTranslate(TranslateText);
    return true;
}

bool InstallTranslations(TLanguage language) {
    // Loaded already (the program loads them before it has an application object): installed as they are.
    if (language != installed && !LoadTranslations(language)) return false;
    if (!translator || inApplication) return true;
    inApplication = QCoreApplication::installTranslator(translator.get());
    return inApplication;
}
