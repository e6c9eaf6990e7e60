#pragma once

#include <juce_core/juce_core.h>

namespace corvane::hosting
{

/** The installed copy of the plug-in: ~/.vst3/Corvane.vst3, or the
    system-wide /usr/lib/vst3/Corvane.vst3 when only that one exists. */
juce::File defaultPluginBundle();

} // namespace corvane::hosting
