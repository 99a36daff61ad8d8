#pragma once

#include "engine/Action.h"

namespace engine {

/// Blinks the node `blinks` times (hidden during the first half of each blink period, shown in
/// the second); the node's visibility is restored at the end.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, unsigned blinks);
    bool initWithDuration(float duration, unsigned blinks);
    Blink* clone() const override;
    Blink* reverse() const override { return clone(); }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    unsigned m_times = 1;
    bool m_originalVisible = true;
};

} // namespace engine
