// SPDX-License-Identifier: GPL-3.0-or-later
#include "Keys.h"

std::optional<TKeyBinding> KeyMap(char16_t key) {
    // Capitals are folded to lower case because KeyLayout lists letters only in lower case, so 'W'
    // and 'w' both give seat 1's up.
    if (key >= u'A' && key <= u'Z') key = static_cast<char16_t>(key - u'A' + u'a');
    for (int player = 1; player <= PlayerCount; ++player)
        for (std::int32_t cmd = cmdPlace; cmd <= cmdRight; ++cmd)
            if (KeyLayout[player][cmd] == key) return TKeyBinding{player, cmd};
    return std::nullopt;
}
