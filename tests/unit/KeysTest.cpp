// SPDX-License-Identifier: GPL-3.0-or-later
// What a key press types for the game: shortcuts type nothing, and a key that types none of the game's
// characters counts by its position on the game's own layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "support/HeadlessGame.h"

namespace {
// A case gives what the platform typed and the X keycode of the pressed key's position, with the
// text KeyText should hand the game; an empty forGame means the game gets nothing. The name also
// becomes the test's name through CaseName.
struct KeyCase {
    const char* name;
    QString typed;
    quint32 keycode;   // X keycode of the key's position
    QString forGame;
};

class KeyTexts : public ::testing::TestWithParam<KeyCase> {};

// Both inputs matter: with Num Lock off the keypad types no text, so only the keycode can yield a
// digit, while a typed character the game knows wins over the key's position.
TEST_P(KeyTexts, ReachTheGameAsItsOwnCharacters) {
    EXPECT_EQ(TFormMain::KeyText(GetParam().typed, GetParam().keycode), GetParam().forGame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyTexts,
    ::testing::Values(
        KeyCase{"a mapped letter counts by itself", QStringLiteral("d"), 40, QStringLiteral("d")},
        KeyCase{"a capital letter counts by itself", QStringLiteral("W"), 25, QStringLiteral("W")},
        KeyCase{"a mapped character wins over its position", QStringLiteral(":"), 47, QStringLiteral(":")},
        KeyCase{"keypad 4 with Num Lock off", QString(), 83, QStringLiteral("4")},
        KeyCase{"keypad 5 with Num Lock off", QString(), 84, QStringLiteral("5")},
        KeyCase{"the key right of the semicolon on a US layout", QStringLiteral("'"), 48, QStringLiteral(":")},
        KeyCase{"the same key with Shift", QStringLiteral("\""), 48, QStringLiteral(":")},
        KeyCase{"a question mark on the slash key", QStringLiteral("?"), 61, QStringLiteral("/")},
        KeyCase{"a star on the 8 key", QStringLiteral("*"), 17, QStringLiteral("8")},
        KeyCase{"a Cyrillic letter on the w key", QStringLiteral("ц"), 25, QStringLiteral("w")},
        KeyCase{"an unmapped letter stays itself", QStringLiteral("q"), 24, QStringLiteral("q")},
        KeyCase{"an exclamation mark on the 1 key stays itself", QStringLiteral("!"), 10, QStringLiteral("!")},
        KeyCase{"a modifier alone types nothing", QString(), 50, QString()},
        KeyCase{"an arrow key types nothing", QString(), 113, QString()}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return CaseName(info.param.name); });

class KeyEvents : public ::testing::Test {
protected:
    // A game is started and its opening run first, so presses arrive in the play phase, where keys
    // move cursors.
    KeyEvents() {
        game.Start();
        game.RunOpening();
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text, quint32 keycode) {
        // The keycode goes in the native scan code slot, and sendEvent delivers the event at once
        // to the window's own key handling, modifiers included.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, keycode, 0, 0, text);
        QApplication::sendEvent(&main, &event);
    }
    THeadlessGame game;
    TFormMain& main = game.Main();
};

TEST_F(KeyEvents, ShortcutsNeitherMoveNorEndATruce) {
    // The truce comes first so the presses can also show that a shortcut does not end it.
    main.FormDeactivate();
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::AltModifier),
                                                  Qt::KeyboardModifiers(Qt::ControlModifier),
                                                  Qt::KeyboardModifiers(Qt::MetaModifier),
                                                  Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)})
        Press(Qt::Key_D, modifiers, QStringLiteral("d"), 40);
    // Player 1's cursor stands at column 0 after this opening; one accepted d would make it 1, as
    // the Shift press below shows.
    EXPECT_EQ(game.State().Player(1).Cursor.x, 0);
    EXPECT_TRUE(game.State().Paused) << "a shortcut is no typed character";
    Press(Qt::Key_D, Qt::ShiftModifier, QStringLiteral("D"), 40);
    EXPECT_EQ(game.State().Player(1).Cursor.x, 1) << "Shift is part of typing";
    EXPECT_FALSE(game.State().Paused);
}

TEST_F(KeyEvents, TheKeypadStepsPlayerFourWithNumLockOff) {
    const TPoint start = game.State().Player(4).Cursor;
    Press(Qt::Key_Left, Qt::KeypadModifier, QString(), 83);
    Press(Qt::Key_Up, Qt::KeypadModifier, QString(), 80);
    // (start + 11) % 12 is one step back with wrapping, e.g. 0 becomes 11.
    EXPECT_EQ(game.State().Player(4).Cursor.x, (start.x + 11) % 12);
    EXPECT_EQ(game.State().Player(4).Cursor.y, (start.y + 11) % 12);
}
}  // namespace
