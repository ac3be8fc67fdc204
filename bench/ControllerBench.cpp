// SPDX-License-Identifier: GPL-3.0-or-later
// Game controllers in the real event loop with the real windows, offscreen: a controller's press to
// its cursor drawn beside a key's, and the processor time of play and truce with four idle
// controllers against none. A plain program, as bench_clock: wall-clock behaviour is the point.
#include <Artwork.h>
#include <SDL.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QStyleFactory>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Measure.h"
#include "BenchProgram.h"
#include "controllers/Controllers.h"
#include "forms/Help.h"
#include "forms/Option.h"
#include "forms/Result.h"
#include "program/ControllerLink.h"
#include "main/Main.h"
#include "platform/Application.h"
#include "platform/Fonts.h"
#include "platform/MediaPlayer.h"

namespace {
using Clock = std::chrono::steady_clock;

// Processes events for a while.
void Run(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// Waits in the real event loop (the application's own idle timer) for `ms`.
void Loop(int ms) {
    QTimer::singleShot(ms, Qt::PreciseTimer, [] { QApplication::exit(0); });
    QApplication::exec();
}

struct TCpu {
    const char* name;
    double percent;
    int ticks;
};

// Processor use of `ms` in the real event loop.
TCpu Measure(const char* name, int ms, int& ticks) {
    ticks = 0;
    const double cpu0 = ProcessorSeconds();
    const auto wall0 = Clock::now();
    Loop(ms);
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    return {name, 100.0 * (ProcessorSeconds() - cpu0) / wall, ticks};
}

// The same four idle controllers read through a thread blocked in SDL_WaitEvent, for comparison:
// without a window SDL waits by checking every millisecond.
struct TWaitEventReader {
    std::thread thread;
    std::atomic<bool> quit{false};
    bool ok = false;
    TWaitEventReader() {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
        SDL_SetHint(SDL_HINT_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT, "0x5a5b/0x0004");
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
        for (int i = 0; i < 4; ++i) {
            SDL_VirtualJoystickDesc desc{};
            desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            desc.naxes = SDL_CONTROLLER_AXIS_MAX;
            desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
            desc.vendor_id = 0x5a5b;
            desc.product_id = 0x0004;
            desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
            desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
            desc.name = "Virtual controller";
            SDL_JoystickAttachVirtualEx(&desc);
        }
        ok = true;
        thread = std::thread([this] {
            SDL_Event e;
            while (!quit && SDL_WaitEvent(&e))
                if (e.type == SDL_CONTROLLERDEVICEADDED) SDL_GameControllerOpen(e.cdevice.which);
        });
    }
    ~TWaitEventReader() {
        if (!ok) return;
        quit = true;
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        SDL_PushEvent(&e);
        thread.join();
        SDL_Quit();
    }
};
}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    int presses = 200;
    bool quick = false;   // a check that everything runs: the figures decide nothing
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seconds=", 10) == 0) seconds = std::atof(argv[i] + 10);
        if (std::strncmp(argv[i], "--presses=", 10) == 0) presses = std::atoi(argv[i] + 10);
        if (std::strcmp(argv[i], "--quick") == 0) seconds = 1, presses = 20, quick = true;
    }
    if (!(seconds > 0) || presses < 2) {
        std::fprintf(stderr, "usage: bench_controllers [--seconds=S] [--presses=N] [--quick]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::vector<std::string> errors;
    TBenchProgram program(argc, argv, errors, TMediaPlayer::TOutput::Null);
    int ticks = 0;
    const auto countTicks = FormMain->OnTick.Add([&ticks] { ++ticks; });

    // A game with four people in play, the main window in use.
    FormOption->Hide();
    FormMain->Show();
    QApplication::setActiveWindow(FormMain);
    FormMain->StartGame();
    FormMain->State->SetPaused(false);
    Loop(1000);
    if (FormMain->Phase != TPhase::Play || !FormMain->isActiveWindow()) {
        std::printf("bench_controllers: the game is not in play in the active main window\n");
        return 2;
    }

    // ---- Press to cursor drawn ----
    // The board is painted at once by the command itself; the paint event that shows player 1's
    // cursor at its new cell ends a measurement.
    TPoint expected{-1, -1};
    Clock::time_point pressed, drawn;
    bool waiting = false;
    struct TPaintWatch : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint && onPaint) onPaint();
            return false;
        }
    } watch;
    watch.onPaint = [&] {
        if (waiting && FormMain->State->Player(1).Cursor.x == expected.x) {
            drawn = Clock::now();
            waiting = false;
        }
    };
    FormMain->ImageMain->installEventFilter(&watch);

    auto link = std::make_unique<TControllerLink>(*FormMain, true);
    if (!link->Controllers().Ready()) {
        std::printf("bench_controllers: SDL's game controller subsystem did not start\n");
        return 2;
    }
    const int pad = link->Controllers().AttachVirtual("Pad A");
    // Keys from an X server reach the program through a thread of Qt's that reads the connection and
    // wakes the event loop; this stands in for it: a thread that sleeps until told, then posts the key.
    const int keyWake = eventfd(0, EFD_CLOEXEC);
    std::thread keyboard([keyWake] {
        std::uint64_t n = 0;
        while (read(keyWake, &n, sizeof n) == sizeof n && n < 1000000) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : FormMain;
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, QStringLiteral("d")));
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_D, Qt::NoModifier, QStringLiteral("d")));
        }
    });
    std::mt19937 spread(7);
    std::vector<double> viaPad, viaKey, viaPostedKey;
    bool lost = false;
    for (int i = 0; i < 3 * presses && !lost; ++i) {
        const int way = i % 3;   // 0 controller, 1 key through the reader thread, 2 key posted here
        const bool byPad = way == 0;
        // At any moment of the tick: between 40 and 90 ms apart.
        Run(40 + static_cast<int>(spread() % 50));
        TPoint cursor = FormMain->State->Player(1).Cursor;
        expected = {(cursor.x + 1) % 12, cursor.y};
        waiting = true;
        pressed = Clock::now();
        if (byPad) {
            // The controllers' thread wakes as for a device's event, reads the press and hands the
            // move to this thread's event loop.
            link->Controllers().SetVirtualButtonLater(pad, TPadControl::DpadRight, true);
        } else if (way == 1) {
            const std::uint64_t one = 1;
            if (write(keyWake, &one, sizeof one) != sizeof one) lost = true;
        } else {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : FormMain;
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, QStringLiteral("d")));
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_D, Qt::NoModifier, QStringLiteral("d")));
        }
        const auto limit = Clock::now() + std::chrono::seconds(2);
        while (waiting && Clock::now() < limit) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (byPad) link->Controllers().SetVirtualButtonLater(pad, TPadControl::DpadRight, false);
        if (waiting) {
            std::printf("bench_controllers: a %s press never reached the board\n", byPad ? "controller" : "key");
            lost = true;
            break;
        }
        (way == 0 ? viaPad : way == 1 ? viaKey : viaPostedKey)
            .push_back(std::chrono::duration<double, std::milli>(drawn - pressed).count());
    }
    const std::uint64_t stop = 1000000;
    if (write(keyWake, &stop, sizeof stop) != sizeof stop) std::abort();
    keyboard.join();
    close(keyWake);
    FormMain->ImageMain->removeEventFilter(&watch);
    if (lost) return 2;
    std::sort(viaPad.begin(), viaPad.end());
    std::sort(viaKey.begin(), viaKey.end());
    std::sort(viaPostedKey.begin(), viaPostedKey.end());

    // ---- Processor use ----
    const int windowMs = static_cast<int>(seconds * 1000);
    std::vector<TCpu> rows;
    auto truce = [](bool on) { FormMain->State->SetPaused(on); };
    for (const char* name : {"Pad B", "Pad C", "Pad D"}) link->Controllers().AttachVirtual(name);
    Loop(500);
    truce(false);
    rows.push_back(Measure("play, four idle controllers", windowMs, ticks));
    truce(true);
    Loop(300);
    rows.push_back(Measure("truce, four idle controllers", windowMs, ticks));
    const long long wakeups = link->Controllers().Wakeups();
    link.reset();
    Loop(300);
    truce(false);
    rows.push_back(Measure("play, no controllers", windowMs, ticks));
    truce(true);
    Loop(300);
    rows.push_back(Measure("truce, no controllers", windowMs, ticks));
    {
        TWaitEventReader reader;
        Loop(300);
        truce(true);
        if (reader.ok) rows.push_back(Measure("truce, SDL_WaitEvent thread (for comparison)", windowMs, ticks));
    }

    std::printf("bench_controllers: the real event loop and windows (%s)\n\n", qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("%-40s %6s %8s %8s %8s %8s\n", "press to cursor drawn (ms)", "n", "median", "p95", "min", "max");
    auto row = [](const char* name, const std::vector<double>& v) {
        std::printf("%-40s %6zu %8.3f %8.3f %8.3f %8.3f\n", name, v.size(), Median(v), Percentile(v, 95), v.front(),
                    v.back());
    };
    row("key (through a reader thread)", viaKey);
    row("key (posted on the GUI thread)", viaPostedKey);
    row("controller (virtual, controllers' thread)", viaPad);
    const double p95Gap = Percentile(viaPad, 95) - Percentile(viaKey, 95);
    const bool latencyMet = p95Gap <= 5.0;
    std::printf("%-40s p95 %+.3f ms against the key's through its reader thread   target <= +5 ms: %s\n", "", p95Gap,
                latencyMet ? "met" : "MISSED");
    std::printf("%-40s median ratio to that key: %.2f\n\n", "", Median(viaPad) / Median(viaKey));

    std::printf("%-46s %8s\n", "processor use (% of one core)", "cpu %");
    for (const TCpu& row : rows) std::printf("%-46s %7.2f%%\n", row.name, row.percent);
    const double playExtra = rows[0].percent - rows[2].percent, truceExtra = rows[1].percent - rows[3].percent;
    const bool cpuMet = playExtra <= 0.5 && truceExtra <= 0.5;
    std::printf("\nwith controllers: play %+.2f, truce %+.2f points   target <= +0.5: %s\n", playExtra, truceExtra,
                cpuMet ? "met" : "MISSED");
    std::printf("controller thread wake-ups in the whole run: %lld\n", wakeups);
    for (const auto& e : errors) std::printf("reported error: %s\n", e.c_str());
    if (!errors.empty()) return 2;
    return (latencyMet && cpuMet) || quick ? 0 : 1;
}
