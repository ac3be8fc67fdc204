// SPDX-License-Identifier: GPL-3.0-or-later
// A local network of a test's own: machines as network namespaces, each with one link to a bridge and
// only its own address there (no default route, no other way out). Needs root and iproute2; Make()
// says why not otherwise. Names carry the test process's number, so parallel runs never meet.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

class TLocalNetwork {
public:
    TLocalNetwork() : prefix_("szb" + std::to_string(::getpid())) {}
    ~TLocalNetwork() {
        for (auto n = made_.rbegin(); n != made_.rend(); ++n) Sh("ip netns del " + *n);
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
    bool Make(std::string& why) {
        int status = 0;
        why = Sh("ip netns add " + Ns("bridges"), &status);
        if (status != 0) return false;
        made_.push_back(Ns("bridges"));
        return true;
    }
    // A network: a bridge of its own.
    bool Network(const std::string& name, std::string& why) {
        const std::string ip = "ip -n " + Ns("bridges") + " link ";
        return Do(ip + "add " + name + " type bridge && " + ip + "set " + name + " up", why);
    }
    // A machine on `network` with `address` ("10.213.0.1/24") and its network's broadcast address.
    bool Machine(const std::string& name, const std::string& network, const std::string& address,
                 const std::string& broadcast, std::string& why) {
        const std::string ns = Ns(name), ip = "ip -n " + Ns("bridges") + " link ";
        if (!Do("ip netns add " + ns, why)) return false;
        made_.push_back(ns);
        return Do(ip + "add to-" + name + " type veth peer name eth0 netns " + ns, why) &&
               Do(ip + "set to-" + name + " master " + network + " && " + ip + "set to-" + name + " up", why) &&
               Do("ip -n " + ns + " addr add " + address + " broadcast " + broadcast + " dev eth0 && ip -n " + ns +
                      " link set eth0 up && ip -n " + ns + " link set lo up",
                  why);
    }
    // The command line's start that runs a program on machine `name`.
    std::vector<std::string> On(const std::string& name) const { return {"ip", "netns", "exec", Ns(name)}; }
    std::string OnText(const std::string& name) const { return "ip netns exec " + Ns(name) + " "; }

private:
    std::string Ns(const std::string& name) const { return prefix_ + "-" + name; }
    static bool Do(const std::string& command, std::string& why) {
        int status = 0;
        const std::string out = Sh(command, &status);
        if (status != 0) why = command + ": " + out;
        return status == 0;
    }
    std::string prefix_;
    std::vector<std::string> made_;
};
