// SPDX-License-Identifier: GPL-3.0-or-later
// The result, options and help windows, and the sound cues.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <filesystem>

#include "game/Score.h"
#include "support/HeadlessGame.h"

namespace {
// ScoreText writes a score in four-digit groups under the units 万, 億 and 兆. A group of zeros
// between units is left out, but the last group always shows: 1200000005 gives 12億5点 and 10000
// gives 1万0点. FinalScore is money times stones squared, so a zero on either side gives 0.
TEST(Score, TextsUseTheLargeNumberUnits) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, " ＝ 0点"},
        {123456789, " ＝ 1億2345万6789点"},
        {1200000005, " ＝ 12億5点"},
        {1000000000000, " ＝ 1兆0点"},
        {17179869184LL * 144 * 144, " ＝ 356兆2417億6739万9424点"},
        {9999, " ＝ 9999点"},
        {10000, " ＝ 1万0点"},
    };
    // The score goes into the failure message so that a failing row can be identified among the
    // cases.
    for (const auto& [score, text] : cases) EXPECT_EQ(ScoreText(score), text) << score;
    EXPECT_EQ(FinalScore(0, 100), 0);
    EXPECT_EQ(FinalScore(12345, 0), 0);
    // 1536 × 37² = 1536 × 1369 = 2,102,784, the same figure the results window shows for player 1.
    EXPECT_EQ(FinalScore(1536, 37), 1536LL * 37 * 37);
}

// GroupedDigits puts a comma before each group of three digits counted from the right, and the
// sign stays in front. So -1024 becomes -1,024, while -999 gets no comma after its minus sign.
TEST(Score, EnglishDigitsAreGroupedInThrees) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {358528223, "358,528,223"}, {-1024, "-1,024"},
        {-999, "-999"}, {17179869184LL * 144 * 144, "356,241,767,399,424"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(GroupedDigits(value), text) << value;
}

// Index 0 of scores and ranks is unused and stays 0. Tied scores share a place and the next places
// are skipped: 9,9,5,1 ranks as 1,1,3,4. Winner gives the single player ranked 1, or 0 when first
// place is shared, as with four sevens.
TEST(Score, RanksShareAndSkipPlaces) {
    struct Case {
        std::array<std::int64_t, 5> scores;
        std::array<int, 5> ranks;
        int winner;
    };
    const Case cases[] = {
        {{0, 9, 9, 5, 1}, {0, 1, 1, 3, 4}, 0},
        {{0, 9, 5, 5, 1}, {0, 1, 2, 2, 4}, 1},
        {{0, 7, 7, 7, 7}, {0, 1, 1, 1, 1}, 0},
        {{0, 1, 2, 3, 4}, {0, 4, 3, 2, 1}, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ranks(c.scores), c.ranks);
        EXPECT_EQ(Winner(c.ranks), c.winner);
    }
    // The results window shows 10, 6, 3 and 0 points for the four places, and their sum is 19.
    EXPECT_EQ(RankPoints(1) + RankPoints(2) + RankPoints(3) + RankPoints(4), 19);
    EXPECT_EQ(RankPoints(2), 6);
}

// Every media-player trace is recorded as "op file" in cues. The constructor drains the errors
// already reported while the game was built, so each test sees only its own reports. The lambda
// can use cues because members are initialised before the constructor body runs.
class Windows : public ::testing::Test {
protected:
    Windows() {
        main.MediaPlayer->OnTrace = [this](const char* op, const QString& file) {
            cues.push_back(std::string(op) + " " + file.toStdString());
        };
        TakeReportedErrors();
    }
    // Ends the game in play with these money and stone figures and runs the results.
    void FinishWith(const std::array<std::int64_t, 5>& money, const std::vector<std::string>& rows) {
        // Money index 0 is ignored, matching the unused slot in Ranks. Quitting starts the result
        // sequence, and the assertion expects it to go idle after exactly 42 ticks, with 100 as
        // the cap. A failed ASSERT here returns only from this helper.
        SetBoard(game.State(), rows);
        for (int p = 1; p <= 4; ++p) game.State().Player(p).Money = money[static_cast<size_t>(p)];
        main.Button_QuitClick();
        ASSERT_EQ(game.RunUntilIdle(100), 42);
    }
    // Fills the 144 cells in reading order with each player's digit, repeated by that player's
    // count, then '.' for the rest, and cuts them into 12 rows of 12. Counts summing above 144
    // would be cut off by resize, so callers keep the sum at or below 144. Board(37,37,60,10)
    // fills exactly 144.
    static std::vector<std::string> Board(int stones1, int stones2, int stones3, int stones4) {
        std::string cells = std::string(static_cast<size_t>(stones1), '1') + std::string(static_cast<size_t>(stones2), '2') +
                            std::string(static_cast<size_t>(stones3), '3') + std::string(static_cast<size_t>(stones4), '4');
        cells.resize(144, '.');
        std::vector<std::string> rows;
        for (int y = 0; y < 12; ++y) rows.push_back(cells.substr(static_cast<size_t>(y) * 12, 12));
        return rows;
    }
    THeadlessGame game{31};
    TFormMain& main = game.Main();
    std::vector<std::string> cues;
};

// Final scores: player 1 gets 1536×37² = 2,102,784; player 2 gets 1000×37² = 1,369,000; player 3
// has no money and gets 0; player 4 gets 123456789×10² = 12,345,678,900.
TEST_F(Windows, ResultsShowScoresRanksWinnerAndAddPoints) {
    game.Start();
    game.RunOpening();
    FinishWith({0, 1536, 1000, 0, 123456789}, Board(37, 37, 60, 10));
    TFormResult& r = *FormResult;
    EXPECT_TRUE(r.isVisible());
    EXPECT_EQ(r.ScoreLabel(1, 0)->Caption(), "1536両");
    EXPECT_EQ(r.ScoreLabel(1, 1)->Caption(), "×（37坪）^2");
    EXPECT_EQ(r.ScoreLabel(1, 2)->Caption(), QString::fromStdString(ScoreText(1536LL * 37 * 37)));
    EXPECT_EQ(r.ScoreLabel(3, 2)->Caption(), " ＝ 0点");
    EXPECT_EQ(r.ScoreLabel(4, 2)->Caption(), " ＝ 123億4567万8900点");
    // Player 4 first, 1 second, 2 third, 3 fourth.
    EXPECT_EQ(r.RankLabel(4)->Caption(), "1位 +10pts");
    EXPECT_EQ(r.RankLabel(1)->Caption(), "2位 +6pts");
    EXPECT_EQ(r.RankLabel(2)->Caption(), "3位 +3pts");
    EXPECT_EQ(r.RankLabel(3)->Caption(), "4位 +0pts");
    EXPECT_EQ(r.Panel_Winner->Caption(), "勝者  Player4 ！！");
    EXPECT_EQ(main.Panel_Player4Point->Caption(), "10 pts");
    EXPECT_EQ(main.Panel_Player3Point->Caption(), "0 pts");

    // The three columns form one block centred in the window, each left-aligned at a common edge.
    int widths[3] = {0, 0, 0};
    for (int p = 1; p <= 4; ++p)
        for (int c = 0; c < 3; ++c) widths[c] = std::max(widths[c], r.ScoreLabel(p, c)->Width());
    // The block of three columns is centred within 506: the offset is half of what remains after
    // the widest label of each column.
    const int offset = (506 - (widths[0] + widths[1] + widths[2])) / 2;
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(r.ScoreLabel(p, 0)->Left(), offset);
        EXPECT_EQ(r.ScoreLabel(p, 1)->Left(), offset + widths[0]);
        EXPECT_EQ(r.ScoreLabel(p, 2)->Left(), offset + widths[0] + widths[1]);
        // Rows start at 8 and lie 32 apart, one per player.
        EXPECT_EQ(r.ScoreLabel(p, 2)->y(), 8 + 32 * (p - 1));
    }
    EXPECT_GT(widths[2], widths[1]);

    // A second game won by the same player alone: its points add up; a new game hides the window.
    game.Start();
    // Starting a game hides the results window left from the last one.
    EXPECT_FALSE(r.isVisible());
    game.RunOpening();
    FinishWith({0, 1, 1, 1, 5}, Board(10, 10, 10, 10));
    EXPECT_EQ(main.Panel_Player4Point->Caption(), "20 pts");
    EXPECT_EQ(main.Panel_Player1Point->Caption(), "12 pts") << "second place twice, shared the second time";
}

// Players 1 and 2 tie on 9×1² and share first, so Winner finds no single winner. Player 3 is
// ranked third because second place is skipped.
TEST_F(Windows, SharedFirstPlaceHasNoWinner) {
    game.Start();
    game.RunOpening();
    FinishWith({0, 9, 9, 5, 1}, Board(1, 1, 1, 1));
    EXPECT_EQ(FormResult->Panel_Winner->Caption(), "勝者おらず！！");
    EXPECT_EQ(FormResult->RankLabel(2)->Caption(), "1位 +10pts");
    EXPECT_EQ(FormResult->RankLabel(3)->Caption(), "3位 +3pts");
}

// The seat choice is a radio index: 0 makes a person's seat, and 1 to 3 make a COM seat. Choice 3
// sets ThinkBase to 0, and choice 1 sets ThinkBase 40 with StepInterval 10. Switching back to 0
// leaves ThinkBase as it was.
TEST_F(Windows, SeatChoicesSwitchThePlayerTheLegendAndTheControlPanel) {
    TFormOption& o = *FormOption;
    EXPECT_EQ(o.SeatGroup(3)->ItemIndex(), 0);
    EXPECT_FALSE(o.KeyLegend(3)->isHidden());
    game.SetSeat(3, 2);
    game.SetSeat(3, 3);
    EXPECT_TRUE(game.State().Player(3).IsCom);
    EXPECT_TRUE(o.KeyLegend(3)->isHidden());
    EXPECT_EQ(main.Panel_Player3Control->Caption(), "COM");
    EXPECT_EQ(main.Panel_Player3Control->FontColor(), clFuchsia);
    EXPECT_EQ(game.Com().ThinkBase[3], 0);
    game.SetSeat(3, 0);
    EXPECT_FALSE(game.State().Player(3).IsCom);
    EXPECT_FALSE(o.KeyLegend(3)->isHidden());
    EXPECT_EQ(main.Panel_Player3Control->Caption(), "Manual");
    EXPECT_EQ(main.Panel_Player3Control->FontColor(), clAqua);
    EXPECT_EQ(game.Com().ThinkBase[3], 0) << "a person's seat keeps its level";
    game.SetSeat(3, 1);
    EXPECT_EQ(game.Com().ThinkBase[3], 40);
    EXPECT_EQ(game.Com().StepInterval[3], 10);

    // RealTime starts true, and clearing it selects item 1 of the progress group.
    EXPECT_TRUE(game.State().RealTime);
    game.SetRealTime(false);
    EXPECT_FALSE(game.State().RealTime);
    EXPECT_EQ(o.RadioGroup_GameProgress->ItemIndex(), 1);
}

// Each window shown on top disables the one beneath it, and closing it enables that one again.
// Restart stays disabled until a game has been dealt. Start hides the options, enables the main
// window and enters the Start phase.
TEST_F(Windows, OnlyTheTopWindowOfTheChainIsEnabled) {
    TFormOption& o = *FormOption;
    o.Show();
    EXPECT_FALSE(main.isEnabled());
    EXPECT_FALSE(o.ButtonRestart->isEnabled()) << "no game dealt yet";
    o.ButtonHelp->click();
    EXPECT_TRUE(FormHelp->isVisible());
    EXPECT_FALSE(o.isEnabled());
    FormHelp->Button_OK->click();
    EXPECT_FALSE(FormHelp->isVisible());
    EXPECT_TRUE(o.isEnabled());
    o.ButtonStart->click();
    EXPECT_FALSE(o.isVisible());
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(game.InPhase(TPhase::Start));
    game.RunOpening();

    main.Button_ShowOption->click();
    EXPECT_TRUE(o.isVisible());
    EXPECT_TRUE(o.ButtonRestart->isEnabled());
    // Even after the main window has been deactivated, Restart resumes the game unpaused and still
    // in Play.
    main.FormDeactivate();
    o.ButtonRestart->click();
    EXPECT_FALSE(o.isVisible());
    EXPECT_FALSE(game.State().Paused);
    EXPECT_TRUE(game.InPhase(TPhase::Play)) << "the game goes on where it stood";
}

// close() returns false for the help, options and main windows, so all three stay open. Only the
// windows' own buttons, such as OK in help, hide them.
TEST_F(Windows, CloseRequestsReachNoDialogAndNoDisabledWindow) {
    TFormOption& o = *FormOption;
    o.Show();
    o.ButtonHelp->click();
    // A box, Alt+F4 or a taskbar asks the window to close: refused.
    EXPECT_FALSE(FormHelp->close());
    EXPECT_FALSE(o.close());
    EXPECT_FALSE(main.close()) << "the main window is disabled behind the options window";
    EXPECT_TRUE(FormHelp->isVisible());
    EXPECT_TRUE(o.isVisible());
    // The windows' own buttons still close them.
    FormHelp->Button_OK->click();
    EXPECT_FALSE(FormHelp->isVisible());
    EXPECT_TRUE(o.isEnabled());
}

// The options window and its controls are checked at fixed sizes and positions.
TEST_F(Windows, OptionsAndHelpCarryTheirComponents) {
    TFormOption& o = *FormOption;
    EXPECT_EQ(o.Caption(), "鈴星鉱おぷしょん");
    EXPECT_EQ(o.size(), QSize(492, 255));
    EXPECT_EQ(o.ButtonStart->geometry(), QRect(16, 152, 89, 49));
    EXPECT_EQ(o.ButtonExit->text(), "終決");
    EXPECT_EQ(o.RadioGroup_Player4Control->geometry(), QRect(200, 152, 225, 41));
    EXPECT_EQ(o.RadioGroup_Player2Control->Button(3)->text(), "赤い彗星");
    EXPECT_EQ(o.RadioGroup_GameProgress->title(), "げぇむ進行方法");
    // The key legend panel is looked up by its object name, so renaming it would break both this
    // lookup and any code that looks it up the same way.
    auto* key = o.findChild<TPanel*>("Panel_Player3CtrRight");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->Caption(), ":");
    EXPECT_EQ(key->geometry(), QRect(32, 16, 17, 17));
    EXPECT_EQ(o.ImageTitle->pixmap().size(), QSize(169, 121));
    // Items fill the columns one after the other.
    EXPECT_LT(o.RadioGroup_Player1Control->Button(1)->x(), o.RadioGroup_Player1Control->Button(2)->x());
    // Buttons 0 and 1 share a column and button 2 starts the next.
    EXPECT_EQ(o.RadioGroup_Player1Control->Button(0)->x(), o.RadioGroup_Player1Control->Button(1)->x());

    EXPECT_EQ(FormHelp->Caption(), "簡易説明書");
    const QStringList lines = FormHelp->Memo_Help->Lines();
    // The help text has exactly 20 lines, and the last of them is empty.
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines[2], "『２の「一度にめくった枚数 － １」乗』両が");
    EXPECT_EQ(lines[9], "人力以外にすればCOMが担当します。");
    EXPECT_TRUE(lines[19].isEmpty());
    EXPECT_TRUE(FormHelp->Memo_Help->isReadOnly());
}

// With seat 1 as COM, the opening opens set.wav once and then plays it on each of its 16 ticks.
// Those are the first 17 traced cues.
TEST_F(Windows, CuesComeAtTheirMoments) {
    game.SetSeat(1, 3);
    game.Start();
    game.RunOpening();
    std::vector<std::string> opening(cues.begin(), cues.begin() + 17);
    std::vector<std::string> expected = {"open set.wav"};
    expected.insert(expected.end(), 16, "play set.wav");
    EXPECT_EQ(opening, expected);
    cues.clear();
    // Play until a capture flashes: the flash opens and plays set.wav on the tick after the placement.
    for (int i = 0; i < 200 && cues.empty(); ++i) game.Tick();
    ASSERT_GE(cues.size(), 2u);
    EXPECT_EQ(cues[0], "open set.wav");
    EXPECT_EQ(cues[1], "play set.wav");
    EXPECT_TRUE(game.State().FlipList().Flashed);
    cues.clear();
    // A single tick after quitting is enough to open and play cong.wav.
    main.Button_QuitClick();
    game.Tick();
    EXPECT_EQ(cues, (std::vector<std::string>{"open cong.wav", "play cong.wav"}));
    // The test runs in the normal working folder, so the cue files are found and no error is
    // reported.
    EXPECT_TRUE(TakeReportedErrors().empty()) << "the shipped sound files open";
}

// Moving to an empty temporary folder means the relative cue names resolve to nothing. Even so,
// the game reaches Play, updates its panels, and finishes in the usual 42 ticks.
TEST_F(Windows, AMissingSoundIsReportedOnceAndTheGameGoesOn) {
    QTemporaryDir empty;
    const auto home = std::filesystem::current_path();
    std::filesystem::current_path(empty.path().toStdString());
    game.SetSeat(1, 3);
    game.SetSeat(2, 3);
    game.Start();
    game.RunOpening();
    EXPECT_TRUE(game.InPhase(TPhase::Play));
    EXPECT_EQ(main.BallPanel(1)->Caption(), QString::number(game.State().Player(1).Stones) + " 坪");
    const int ticks = [&] {
        main.Button_QuitClick();
        return game.RunUntilIdle(100);
    }();
    // The working folder is restored before any ASSERT, so a failure cannot leave later tests
    // running in the temporary folder.
    std::filesystem::current_path(home);
    EXPECT_EQ(ticks, 42);
    EXPECT_TRUE(FormResult->isVisible());
    QCoreApplication::processEvents();
    // set.wav was opened many times, both in the opening and on the way to the results, yet
    // exactly one error is reported and it names that file.
    const auto reported = TakeReportedErrors();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("set.wav"), std::string::npos) << reported[0];
}

// With Null output no sound device is used. Each bad file must throw EMCIDeviceError from Open,
// with a message that names the file and gives more than the name. Afterwards the player is not
// open and Play throws. Only the missing file has the cause MissingFile; the empty, text and
// 30-byte files have BadFile.
TEST(MediaPlayer, BadFilesRaiseAClearError) {
    TMediaPlayer::Output = TMediaPlayer::TOutput::Null;
    QTemporaryDir dir;
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return dir.filePath(name);
    };
    // lost.wav from the assets folder provides real sound data, which is cut to make the broken
    // and shortened files.
    QFile good(QStringLiteral(SUZUBOSHI_ASSETS_DIR "/lost.wav"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray wav = good.readAll();
    const QString files[] = {
        dir.filePath("missing.wav"),
        write("empty.wav", {}),
        write("text.wav", "this is not a sound at all, just words"),
        write("cut.wav", wav.left(30)),
    };
    TMediaPlayer player(nullptr);
    for (const QString& file : files) {
        player.FileName = file;
        try {
            player.Open();
            ADD_FAILURE() << file.toStdString() << " opened";
        } catch (const EMCIDeviceError& e) {
            EXPECT_NE(std::string(e.what()).find(file.toStdString()), std::string::npos) << e.what();
            EXPECT_GT(std::string(e.what()).size(), file.size() + 5) << "the error says why";
            EXPECT_EQ(e.Cause, file == files[0] ? EMCIDeviceError::TCause::MissingFile : EMCIDeviceError::TCause::BadFile)
                << file.toStdString();
        }
        EXPECT_FALSE(player.IsOpen());
        EXPECT_THROW(player.Play(), EMCIDeviceError);
    }
    // Half of a good file still opens with a positive length. With Null output, Play leaves the
    // position at the end straight away.
    player.FileName = write("short.wav", wav.left(wav.size() / 2));
    EXPECT_NO_THROW(player.Open()) << "a shortened file still holds the sound before its cut";
    EXPECT_GT(player.Length(), 0);
    player.Play();
    EXPECT_EQ(player.Position(), player.Length());
}

// The player's rules over time: a cue played on every tick of a clock, as the opening plays set.wav
// on each of its sixteen 40 ms ticks. A play while the sound plays changes nothing; the first play
// after its end starts it again.
struct TimelineCase {
    // Names the case and becomes the generated test name through CaseName.
    const char* name;
    // Sound length and tick spacing are in milliseconds, and ticks is how many ticks are run.
    int soundMs, tickMs, ticks;
    // Lists the ticks at which Play is expected to start the sound.
    std::vector<int> startTicks;
};
class CueTimeline : public ::testing::TestWithParam<TimelineCase> {};

// Ticks fall at 1000+k·tickMs ms. Play returns 0 when it starts the sound and a negative value
// when it leaves it alone. A sound ends at its end time exactly: for 80 ms started at 1000, the
// tick at 1080 starts it again. For 420 ms, the tick at 1400 is still playing, and tick 11 at 1440
// restarts it.
TEST_P(CueTimeline, PlaysOnTicksStartTheSoundOnlyWhenItHasEnded) {
    const TimelineCase& c = GetParam();
    const qint64 bytesPerSecond = 44100;   // 22,050 frames of 16 bits
    TCueTimeline timeline;
    // The length in bytes is ms × 44100 / 1000, so 75 ms becomes 3307 bytes.
    timeline.Load(c.soundMs * bytesPerSecond / 1000, bytesPerSecond);
    std::vector<int> started;
    for (int tick = 0; tick < c.ticks; ++tick) {
        const qint64 now = 1000 + static_cast<qint64>(tick) * c.tickMs;
        const qint64 from = timeline.Play(now);
        if (from >= 0) {
            EXPECT_EQ(from, 0) << "a sound starts from its beginning, tick " << tick;
            started.push_back(tick);
        }
        // The sound plays on every tick, whether that tick started it or it was already running.
        EXPECT_TRUE(timeline.Playing(now)) << "tick " << tick;
    }
    EXPECT_EQ(started, c.startTicks);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CueTimeline,
    ::testing::Values(TimelineCase{"set.wav of 75 ms on the opening ticks: every other tick", 75, 40, 16, {0, 2, 4, 6, 8, 10, 12, 14}},
                      TimelineCase{"a sound shorter than a tick: every tick", 30, 40, 6, {0, 1, 2, 3, 4, 5}},
                      TimelineCase{"a sound of exactly two ticks: every other tick", 80, 40, 6, {0, 2, 4}},
                      TimelineCase{"lost.wav of 420 ms: every eleventh tick", 420, 40, 16, {0, 11}}),
    [](const auto& info) { return CaseName(info.param.name); });

// Loading 4410 bytes at 44100 a second gives 100 ms. Played at 500, it reaches 50 ms × 44.1 = 2205
// bytes at 550 and ends at 600.
TEST(CueTimelineRules, OpeningAgainStandsAtTheBeginningAndThePositionRunsWithTheClock) {
    TCueTimeline timeline;
    timeline.Load(4410, 44100);   // 100 ms
    EXPECT_EQ(timeline.Position(0), 0);
    EXPECT_FALSE(timeline.Playing(0)) << "an opened sound waits for play";
    ASSERT_EQ(timeline.Play(500), 0);
    EXPECT_EQ(timeline.Position(550), 2205);
    EXPECT_EQ(timeline.EndMs(), 600);
    EXPECT_EQ(timeline.Play(560), -1) << "playing already";
    // A fresh Load stops the current sound, so Play at once starts the new one. Started at 570, it
    // ends at 670, and at 700 Position holds at 4410 and Playing is false.
    timeline.Load(4410, 44100);   // open again, cutting it off
    EXPECT_FALSE(timeline.Playing(570));
    EXPECT_EQ(timeline.Play(570), 0) << "the new sound starts at once";
    EXPECT_EQ(timeline.Position(700), 4410);
    EXPECT_FALSE(timeline.Playing(700));
    // After Clear nothing is loaded, so Play refuses to start.
    timeline.Clear();
    EXPECT_EQ(timeline.Play(800), -1) << "nothing open, nothing starts";
}

// What a player reads when a cue fails: what happened and what to do, in the game's words, and the
// sound system's text on a second line. One box per run.
struct FailureCase {
    const char* name;
    // The text is written as set.wav, so it holds no sound data.
    const char* file;             // written into the game's folder, or nullptr
    // Selects the sound output for the test, and Absent means there is none.
    TMediaPlayer::TOutput output;
    // Lists the parts the first line must contain, where FOLDER stands for the folder the game
    // runs in.
    std::vector<const char*> firstLine;
};
class CueFailure : public ::testing::TestWithParam<FailureCase> {};

// For the Absent case the game runs in the assets folder, where set.wav is good and the failure
// can only come from the output. The other cases run in the temporary folder. The cue is opened,
// played and opened again, and only one report may come of it.
TEST_P(CueFailure, TheBoxSaysWhatHappenedAndWhatToDo) {
    const FailureCase& c = GetParam();
    QTemporaryDir folder;
    if (c.file) {
        QFile f(folder.filePath(QStringLiteral("set.wav")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.file);
    }
    const auto home = std::filesystem::current_path();
    std::filesystem::current_path(c.output == TMediaPlayer::TOutput::Absent ? SUZUBOSHI_ASSETS_DIR : folder.path().toStdString());
    THeadlessGame game(5);
    TakeReportedErrors();
    TMediaPlayer::Output = c.output;
    game.Main().OpenCue(QStringLiteral("set.wav"));
    game.Main().PlayCue();
    game.Main().OpenCue(QStringLiteral("set.wav"));
    // Output is set back to Null before the folder is restored, so later tests get no missing
    // output.
    TMediaPlayer::Output = TMediaPlayer::TOutput::Null;
    // The folder is read while still inside it and in native form, which is how the message writes
    // it.
    const QString here = QDir::toNativeSeparators(QDir::currentPath());
    std::filesystem::current_path(home);
    QCoreApplication::processEvents();
    const auto reported = TakeReportedErrors();
    ASSERT_EQ(reported.size(), 1u) << "one box";
    const QStringList lines = QString::fromStdString(reported[0]).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << reported[0];
    for (const char* part : c.firstLine) {
        const QString expected = QString::fromUtf8(part).replace(QStringLiteral("FOLDER"), here);
        EXPECT_TRUE(lines[0].contains(expected)) << lines[0].toStdString() << "\nlacks " << expected.toStdString();
    }
    EXPECT_TRUE(lines[0].contains(QStringLiteral("ゲームは音なしで続きます"))) << lines[0].toStdString();
    // The second line holds the sound system's own text, prefixed by the file name.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("set.wav: "))) << "the technical text: " << lines[1].toStdString();
    EXPECT_GT(lines[1].size(), 12);
}

// The three causes are a missing file, a file with no sound data, and no sound output. Only the
// output case leaves the folder out of its message.
INSTANTIATE_TEST_SUITE_P(
    Causes, CueFailure,
    ::testing::Values(FailureCase{"a missing file names the folder the game runs in", nullptr, TMediaPlayer::TOutput::Null,
                                  {"「set.wav」", "ゲームを起動したフォルダ「FOLDER」", "見つかりません", "置く"}},
                      FailureCase{"a file without sound asks for a good one", "no sound in here", TMediaPlayer::TOutput::Null,
                                  {"「set.wav」", "FOLDER", "読めません", "置き換えて"}},
                      FailureCase{"no sound output: the game goes on without sound", nullptr, TMediaPlayer::TOutput::Absent,
                                  {"音の出力先がありません", "サウンドの設定"}}),
    [](const auto& info) { return CaseName(info.param.name); });
}  // namespace
