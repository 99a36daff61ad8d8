#pragma once

/// Told by the garage and the leaderboard dialog that the player pressed start; the race screen
/// builds its ride. The default does nothing.
class MXShopLayerDelegate {
public:
    virtual ~MXShopLayerDelegate() = default;
    /// The level is to be started.
    virtual void startGame() {}
};
