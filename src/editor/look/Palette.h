#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velm
{

// The editor's colours. Every section, widget and look takes its colours from
// here, so the surface stays one family of greys with a few accents.
inline const juce::Colour paletteDark { 0xff272727 };   // menus, boxes, lists, buttons, scroll bars
inline const juce::Colour palettePanel { 0xff303030 };  // outlines, frames, display bezels
inline const juce::Colour paletteLight { 0xffbdbdbd };  // text, highlights, tree lines
inline const juce::Colour paletteGreen { 0xff96ca30 };  // active states: arcs, halos, highlighted boxes
inline const juce::Colour palettePurple { 0xff9731c2 }; // output section, default scope trace
inline const juce::Colour paletteTeal { 0xff1c91ab };   // selection in lists and trees

} // namespace velm
