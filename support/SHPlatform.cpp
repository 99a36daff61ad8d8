/*
 * Makes the shared instance on request and clears its pointer on purge.
 */
#include "SHPlatform.h"

SHPlatform* SHPlatform::create() {
    s_shared = new SHPlatform;
    return s_shared;
}

void SHPlatform::purgeSharedPlatform() {
    delete s_shared;
    s_shared = nullptr;
}
