// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The join window: asks for the host's address and the room code when the game is joined without
// them (from the desktop's menu), and lists the rooms that answer on the local network.
#include <QCoreApplication>
#include <cstdint>
#include <string>

#include "../net/Protocol.h"

// Shows the window until the person joins or cancels. The fields start with what is known; false when
// cancelled. The address is checked as HOST[:PORT] and the code as four digits before it closes.
// The rooms listed are those that answer a query on `listPort`; choosing one fills in its address.
bool AskJoin(std::string& address, int& code, std::uint16_t listPort = Net::DefaultPort);

class QProgressDialog;

// Shown while a joiner waits for the host's answer: where it connects, and a Cancel button.
class TNetConnecting {
    Q_DECLARE_TR_FUNCTIONS(TNetConnecting)   // the texts of the joining windows

public:
    explicit TNetConnecting(const std::string& where);
    ~TNetConnecting();
    TNetConnecting(const TNetConnecting&) = delete;
    TNetConnecting& operator=(const TNetConnecting&) = delete;
    // Lets the window draw itself and take a click; true once the person cancelled.
    bool Cancelled();

private:
    QProgressDialog* window_;
};
