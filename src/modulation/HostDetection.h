#pragma once

namespace velm
{

/** True when the host is any version of Ableton Live: the matrix reset and the
    randomizer then set parameters without change gestures. */
bool isHostAbletonLive();

} // namespace velm
