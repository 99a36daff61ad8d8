#pragma once

// Every action of the engine in one include. Every `create` returns an autoreleased action, or
// nullptr when its arguments cannot make one (a missing inner action). Durations are in seconds.

#include "engine/Action.h"
#include "engine/ActionEase.h"

// Interval actions
#include "engine/Animate.h"
#include "engine/Blink.h"
#include "engine/DelayTime.h"
#include "engine/FadeIn.h"
#include "engine/FadeOut.h"
#include "engine/FadeTo.h"
#include "engine/MoveBy.h"
#include "engine/MoveTo.h"
#include "engine/Repeat.h"
#include "engine/RepeatForever.h"
#include "engine/RotateBy.h"
#include "engine/RotateTo.h"
#include "engine/ScaleBy.h"
#include "engine/ScaleTo.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/Speed.h"
#include "engine/TintTo.h"

// Instant actions
#include "engine/CallFunc.h"
#include "engine/CallFuncN.h"
#include "engine/Hide.h"
#include "engine/Place.h"
#include "engine/RemoveSelf.h"
#include "engine/Show.h"
#include "engine/ToggleVisibility.h"
