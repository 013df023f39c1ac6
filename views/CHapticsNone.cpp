/*
 * Gives the null haptic device a poll that changes nothing.
 */
#include "views/CHapticsNone.h"

void CHapticsNone::Update()
{
}
