// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ways out that come from outside the windows: SIGINT, SIGTERM and SIGHUP (a terminal's Ctrl+C, a
// shutdown, the end of a desktop session) end the program as its own exit button does, so that what
// it keeps is written first; the signal is then raised again, so the parent sees how the program ended.
#include <functional>

// From here on the three signals call `end` from the message loop. A second signal while the first is
// being handled ends the program at once.
void EndOnSignals(std::function<void()> end);
// The signal that ended the program, or 0.
int CaughtSignal();
// Ends the process by the caught signal, with its default action; returns when none was caught.
void RaiseCaughtSignal();
