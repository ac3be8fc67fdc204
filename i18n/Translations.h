// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's texts in the player's language: the designed Japanese as it stands, or English from
// the translations compiled into the program.
#include "Language.h"

// The language the texts speak, once loaded (Japanese before).
TLanguage InstalledLanguage();
// Loads the translations of `language` for the texts without windows (Text): the command needs no
// application object. False when they cannot be loaded (the texts then keep the designed Japanese).
bool LoadTranslations(TLanguage language);
// Loads them, and installs them for every window made from now on as well (after QApplication).
bool InstallTranslations(TLanguage language);
