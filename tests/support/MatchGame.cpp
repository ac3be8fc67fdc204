// SPDX-License-Identifier: GPL-3.0-or-later
#include "MatchGame.h"

void TMatchGame::RunOpening() {
    for (int i = 0; i < 18 && !InPhase(TPhase::Play); ++i) Tick();
    Tick();   // the first play tick
}
