#pragma once

#include "engine/Node.h"

namespace engine {

/// The root of what the director shows. Like a layer, its position is where its local origin
/// sits, its anchor point is the pivot of scale and rotation, and its content size is the window
/// size in design units.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    /// True for the scenes that run a transition between two others.
    virtual bool isTransition() const { return false; }

protected:
    Scene() = default;
    ~Scene() override;
};

} // namespace engine
