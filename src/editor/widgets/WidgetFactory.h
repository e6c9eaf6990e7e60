#pragma once

#include "editor/widgets/VelmButton.h"
#include "editor/widgets/VelmComboBox.h"
#include "editor/widgets/VelmKnob.h"
#include "modules/TempoDivisions.h" // tempoDivisionNames for the synced boxes

#include <memory>

namespace velm
{

// The one place every widget of the editor gets its defaults, so a knob, a
// label or a toggle looks and behaves the same wherever it sits. None of
// them takes keyboard focus: keys belong to the host.

/** A rotary knob 0..1 in steps of 0.001, no text box, buffered to an image;
    dragging with Shift or Ctrl held adjusts finely. */
std::unique_ptr<VelmKnob> makeKnob (juce::Colour colour);

/** makeKnob with an editable 60 × 12 value box below, in the knob's colour. */
std::unique_ptr<VelmKnob> makeKnobWithTextBox (juce::Colour colour);

/** A centred, light-grey, 10-pixel caption. */
std::unique_ptr<juce::Label> makeLabel (const juce::String& text);

/** A push button whose text lights up in `colour` when on. */
std::unique_ptr<juce::TextButton> makeTextButton (const juce::String& text, juce::Colour colour);

/** makeTextButton as a MIDI-mappable toggle. */
std::unique_ptr<VelmButton> makeVelmButton (const juce::String& text, juce::Colour colour);

/** An image toggle: `normal` while off, `on` while on or pressed. */
std::unique_ptr<juce::DrawableButton> makeDrawableButton (const juce::Drawable* normal, const juce::Drawable* on);

/** A MIDI-mappable choice box with the items numbered from 1. */
std::unique_ptr<VelmComboBox> makeVelmComboBox (const juce::StringArray& items);

} // namespace velm
