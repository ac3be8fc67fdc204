// SPDX-License-Identifier: GPL-3.0-or-later
// The controllers' thread: SDL's joystick and game controller subsystems, woken by the kernel's input
// devices instead of polled.
#include "Controllers.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "Seats.h"

namespace {
// The make the virtual controllers claim; tests let only this make through.
constexpr Uint16 VirtualVendor = 0x5a5b, VirtualProduct = 0x0004;

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::optional<TPadControl> ControlOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return TPadControl::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return TPadControl::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return TPadControl::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return TPadControl::DpadRight;
        case SDL_CONTROLLER_BUTTON_A: return TPadControl::South;
        case SDL_CONTROLLER_BUTTON_B: return TPadControl::East;
        default: return std::nullopt;
    }
}

int ButtonOf(TPadControl control) {
    switch (control) {
        case TPadControl::DpadUp: return SDL_CONTROLLER_BUTTON_DPAD_UP;
        case TPadControl::DpadDown: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
        case TPadControl::DpadLeft: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
        case TPadControl::DpadRight: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
        case TPadControl::South: return SDL_CONTROLLER_BUTTON_A;
        case TPadControl::East: return SDL_CONTROLLER_BUTTON_B;
        case TPadControl::Stick: break;
    }
    return -1;
}

// An event device of the kernel that has joystick or gamepad buttons.
bool IsPadDevice(int fd) {
    unsigned char keys[KEY_MAX / 8 + 1] = {};
    if (ioctl(fd, EVIOCGBIT(EV_KEY, sizeof keys), keys) < 0) return false;
    for (int code = BTN_JOYSTICK; code < BTN_DIGI; ++code)
        if (keys[code / 8] & (1u << (code % 8))) return true;
    return false;
}
}  // namespace

struct TControllers::TImpl {
    TSink sink;
    TOptions options;
    std::function<void(int, bool)>* onSeat = nullptr;

    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false, ready = false, quit = false;
    // Work for the thread, each finished once the events it caused are handled.
    struct TJob {
        std::function<void()> work;
        bool done = false;
    };
    std::deque<std::shared_ptr<TJob>> jobs;
    int wakeFd = -1;
    std::atomic<long long> wakeups{0};

    // Owned by the thread.
    struct TPad {
        SDL_GameController* controller = nullptr;
        int seat = 0;
        bool isVirtual = false;
        TPadInput input;
    };
    std::map<SDL_JoystickID, TPad> pads;
    std::map<SDL_JoystickID, SDL_Joystick*> virtuals;   // the tests' own references
    TSeatTable seats;
    int notifyFd = -1;
    std::map<std::string, int> devices;   // pad event devices watched, by path
    std::vector<std::int64_t> settles;    // pumps after a device appeared, while the system sets it up

    void Post(std::function<void()> work, bool wait);
    void Run();
    void SetUp();
    void Loop();
    void Pump();
    void Handle(const SDL_Event& e);
    void Act(TPad& pad, std::optional<TPadAction> action);
    void Seat(int seat, bool taken);
    void ScanDevices();
    int Timeout(std::int64_t now);
};

void TControllers::TImpl::Post(std::function<void()> work, bool wait) {
    auto job = std::make_shared<TJob>();
    job->work = std::move(work);
    std::unique_lock lock(mutex);
    if (!ready || quit) return;
    jobs.push_back(job);
    const std::uint64_t one = 1;
    if (write(wakeFd, &one, sizeof one) < 0) {
        // The counter is full of wake-ups already: the thread is on its way.
    }
    if (wait) changed.wait(lock, [&] { return job->done || quit; });
}

void TControllers::TImpl::Seat(int seat, bool taken) {
    if (seat && onSeat && *onSeat) (*onSeat)(seat, taken);
}

void TControllers::TImpl::Act(TPad& pad, std::optional<TPadAction> action) {
    if (action && pad.seat) sink(pad.seat, *action);
}

void TControllers::TImpl::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which);
            if (!controller) break;
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            if (pads.count(id)) {
                SDL_GameControllerClose(controller);   // told twice about one controller
                break;
            }
            char guid[33];
            SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(e.cdevice.which), guid, sizeof guid);
            std::string identity = guid;
            if (const char* serial = SDL_GameControllerGetSerial(controller)) identity += std::string("/") + serial;
            TPad& pad = pads[id];
            pad.controller = controller;
            pad.isVirtual = SDL_JoystickIsVirtual(e.cdevice.which);
            pad.seat = seats.Connect(id, identity);
            // The player lights, where the controller has them, show the seat.
            SDL_GameControllerSetPlayerIndex(controller, pad.seat - 1);
            Seat(pad.seat, true);
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads.find(e.cdevice.which);
            if (it == pads.end()) break;
            seats.Disconnect(it->first);
            const int seat = it->second.seat;
            SDL_GameControllerClose(it->second.controller);
            pads.erase(it);
            Seat(seat, false);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = pads.find(e.cbutton.which);
            const auto control = ControlOf(e.cbutton.button);
            if (it == pads.end() || !control) break;
            Act(it->second, it->second.input.Button(*control, e.type == SDL_CONTROLLERBUTTONDOWN, NowMs()));
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = pads.find(e.caxis.which);
            if (it == pads.end()) break;
            const int axis = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY ? 1 : -1;
            if (axis >= 0) it->second.input.Axis(axis, e.caxis.value);
            break;
        }
        default:
            break;
    }
}

void TControllers::TImpl::Pump() {
    SDL_PumpEvents();
    SDL_Event events[64];
    for (;;) {
        const int n = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (int i = 0; i < n; ++i) Handle(events[i]);
        if (n < 64) break;
    }
    // The sticks once every axis of this read is in: a diagonal push moves both axes in one report.
    const std::int64_t now = NowMs();
    for (auto& [id, pad] : pads) {
        Act(pad, pad.input.Stick(now));
        Act(pad, pad.input.Repeat(now));
    }
}

void TControllers::TImpl::ScanDevices() {
    if (options.inputDir.empty()) return;
    std::map<std::string, int> seen;
    if (DIR* dir = opendir(options.inputDir.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
            const std::string path = options.inputDir + "/" + entry->d_name;
            if (auto it = devices.find(path); it != devices.end()) {
                seen.insert(*it);
                devices.erase(it);
                continue;
            }
            // A second reader of the device: the kernel gives every reader its own copy of the
            // events, so reading ours takes nothing from SDL's.
            const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;
            if (IsPadDevice(fd))
                seen[path] = fd;
            else
                close(fd);
        }
        closedir(dir);
    }
    for (auto& [path, fd] : devices) close(fd);   // devices that went
    devices = std::move(seen);
}

int TControllers::TImpl::Timeout(std::int64_t now) {
    std::optional<std::int64_t> due;
    auto earliest = [&](std::int64_t at) { due = due ? std::min(*due, at) : at; };
    for (const auto& [id, pad] : pads)
        if (auto next = pad.input.NextRepeat()) earliest(*next);
    settles.erase(std::remove_if(settles.begin(), settles.end(), [&](std::int64_t at) { return at <= now; }),
                  settles.end());
    for (std::int64_t at : settles) earliest(at);
    // A real controller whose event device cannot be watched (no permission on it, or a driver that
    // reads it through another node): it is asked every few milliseconds instead.
    const auto real = std::count_if(pads.begin(), pads.end(), [](const auto& p) { return !p.second.isVirtual; });
    if (real > static_cast<long>(devices.size())) earliest(now + 8);
    if (!due) return -1;
    return static_cast<int>(std::clamp<std::int64_t>(*due - now, 0, 60000));
}

void TControllers::TImpl::SetUp() {
    // The game handles its own signals; SDL must not turn an interrupt into an event nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // No SDL window: events count whatever window has the focus; the game checks its own.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (options.virtualOnly) {
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
        char only[32];
        std::snprintf(only, sizeof only, "0x%04x/0x%04x", VirtualVendor, VirtualProduct);
        SDL_SetHint(SDL_HINT_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT, only);
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        return;
    }
    if (!options.inputDir.empty()) {
        notifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (notifyFd >= 0 && inotify_add_watch(notifyFd, options.inputDir.c_str(), IN_CREATE | IN_DELETE | IN_ATTRIB) < 0) {
            close(notifyFd);
            notifyFd = -1;
        }
        ScanDevices();
    }
    std::lock_guard lock(mutex);
    ready = true;
}

void TControllers::TImpl::Loop() {
    std::vector<pollfd> fds;
    for (;;) {
        std::deque<std::shared_ptr<TJob>> taken;
        {
            std::lock_guard lock(mutex);
            if (quit) return;
            taken.swap(jobs);
        }
        for (auto& job : taken) job->work();
        Pump();
        if (!taken.empty()) {
            std::lock_guard lock(mutex);
            for (auto& job : taken) job->done = true;
            changed.notify_all();
        }

        fds.clear();
        fds.push_back({wakeFd, POLLIN, 0});
        if (notifyFd >= 0) fds.push_back({notifyFd, POLLIN, 0});
        for (const auto& [path, fd] : devices) fds.push_back({fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), Timeout(NowMs())) < 0) continue;
        ++wakeups;

        char buffer[4096];
        bool rescan = false, active = false;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) rescan = true;
            // Our copy of the events only wakes us; SDL reads its own.
            while (read(fds[i].fd, buffer, sizeof buffer) > 0) {
            }
            if (fds[i].fd == notifyFd)
                rescan = true;
            else if (fds[i].fd != wakeFd)
                active = true;
        }
        if (active) {
            // SDL reads some controllers (PlayStation, Switch) from their raw reports, which they send
            // hundreds of times a second. While the thread sleeps the kernel's queue of those reports
            // fills up and the newest are dropped, the one with the press among them; the reports
            // right after it hold the press as well, so SDL is asked again over the next few of them.
            const std::int64_t now = NowMs();
            for (int after : {4, 8, 16, 32, 64}) settles.push_back(now + after);
        }
        if (rescan) {
            ScanDevices();
            // The system may still be setting the new device up (permissions, its database): SDL
            // is asked again a few times while it settles.
            const std::int64_t now = NowMs();
            for (int after : {50, 250, 1000, 3000}) settles.push_back(now + after);
        }
    }
}

void TControllers::TImpl::Run() {
    SetUp();
    {
        std::lock_guard lock(mutex);
        started = true;
        changed.notify_all();
    }
    if (!ready) return;
    Loop();
    for (auto& [id, joystick] : virtuals) SDL_JoystickClose(joystick);
    for (auto& [id, pad] : pads) SDL_GameControllerClose(pad.controller);
    pads.clear();
    virtuals.clear();
    for (auto& [path, fd] : devices) close(fd);
    devices.clear();
    if (notifyFd >= 0) close(notifyFd);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_Quit();
}

TControllers::TControllers(TSink sink, TOptions options) : impl_(std::make_unique<TImpl>()) {
    impl_->sink = std::move(sink);
    impl_->options = std::move(options);
    impl_->onSeat = &OnSeat;
}

TControllers::~TControllers() {
    if (!impl_->thread.joinable()) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->quit = true;
        impl_->changed.notify_all();
        const std::uint64_t one = 1;
        if (impl_->wakeFd >= 0 && write(impl_->wakeFd, &one, sizeof one) < 0) {
        }
    }
    impl_->thread.join();
    if (impl_->wakeFd >= 0) close(impl_->wakeFd);
}

void TControllers::Start() {
    if (impl_->thread.joinable()) return;
    impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
}

bool TControllers::Ready() {
    std::unique_lock lock(impl_->mutex);
    if (!impl_->thread.joinable()) return false;
    impl_->changed.wait(lock, [&] { return impl_->started; });
    return impl_->ready;
}

long long TControllers::Wakeups() { return impl_->wakeups.load(); }

int TControllers::AttachVirtual(const std::string& name) {
    int handle = -1;
    impl_->Post(
        [&] {
            SDL_VirtualJoystickDesc desc{};
            desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            desc.naxes = SDL_CONTROLLER_AXIS_MAX;
            desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
            desc.vendor_id = VirtualVendor;
            desc.product_id = VirtualProduct;
            desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
            desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
            desc.name = name.c_str();
            const int index = SDL_JoystickAttachVirtualEx(&desc);
            if (index < 0) return;
            SDL_Joystick* joystick = SDL_JoystickOpen(index);
            if (!joystick) return;
            handle = SDL_JoystickInstanceID(joystick);
            impl_->virtuals[handle] = joystick;
        },
        true);
    return handle;
}

bool TControllers::DetachVirtual(int handle) {
    bool ok = false;
    impl_->Post(
        [&] {
            auto it = impl_->virtuals.find(handle);
            if (it == impl_->virtuals.end()) return;
            SDL_JoystickClose(it->second);
            impl_->virtuals.erase(it);
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_JoystickGetDeviceInstanceID(i) == handle) ok = SDL_JoystickDetachVirtual(i) == 0;
        },
        true);
    return ok;
}

bool TControllers::SetVirtualButton(int handle, TPadControl control, bool down) {
    bool ok = false;
    impl_->Post(
        [&] {
            auto it = impl_->virtuals.find(handle);
            const int button = ButtonOf(control);
            if (it == impl_->virtuals.end() || button < 0) return;
            ok = SDL_JoystickSetVirtualButton(it->second, button, down ? SDL_PRESSED : SDL_RELEASED) == 0;
        },
        true);
    return ok;
}

void TControllers::SetVirtualButtonLater(int handle, TPadControl control, bool down) {
    impl_->Post(
        [impl = impl_.get(), handle, control, down] {
            auto it = impl->virtuals.find(handle);
            const int button = ButtonOf(control);
            if (it != impl->virtuals.end() && button >= 0)
                SDL_JoystickSetVirtualButton(it->second, button, down ? SDL_PRESSED : SDL_RELEASED);
        },
        false);
}

bool TControllers::SetVirtualStick(int handle, int x, int y) {
    bool ok = false;
    impl_->Post(
        [&] {
            auto it = impl_->virtuals.find(handle);
            if (it == impl_->virtuals.end()) return;
            auto clampAxis = [](int v) { return static_cast<Sint16>(std::clamp(v, -32768, 32767)); };
            ok = SDL_JoystickSetVirtualAxis(it->second, SDL_CONTROLLER_AXIS_LEFTX, clampAxis(x)) == 0 &&
                 SDL_JoystickSetVirtualAxis(it->second, SDL_CONTROLLER_AXIS_LEFTY, clampAxis(y)) == 0;
        },
        true);
    return ok;
}

int TControllers::VirtualSeat(int handle) {
    int seat = 0;
    impl_->Post([&] { seat = impl_->seats.SeatOf(handle); }, true);
    return seat;
}

int TControllers::VirtualPlayerIndex(int handle) {
    int index = -1;
    impl_->Post(
        [&] {
            auto it = impl_->virtuals.find(handle);
            if (it != impl_->virtuals.end()) index = SDL_JoystickGetPlayerIndex(it->second);
        },
        true);
    return index;
}
