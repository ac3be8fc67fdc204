// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Game controllers through SDL's game controller interface, without any SDL window. A thread of their
// own initialises SDL and sleeps until a controller device has something to say (or a held direction
// is due to repeat), then turns what it reads into seat moves for the game.
#include <functional>
#include <memory>
#include <string>

#include "PadInput.h"

class TControllers {
public:
    // Called on the controllers' thread for every move of a controller that holds a seat (1..4).
    using TSink = std::function<void(int seat, TPadAction action)>;
    struct TOptions {
        // Real devices are ignored and only virtual controllers count: tests on machines with pads.
        bool virtualOnly = false;
        // The folder of the kernel's input devices: their activity, and devices coming and going, wake
        // the thread. Empty: none.
        std::string inputDir = "/dev/input";
    };

    TControllers(TSink sink, TOptions options);
    // Stops the thread and shuts SDL down.
    ~TControllers();
    TControllers(const TControllers&) = delete;
    TControllers& operator=(const TControllers&) = delete;

    // Starts the thread. Whether SDL could initialise is known through Ready(); when it cannot (no
    // access to the input devices, no joystick support), nothing else happens.
    void Start();
    // Waits for the thread's start-up; true when SDL initialised.
    bool Ready();
    // Called on the controllers' thread whenever a seat is taken (true) or freed (false). Set it
    // before Start.
    std::function<void(int seat, bool taken)> OnSeat;

    // Virtual controllers with a standard controller's mapping, standing in for hardware in tests.
    // Each call runs on the controllers' thread and returns once the events it caused are handled.
    // A handle, or -1. The name is part of the controller's identity: a controller attached again under
    // the same name counts as plugged in again.
    int AttachVirtual(const std::string& name = "Virtual controller");
    bool DetachVirtual(int handle);
    bool SetVirtualButton(int handle, TPadControl control, bool down);
    // The same without waiting: the thread wakes as for a device's own event (measurements).
    void SetVirtualButtonLater(int handle, TPadControl control, bool down);
    // The left stick, axes -32768..32767, y growing downwards.
    bool SetVirtualStick(int handle, int x, int y);
    // The seat of a virtual controller (0: none), and the player index SDL holds for it (-1: none).
    int VirtualSeat(int handle);
    int VirtualPlayerIndex(int handle);
    // Times the thread woke up since the start (measurement of the wait).
    long long Wakeups();

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};
