#pragma once

#include "engine/Value.h"

#include <string>

/// One social-network friend as the host reports it.
struct DDFBFriend {
    /// True when the friend has the game installed (the host's "bInstalled").
    bool installed = false;
    /// The friend's social-network id (the host's "uid"); never empty.
    std::string uid;
    /// The friend's devices as the host gave them (the host's "devices"); null when absent.
    engine::Value devices;
};
