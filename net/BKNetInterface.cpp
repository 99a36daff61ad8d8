/*
 * Holds one retained reference to the caller's object, swapped by the setter and given up on
 * destruction.
 */
#include "BKNetInterface.h"

BKNetInterface::~BKNetInterface() {
    if (m_userInfo != nullptr) {
        m_userInfo->release();
    }
}

void BKNetInterface::setUserInfo(engine::Ref* info) {
    if (info == m_userInfo) {
        return;
    }
    // The new object is retained first, since releasing the old one could otherwise destroy it
    // too.
    if (info != nullptr) {
        info->retain();
    }
    engine::Ref* old = m_userInfo;
    m_userInfo = info;
    if (old != nullptr) {
        old->release();
    }
}
