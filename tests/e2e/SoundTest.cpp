// SPDX-License-Identifier: GPL-3.0-or-later
// The opening's cues heard from the real game: the sound server's silent sink is recorded while a game
// is dealt, and the starts of set.wav are counted in the recording.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "Desktop.h"
#include "support/Onsets.h"

namespace {
const QString Assets = QStringLiteral(SUZUBOSHI_ASSETS_DIR);

TEST(Sound, TheOpeningIsHeardAsOneStartEveryOtherTick) {
    TSamples cue;
    ASSERT_TRUE(LoadSamples((Assets + QStringLiteral("/set.wav")).toStdString(), cue));
    TGame game(Assets);
    QString error;
    ASSERT_TRUE(game.Started(error)) << error.toStdString();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("opening.wav"));
    Desktop->StartRecording(file);   // at the cues' own rate, one channel
    TDesktop::Click(game.OptionRect.x() + 60, game.OptionRect.y() + 176);   // the start button
    TDesktop::Sleep(1500);   // the opening's sixteen ticks and a little more
    Desktop->StopRecording();

    TSamples recording;
    ASSERT_TRUE(LoadSamples(file.toStdString(), recording));
    ASSERT_EQ(recording.rate, cue.rate);
    // set.wav lasts 75 ms and is played on each of the sixteen 40 ms ticks: a play while it sounds
    // does nothing, so it starts on every other tick, eight times. A little slack for a busy machine;
    // an output that takes its sound in big blocks is heard two or three times.
    const std::vector<long> starts = FindStarts(recording.mono, cue.mono, cue.rate / 100, 0.9, cue.rate / 100);
    EXPECT_GE(starts.size(), 6u) << "starts of set.wav heard in the opening";
    EXPECT_LE(starts.size(), 9u);
    // Starts come about 80 ms apart, never closer than a tick.
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_GE(starts[i] - starts[i - 1], cue.rate * 35 / 1000) << "start " << i;
}
}  // namespace
