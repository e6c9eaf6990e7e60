#include "modulation/HostDetection.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace velm
{

bool isHostAbletonLive()
{
    return juce::PluginHostType().isAbletonLive();
}

} // namespace velm
