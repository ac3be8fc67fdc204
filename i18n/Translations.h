// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's texts in the player's language: the designed Japanese as it stands, or English from
// the translations compiled into the program.
#include "Language.h"

// The language the windows speak, once installed (Japanese before).
TLanguage InstalledLanguage();
// Installs the translations of `language` for every window made from now on; false when they cannot be
// loaded (the windows then keep the designed Japanese).
bool InstallTranslations(TLanguage language);
