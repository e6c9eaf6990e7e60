#include "modules/ParameterFactory.h"

#include <cmath>

namespace velm
{

std::atomic<float>* addParameter (juce::AudioProcessorValueTreeState& tree, const ParameterDescription& description)
{
    if (auto* existing = tree.getRawParameterValue (description.id))
        return existing;

    // Discrete parameters show hosts their steps (a VST3 step count, LV2
    // scale points); a boolean one is drawn as a switch.
    const auto kind = description.kind;
    auto attributes = juce::AudioProcessorValueTreeStateParameterAttributes()
                          .withLabel (description.label)
                          .withMeta (false)
                          .withAutomatable (true)
                          .withDiscrete (kind != ParameterKind::continuous)
                          .withBoolean (kind == ParameterKind::toggle)
                          .withCategory (juce::AudioProcessorParameter::genericParameter);

    if (description.valueToText)
    {
        auto toText = description.valueToText;
        attributes = attributes.withStringFromValueFunction ([toText] (float v, int) { return toText (v); });
    }

    // Without this a host typing or choosing "NOTCH" would reach the plug-in
    // as 0, the first name's value.
    if (! description.valueNames.isEmpty())
    {
        auto names = description.valueNames;
        attributes = attributes.withValueFromStringFunction ([names] (const juce::String& text) { return indexOfNameOrNumber (names, text); });
    }

    // JUCE's mapping, except that a value that is not a number (a damaged
    // session or preset, a host's faulty automation, the text "nan" typed
    // into a host) gives the default instead of reaching the audio thread.
    const juce::NormalisableRange<float> plain (description.minimum, description.maximum, description.step, description.skew);
    const auto fallback = plain.snapToLegalValue (description.defaultValue);
    juce::NormalisableRange<float> range (
        description.minimum, description.maximum,
        [plain, fallback] (float, float, float proportion) { return std::isnan (proportion) ? fallback : plain.convertFrom0to1 (proportion); },
        [plain, fallback] (float, float, float value) { return plain.convertTo0to1 (std::isnan (value) ? fallback : value); },
        [plain, fallback] (float, float, float value) { return std::isnan (value) ? fallback : plain.snapToLegalValue (value); });
    range.interval = plain.interval; // still read for the step count hosts see
    range.skew = plain.skew;

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    tree.createAndAddParameter (std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (
        juce::ParameterID { description.id, 1 }, description.name, range, description.defaultValue, attributes));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    return tree.getRawParameterValue (description.id);
}

juce::String decibelText (float value)
{
    return juce::Decibels::toString (value, 2, -70.0f);
}

juce::String percentText (float value)
{
    return juce::String (value, 2) + " %";
}

ValueToText roundedText (juce::String unit)
{
    return [unit] (float value) { return juce::String (juce::roundToInt (value)) + " " + unit; };
}

ValueToText decimalsText (int decimals, juce::String unit)
{
    return [decimals, unit] (float value) { return juce::String (value, decimals) + " " + unit; };
}

ValueToText indexNameText (juce::StringArray names)
{
    return [names] (float value) -> juce::String
    {
        const auto index = static_cast<int> (std::nearbyint (value));
        return juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String();
    };
}

float indexOfNameOrNumber (const juce::StringArray& names, const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto index = names.indexOf (trimmed, true);
    return index >= 0 ? (float) index : trimmed.getFloatValue();
}

ParameterDescription toggleDescription (juce::String id, juce::String name, float defaultValue)
{
    ParameterDescription d { std::move (id), std::move (name), {}, 0.0f, 1.0f, 1.0f, 1.0f, defaultValue, {} };
    d.kind = ParameterKind::toggle;
    return d;
}

ParameterDescription choiceDescription (juce::String id, juce::String name, const juce::StringArray& names, float defaultValue,
                                        ValueToText valueToText)
{
    ParameterDescription d { std::move (id), std::move (name), {}, 0.0f, (float) (names.size() - 1), 1.0f, 1.0f, defaultValue, std::move (valueToText) };
    d.kind = ParameterKind::choice;
    d.valueNames = names;
    return d;
}

} // namespace velm
