/*
 * Unregisters a delegate as it is destroyed, so DDFacebook keeps no dangling pointer.
 */
#include "DDFacebookDelegate.h"

#include "DDFacebook.h"

DDFacebookDelegate::~DDFacebookDelegate() {
    DDFacebook::forgetDelegate(this);
}
