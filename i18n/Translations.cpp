// SPDX-License-Identifier: GPL-3.0-or-later
#include "Translations.h"

#include <QCoreApplication>
#include <QTranslator>
#include <memory>

namespace {
TLanguage installed = TLanguage::Japanese;
std::unique_ptr<QTranslator> translator;
}  // namespace

TLanguage InstalledLanguage() { return installed; }

bool InstallTranslations(TLanguage language) {
    if (translator) {
        QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }
    installed = TLanguage::Japanese;
    // Japanese is the language the texts are written in: nothing to load.
    if (language == TLanguage::Japanese) return true;
    auto english = std::make_unique<QTranslator>();
    if (!english->load(QStringLiteral(":/i18n/suzuboshi_en.qm")) || !QCoreApplication::installTranslator(english.get())) return false;
    translator = std::move(english);
    installed = language;
    return true;
}
