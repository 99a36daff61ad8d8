#pragma once

#include "engine/Action.h"

namespace engine {

/// Makes the node invisible.
class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;
};

} // namespace engine
