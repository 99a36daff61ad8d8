#include "SHPlatform.h"

namespace {
SHPlatform* g_sharedPlatform = nullptr;
} // namespace

SHPlatform* SHPlatform::sharedPlatform() {
    if (g_sharedPlatform == nullptr) {
        g_sharedPlatform = new SHPlatform;
    }
    return g_sharedPlatform;
}

void SHPlatform::purgeSharedPlatform() {
    delete g_sharedPlatform;
    g_sharedPlatform = nullptr;
}
