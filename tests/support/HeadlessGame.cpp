// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessGame.h"

#include <stdexcept>

#include "game/Random.h"

namespace {
std::vector<std::string>& Reported() {
    static std::vector<std::string> reported;
    return reported;
}
}  // namespace

std::vector<std::string> TakeReportedErrors() {
    std::vector<std::string> taken;
    taken.swap(Reported());
    return taken;
}

THeadlessGame::THeadlessGame(std::uint64_t seed) {
    if (!Application) throw std::logic_error("the application object must exist");
    Application->OnException = [](const QString& message) { Reported().push_back(message.toStdString()); };
    windows_ = std::make_unique<TOwnedGameWindows>();
    FormMain->State->Rng.Seed(seed);
}

THeadlessGame::~THeadlessGame() = default;

void THeadlessGame::SetSeat(int seat, int item) {
    FormOption->SeatGroup(seat)->Button(item)->click();
}

void THeadlessGame::SetRealTime(bool realTime) {
    FormOption->RadioGroup_GameProgress->Button(realTime ? 0 : 1)->click();
}

void THeadlessGame::Start() { FormMain->StartGame(); }

void THeadlessGame::Tick() {
    if (!FormMain->State->GetPaused()) FormMain->Tick();
    if (AfterTick) AfterTick();
}

void THeadlessGame::RunOpening() {
    for (int i = 0; i < 18 && !InPhase(TPhase::Play); ++i) Tick();
    Tick();   // the first play tick
}

int THeadlessGame::RunUntilIdle(int maxTicks) {
    for (int ticks = 1; ticks <= maxTicks; ++ticks) {
        Tick();
        if (InPhase(TPhase::Idle)) return ticks;
    }
    return -1;
}

void SetBoard(TSuzuboshi& state, const std::vector<std::string>& rows) {
    if (rows.size() != 12) throw std::invalid_argument("a board has 12 rows");
    for (int y = 0; y < 12; ++y) {
        if (rows[static_cast<size_t>(y)].size() != 12) throw std::invalid_argument("a row has 12 cells");
        for (int x = 0; x < 12; ++x) {
            const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            state.SetCell(x, y, c == '.' ? 0 : c - '0');
        }
    }
}

std::vector<std::string> Rows(std::initializer_list<std::pair<int, std::string>> lines) {
    std::vector<std::string> rows(12, std::string(12, '.'));
    for (const auto& [y, line] : lines) rows[static_cast<size_t>(y)] = line;
    return rows;
}

bool TableMatchesFullScan(const TSuzuboshi& state) {
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 12; ++y)
            for (int p = 1; p <= 4; ++p)
                if (state.Evaluation[x][y][p] != CountFlips(state, x, y, p)) return false;
    return true;
}
