#include "platform/Clock.h"

namespace {
TSystemClock gSystemClock;
TClock *gClock = &gSystemClock;
} // namespace

TClock &Clock()
{
    return *gClock;
}

void SetClock(TClock *AClock)
{
    gClock = AClock ? AClock : &gSystemClock;
}
