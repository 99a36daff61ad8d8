#pragma once

#include "engine/Layer.h"

namespace SHUI {

/// A layer with the Back and Menu keys enabled. Both handlers do nothing here; the screens that
/// derive from it supply their own Back-key handling.
class SHKeyPadLayer : public engine::Layer {
public:
    /// nullptr on failure.
    static SHKeyPadLayer* create();
    bool init() override;
    void keyBackClicked() override;
    void keyMenuClicked() override;

protected:
    SHKeyPadLayer() = default;
    ~SHKeyPadLayer() override;
};

} // namespace SHUI
