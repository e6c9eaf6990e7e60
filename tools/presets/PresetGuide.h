#pragma once

#include "FactoryBank.h"

#include <juce_core/juce_core.h>

#include <map>

namespace corvane::presets
{

/** A preset's path relative to the presets folder, without the extension:
    "Echoes/Dub_Echo", or "Simple_Delay_BPF" at the top level. */
juce::String relativeName (const FactoryPreset& preset);

/** The picture of a preset's render, relative to the docs folder. */
juce::String picturePath (const FactoryPreset& preset);

/** The preset guide (docs/presets.md) in Markdown: per folder a table of its
    presets with what each is for and what its macros do, the pictures of the
    presets marked for one, and each preset's measured loudness offset. */
juce::String writePresetGuide (const std::map<juce::String, double>& offsetsLu);

} // namespace corvane::presets
