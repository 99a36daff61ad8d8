/*
 * Provides an empty answer and destructor for delegates to inherit.
 */
#include "BKDialogDelegate.h"

BKDialogDelegate::~BKDialogDelegate() = default;

void BKDialogDelegate::dialogWillCloseWithButton(SHUI::SHDialogBase*, int) {}
