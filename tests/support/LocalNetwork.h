// SPDX-License-Identifier: GPL-3.0-or-later
// A local network of a test's own: machines as network namespaces, each with one link to a bridge and
// only its own address there (no default route, no other way out). Each namespace is held by a process
// of its own (unshare) and entered with nsenter, so nothing is mounted and nothing outlives the test:
// the namespaces and their links go with their processes. Needs root, util-linux and iproute2; Make()
// says why not otherwise.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

class TLocalNetwork {
public:
    TLocalNetwork() = default;
    ~TLocalNetwork() {
        for (const auto& [name, pid] : holders_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    TLocalNetwork(const TLocalNetwork&) = delete;
    TLocalNetwork& operator=(const TLocalNetwork&) = delete;

    // A shell command's output (standard error too), and how it ended.
    static std::string Sh(const std::string& command, int* status = nullptr) {
        std::string out;
        FILE* p = popen((command + " 2>&1").c_str(), "r");
        if (!p) return out;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        const int s = pclose(p);
        if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        return out;
    }

    // The namespace of the bridges; false with the reason when namespaces cannot be made here.
    bool Make(std::string& why) { return Hold("bridges", why); }
    // A network: a bridge of its own.
    bool Network(const std::string& name, std::string& why) {
        const std::string ip = OnText("bridges") + "ip link ";
        return Do(ip + "add " + name + " type bridge && " + ip + "set " + name + " up", why);
    }
    // A machine on `network` with `address` ("10.213.0.1/24") and its network's broadcast address.
    bool Machine(const std::string& name, const std::string& network, const std::string& address,
                 const std::string& broadcast, std::string& why) {
        if (!Hold(name, why)) return false;
        const std::string ip = OnText("bridges") + "ip link ", here = OnText(name) + "ip ";
        return Do(ip + "add to-" + name + " type veth peer name eth0 netns " + std::to_string(holders_[name]), why) &&
               Do(ip + "set to-" + name + " master " + network + " && " + ip + "set to-" + name + " up", why) &&
               Do(here + "addr add " + address + " broadcast " + broadcast + " dev eth0 && " + here + "link set eth0 up", why);
    }
    // The command line's start that runs a program on machine `name`.
    std::vector<std::string> On(const std::string& name) const {
        return {"nsenter", "-t", std::to_string(holders_.at(name)), "-n"};
    }
    std::string OnText(const std::string& name) const {
        std::string text;
        for (const std::string& word : On(name)) text += word + " ";
        return text;
    }

private:
    // A process in a network namespace of its own, holding it while the test runs, its loopback up.
    bool Hold(const std::string& name, std::string& why) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::freopen("/dev/null", "w", stderr);
            ::execlp("unshare", "unshare", "--net", "sleep", "100000", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid < 0) {
            why = "cannot start a process";
            return false;
        }
        holders_[name] = pid;
        // Up once the process has entered its namespace (unshare then runs sleep in its place).
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                holders_.erase(name);
                why = "unshare --net could not make a network namespace (exit " + std::to_string(WEXITSTATUS(status)) + ")";
                return false;
            }
            if (Sh("readlink /proc/" + std::to_string(pid) + "/ns/net") != Sh("readlink /proc/self/ns/net") &&
                Sh("cat /proc/" + std::to_string(pid) + "/comm") == "sleep\n")
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Do(OnText(name) + "ip link set lo up", why);
    }
    static bool Do(const std::string& command, std::string& why) {
        int status = 0;
        const std::string out = Sh(command, &status);
        if (status != 0) why = command + ": " + out;
        return status == 0;
    }
    std::map<std::string, pid_t> holders_;
};
