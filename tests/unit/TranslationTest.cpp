// SPDX-License-Identifier: GPL-3.0-or-later
// The windows in the player's language: the language a desktop's environment chooses, every text of
// the translations finished, and every text of the windows fitting its box in both languages.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>
#include <QXmlStreamReader>
#include <memory>

#include "forms/Help.h"
#include "forms/Option.h"
#include "forms/Result.h"
#include "i18n/Text.h"
#include "i18n/Translations.h"
#include "main/Main.h"
#include "support/HeadlessGame.h"

namespace {
struct TChoice {
    const char *language, *lcAll, *lcMessages, *lang;
    TLanguage chosen;
};

TEST(Language, IsChosenAsDesktopProgramsChooseIt) {
    using enum TLanguage;
    const TChoice cases[] = {
        {nullptr, nullptr, nullptr, nullptr, Japanese},               // nothing set
        {nullptr, nullptr, nullptr, "C", Japanese},
        {nullptr, nullptr, nullptr, "C.UTF-8", Japanese},
        {nullptr, nullptr, nullptr, "POSIX", Japanese},
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", Japanese},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", English},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", English},          // any other language: English
        {"", "", "", "fr_FR.UTF-8", English},                         // empty is not set
        {nullptr, nullptr, "ja_JP.UTF-8", "en_GB.UTF-8", Japanese},  // the messages locale before LANG
        {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", nullptr, English},   // LC_ALL before both
        {"ja", nullptr, nullptr, "en_US.UTF-8", Japanese},            // LANGUAGE first
        {"en", nullptr, nullptr, "ja_JP.UTF-8", English},
        {"en", nullptr, nullptr, nullptr, English},                   // also without a locale
        {"fr:ja", nullptr, nullptr, nullptr, English},                // the list's first entry decides
        {"ja_JP:en", nullptr, nullptr, "C", Japanese},
        {":", nullptr, nullptr, "en_US.UTF-8", English},              // a list without an entry
    };
    for (const TChoice& c : cases) {
        auto text = [](const char* v) { return v ? std::string("\"") + v + "\"" : std::string("unset"); };
        EXPECT_EQ(ChooseLanguage(c.language, c.lcAll, c.lcMessages, c.lang), c.chosen)
            << "LANGUAGE " << text(c.language) << ", LC_ALL " << text(c.lcAll) << ", LC_MESSAGES " << text(c.lcMessages) << ", LANG "
            << text(c.lang);
    }
}

// Every text the program shows has its English, finished.
TEST(Translations, EveryTextHasAFinishedEnglishTranslation) {
    QFile file(QStringLiteral(SUZUBOSHI_SOURCE_DIR "/i18n/suzuboshi_en.ts"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    int messages = 0;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
            ++messages;
        } else if (xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            const QString text = xml.readElementText();
            EXPECT_TRUE(type.isEmpty()) << source.toStdString() << ": " << type.toStdString();
            EXPECT_FALSE(text.isEmpty()) << source.toStdString() << " has no English";
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_GT(messages, 10);
}

// The windowless texts: filled in as QString::arg fills, in the language loaded (the command loads it
// without an application object).
TEST(Translations, TextsWithoutWindowsAreFilledInAndTranslated) {
    const std::pair<std::string, const char*> fills[] = {
        {TText("%1 と %2").Arg("a").Arg("b"), "a と b"},
        {TText("%2 ティックで %1").Arg("Player 1").Arg(25), "25 ティックで Player 1"},   // the lowest marker first
        {TText("%1 / %1").Arg(std::uint64_t{7}), "7 / 7"},
        {TText("no marker").Arg("x"), "no marker"},
        {TText("100%").Arg("x"), "100%"},
    };
    for (const auto& [filled, want] : fills) EXPECT_EQ(filled, want);

    ASSERT_TRUE(LoadTranslations(TLanguage::English));
    EXPECT_EQ(Text("TCommandLine", "余分な引数「%1」").Arg("x").Str(), "unexpected argument \"x\"");
    EXPECT_EQ(Text("TReplay", "開けません: %1").Arg("gone").Str(), "cannot open: gone");
    EXPECT_EQ(Text("TCommandLine", "not a text of the program").Str(), "not a text of the program");
    ASSERT_TRUE(LoadTranslations(TLanguage::Japanese));
    EXPECT_EQ(Text("TCommandLine", "余分な引数「%1」").Arg("x").Str(), "余分な引数「x」");
}

// The windows made in a language: the translations installed first, as the program does.
class InLanguage : public ::testing::TestWithParam<TLanguage> {
protected:
    void SetUp() override {
        ASSERT_TRUE(InstallTranslations(GetParam()));
        game = std::make_unique<THeadlessGame>(1);
    }
    void TearDown() override {
        game.reset();
        InstallTranslations(TLanguage::Japanese);
    }
    std::unique_ptr<THeadlessGame> game;
};

TEST_P(InLanguage, TheWindowsSpeakIt) {
    const bool english = GetParam() == TLanguage::English;
    TFormMain& main = game->Main();
    EXPECT_EQ(main.windowTitle(), english ? QStringLiteral("Suzuboshi") : QStringLiteral("鈴星鉱"));
    main.SetTruce(true);
    EXPECT_EQ(main.windowTitle(), english ? QStringLiteral("Suzuboshi (truce)") : QStringLiteral("鈴星鉱(休戦中)"));
    EXPECT_EQ(main.Button_Quit->text(), english ? QStringLiteral("Results") : QStringLiteral("結果清算"));
    EXPECT_EQ(FormOption->windowTitle(), english ? QStringLiteral("Suzuboshi options") : QStringLiteral("鈴星鉱おぷしょん"));
    EXPECT_EQ(FormOption->ButtonHelp->text(), english ? QStringLiteral("Help") : QStringLiteral("説明書召喚"));
    EXPECT_EQ(FormOption->SeatGroup(2)->Button(2)->text(), english ? QStringLiteral("Night Crows") : QStringLiteral("夜鴉衆"));
    EXPECT_EQ(FormOption->RadioGroup_GameProgress->title(), english ? QStringLiteral("How the game runs") : QStringLiteral("げぇむ進行方法"));
}

// No text is clipped: each button's and each radio item's text fits the box it is drawn in, with the
// box's own font.
TEST_P(InLanguage, EveryTextFitsItsBox) {
    std::vector<QWidget*> windows = {&game->Main(), FormOption};
    for (QWidget* window : windows) {
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            const int text = QFontMetrics(button->font()).horizontalAdvance(button->text());
            EXPECT_LE(text + 8, button->width()) << button->objectName().toStdString() << " \"" << button->text().toStdString() << "\"";
        }
        for (QRadioButton* item : window->findChildren<QRadioButton*>())
            EXPECT_LE(item->sizeHint().width(), item->width()) << "\"" << item->text().toStdString() << "\"";
    }
    for (TRadioGroup* group : {FormOption->SeatGroup(1), FormOption->SeatGroup(2), FormOption->SeatGroup(3), FormOption->SeatGroup(4),
                               FormOption->RadioGroup_GameProgress}) {
        const int title = QFontMetrics(group->font()).horizontalAdvance(group->title());
        EXPECT_LE(title + 16, group->width()) << "\"" << group->title().toStdString() << "\"";
    }
}

// The panels' texts, with the longest the game writes in them: the designed Japanese at its own sizes,
// English drawn smaller where it is wider than its box, but never below two thirds of its size.
TEST_P(InLanguage, ThePanelsTextsFitTheirBoxes) {
    TFormMain& main = game->Main();
    main.ShowNoMovePopup(1);
    main.ShowIncomePopup(2, 131072);
    main.ShowBanner(TBanner::Over);
    for (int p = 1; p <= 4; ++p) main.BallPanel(p)->SetCaption(TFormMain::tr("%1 坪").arg(144));
    for (TPanel* panel : main.Panels()) {
        if (panel->Caption().isEmpty()) continue;
        const std::string what = panel->objectName().toStdString() + " \"" + panel->Caption().toStdString() + "\"";
        const int width = QFontMetrics(panel->Font()).horizontalAdvance(panel->Caption());
        if (!panel->ShrinkToFit) {
            EXPECT_LE(width, panel->width()) << what;
            continue;
        }
        const QFont fitting = panel->FittingFont(panel->width());
        EXPECT_LE(QFontMetrics(fitting).horizontalAdvance(panel->Caption()), panel->width()) << what;
        // The pop-ups shrink whatever their language: their numbers grow without bound.
        if (panel->objectName().startsWith(QStringLiteral("Panel_ShowScore"))) continue;
        EXPECT_GE(3 * fitting.pixelSize(), 2 * panel->Font().pixelSize()) << what << " shrinks too far";
    }
}

// The result window with wide figures: the three columns side by side within the window, the winner
// and every rank within their places. English fits even the widest a game can end with (its figures
// drawn smaller there); the Japanese is as designed, and fits every figure a game reaches in play.
TEST_P(InLanguage, TheResultsFitTheirWindow) {
    const bool english = GetParam() == TLanguage::English;
    for (const std::int64_t money : {12345678LL, 17179869184LL}) {
        if (!english && money > 12345678LL) continue;
        TMatchResults results;
        for (int p = 1; p <= 4; ++p) results.seats[static_cast<std::size_t>(p)] = {money, 144, money * 144 * 144, p, 4 - p};
        results.winner = 1;
        game->Main().ShowResults(results);
        const TFormResult& window = *FormResult;
        for (int p = 1; p <= 4; ++p) {
            const TLabel* first = window.ScoreLabel(p, 0);
            const TLabel* last = window.ScoreLabel(p, 2);
            EXPECT_GE(first->Left(), 0) << first->Caption().toStdString();
            EXPECT_LE(last->Left() + last->Width(), window.width()) << last->Caption().toStdString();
            const TLabel* rank = window.RankLabel(p);
            const int right = p < 4 ? window.RankLabel(p + 1)->Left() : window.width();
            EXPECT_LE(rank->Left() + rank->Width(), right) << rank->Caption().toStdString();
        }
        const TPanel* winner = window.Panel_Winner;
        EXPECT_LE(QFontMetrics(winner->Font()).horizontalAdvance(winner->Caption()), winner->width()) << winner->Caption().toStdString();
    }
    EXPECT_EQ(FormResult->ScoreLabel(1, 2)->Caption(), english ? QStringLiteral(" = 356,241,767,399,424 pts")
                                                               : QStringLiteral(" ＝ 2559億9997万9008点"));
}

// The help text: each line on one line of its box, every line within the box's height.
TEST_P(InLanguage, TheHelpFitsItsBox) {
    const TMemo* memo = FormHelp->Memo_Help;
    const QStringList lines = HelpLines();
    // Inside the box's frame and the text's margin; each line as tall as the font, as the box sets them.
    const int margin = static_cast<int>(memo->document()->documentMargin());
    const int room = memo->contentsRect().width() - 2 * margin;
    for (const QString& line : lines) EXPECT_LE(QFontMetrics(memo->font()).horizontalAdvance(line), room) << line.toStdString();
    EXPECT_EQ(memo->Lines(), lines);
    qsizetype shown = lines.size();   // the blank lines after the text take no room that matters
    while (shown > 0 && lines[shown - 1].isEmpty()) --shown;
    EXPECT_LE(static_cast<int>(shown) * memo->font().pixelSize() + 2 * margin, memo->contentsRect().height());
    if (GetParam() == TLanguage::English) EXPECT_TRUE(lines.join(QLatin1Char(' ')).contains(QStringLiteral("Reversi")));
}

INSTANTIATE_TEST_SUITE_P(Both, InLanguage, ::testing::Values(TLanguage::Japanese, TLanguage::English),
                         [](const auto& info) { return info.param == TLanguage::English ? "English" : "Japanese"; });
}  // namespace
