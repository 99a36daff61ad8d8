#include "MXDestination.h"

MXDestination* MXDestination::create(int finishKind) {
    auto* flag = new MXDestination;
    // A missing picture must not take the finish away: the flag is then an empty sprite.
    if (!flag->initWithFile(kImage) && !flag->init()) {
        flag->release();
        return nullptr;
    }
    flag->setAnchorPoint({0.5f, 0});
    flag->m_finishKind = finishKind;
    return engine::autoreleased(flag);
}
