#pragma once

#include "engine/Action.h"

namespace engine {

/// Removes the node from its parent (with clean-up by default).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    void update(float t) override;

protected:
    bool m_cleanup = true;
};

} // namespace engine
