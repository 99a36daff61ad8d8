#pragma once

// Everything the game and a host need from the host bridge.

#include "DDAD.h"
#include "DDApplication.h"
#include "DDDictionary.h"
#include "DDFBFriend.h"
#include "DDFacebook.h"
#include "DDFacebookDelegate.h"
#include "DDNative.h"
#include "DDSharers.h"
#include "DDSpread.h"
#include "DDString.h"
#include "DDWeixin.h"
#include "DDWeixinDelegate.h"
#include "Host.h"
#include "NullHost.h"
#include "RecordingHost.h"
