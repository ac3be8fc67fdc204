// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessGame.h"

#include <stdexcept>

#include "game/Random.h"

namespace {
// Built on first use and shared by every THeadlessGame, so errors from all games go into one list.
std::vector<std::string>& Reported() {
    static std::vector<std::string> reported;
    return reported;
}
}  // namespace

std::vector<std::string> TakeReportedErrors() {
    std::vector<std::string> taken;
    // Swapping leaves the list empty, so each error is returned by one call only.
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
    // During a truce the game tick is skipped, but AfterTick still runs.
    if (!FormMain->State->GetPaused()) FormMain->Tick();
    if (AfterTick) AfterTick();
}

void THeadlessGame::RunOpening() {
    // Waits at most 18 ticks for the play phase; the extra tick below runs even if play never
    // came.
    for (int i = 0; i < 18 && !InPhase(TPhase::Play); ++i) Tick();
    Tick();   // the first play tick
}

int THeadlessGame::RunUntilIdle(int maxTicks) {
    // Counting starts at 1: idle after the first tick returns 1, and a maxTicks of 0 or less
    // returns -1 without ticking.
    for (int ticks = 1; ticks <= maxTicks; ++ticks) {
        Tick();
        if (InPhase(TPhase::Idle)) return ticks;
    }
    return -1;
}

