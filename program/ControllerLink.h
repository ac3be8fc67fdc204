// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game controllers of the main window: started with the program, each seated controller's moves
// go to the main window's seat commands on the user-interface thread.
#include <memory>

class TControllers;
class TFormMain;

class TControllerLink {
public:
    // Starts the controllers for the form. virtualOnly: real devices are ignored (tests).
    TControllerLink(TFormMain& form, bool virtualOnly);
    // Stops the controllers; moves still queued for the form are dropped with it.
    ~TControllerLink();
    TControllers& Controllers() { return *controllers_; }

    // The controllers of the program: real ones, or, when the environment variable
    // SUZUBOSHI_TEST_PADS_FD gives the number of a pipe the program inherited, only virtual ones that
    // the command lines read from that pipe attach and press (the end-to-end tests).
    static std::unique_ptr<TControllerLink> ForProgram(TFormMain& form);

    // Moves of one seat waiting for the user-interface thread at most: a controller that floods
    // events cannot flood the game.
    static constexpr int MaxPending = 32;

private:
    struct TScript;
    std::unique_ptr<TControllers> controllers_;
    std::unique_ptr<TScript> script_;
};
