#pragma once

#include "engine/LayerColor.h"

namespace SHUI {

/// A colour layer that swallows every touch while it (and each of its ancestors) is visible:
/// everything beneath it sees none. It registers as a targeted handler at its handler priority
/// when it enters the stage; its own menus register after it and so are asked first among equal
/// priorities. Base of the dialogs and of the busy indicator.
class SHPopLayerBase : public engine::LayerColor {
public:
    /// A layer of black at opacity 204 with handler priority -128; nullptr on failure.
    static SHPopLayerBase* create();
    /// Initialises the colour layer, enables touches and sets the handler priority to -128.
    bool initWithColor(engine::Color4B color) override;
    using engine::LayerColor::initWithColor;

    /// The priority used when the layer registers for touches on entering the stage; a change
    /// does not move a registration already made.
    virtual int getHandlerPriority() const { return m_handlerPriority; }
    virtual void setHandlerPriority(int priority) { m_handlerPriority = priority; }

    void registerWithTouchDispatcher() override;
    /// Claims (and so swallows) the touch unless the layer or an ancestor is invisible.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    /// Opacity of the default dimming, 0–255.
    static constexpr std::uint8_t kDimOpacity = 204;
    /// The engine's menu priority.
    static constexpr int kDefaultHandlerPriority = -128;

protected:
    SHPopLayerBase() = default;
    ~SHPopLayerBase() override;

    int m_handlerPriority = kDefaultHandlerPriority;
};

} // namespace SHUI
