#include "modules/ParameterFactory.h"

#include <cmath>

namespace velm
{

std::atomic<float>* addParameter (juce::AudioProcessorValueTreeState& tree, const ParameterDescription& description)
{
    if (auto* existing = tree.getRawParameterValue (description.id))
        return existing;

    auto attributes = juce::AudioProcessorValueTreeStateParameterAttributes()
                          .withLabel (description.label)
                          .withMeta (false)
                          .withAutomatable (true)
                          .withDiscrete (false)
                          .withBoolean (false)
                          .withCategory (juce::AudioProcessorParameter::genericParameter);

    if (description.valueToText)
    {
        auto toText = description.valueToText;
        attributes = attributes.withStringFromValueFunction ([toText] (float v, int) { return toText (v); });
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

} // namespace velm
