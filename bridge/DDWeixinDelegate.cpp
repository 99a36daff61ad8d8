/*
 * Unregisters a delegate as it is destroyed, so DDWeixin keeps no dangling pointer.
 */
#include "DDWeixinDelegate.h"

#include "DDWeixin.h"

DDWeixinDelegate::~DDWeixinDelegate() {
    DDWeixin::forgetDelegate(this);
}
