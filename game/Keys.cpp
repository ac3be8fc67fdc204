// SPDX-License-Identifier: GPL-3.0-or-later
#include "Keys.h"

std::optional<TKeyBinding> KeyMap(char16_t key) {
    if (key >= u'A' && key <= u'Z') key = static_cast<char16_t>(key - u'A' + u'a');
    switch (key) {
        case u'w': return TKeyBinding{1, 1};
        case u'a': return TKeyBinding{1, 3};
        case u's': return TKeyBinding{1, 0};
        case u'd': return TKeyBinding{1, 4};
        case u'x': return TKeyBinding{1, 2};
        case u'y': return TKeyBinding{2, 1};
        case u'g': return TKeyBinding{2, 3};
        case u'h': return TKeyBinding{2, 0};
        case u'j': return TKeyBinding{2, 4};
        case u'n': return TKeyBinding{2, 2};
        case u'p': return TKeyBinding{3, 1};
        case u'l': return TKeyBinding{3, 3};
        case u';': return TKeyBinding{3, 0};
        case u':': return TKeyBinding{3, 4};
        case u'/': return TKeyBinding{3, 2};
        case u'8': return TKeyBinding{4, 1};
        case u'4': return TKeyBinding{4, 3};
        case u'5': return TKeyBinding{4, 0};
        case u'6': return TKeyBinding{4, 4};
        case u'2': return TKeyBinding{4, 2};
        default: return std::nullopt;
    }
}
