/*
 * Defines the single scene table, whose texts start out empty.
 */
#include "BKDataStage.h"

BKDataStage g_bkAloneScene[kBKSceneCount];
