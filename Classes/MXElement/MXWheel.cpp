#include "MXWheel.h"

MXWheel* MXWheel::create(const std::string& image, int kind) {
    auto* wheel = new MXWheel;
    // A missing picture must not take the bike's physics with it: the wheel stays an empty
    // sprite and the ride goes on.
    if (image.empty() || !wheel->initWithFile(image)) {
        wheel->init();
    }
    wheel->m_kind = kind;
    wheel->setUserData(&wheel->m_kind);
    return engine::autoreleased(wheel);
}
