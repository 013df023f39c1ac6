#include "frame/CHapticsNone.h"

void CHapticsNone::Update()
{
}
