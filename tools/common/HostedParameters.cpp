#include "common/HostedParameters.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace corvane::hosting
{

juce::String hostedParameterID (const juce::String& juceID)
{
    // Mirrors the wrapper: the ID's hash as an unsigned 32-bit number, top bit
    // cleared so that hosts storing parameter numbers as signed ints cope.
    auto number = static_cast<std::uint32_t> (juceID.hashCode());
    number &= ~(std::uint32_t { 1 } << 31);
    return juce::String (static_cast<juce::uint64> (number));
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& juceID)
{
    const auto hostedID = hostedParameterID (juceID);
    juce::AudioProcessorParameter* byOwnID = nullptr;

    for (auto* parameter : processor.getParameters())
    {
        if (auto* withID = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
        {
            const auto id = withID->getParameterID();

            if (id == hostedID)
                return parameter;

            // An LV2 host names a parameter by its property URI, the plug-in's
            // URI and the ID joined by a colon.
            if (byOwnID == nullptr && (id == juceID || id.endsWith (":" + juceID)))
                byOwnID = parameter;
        }
    }

    return byOwnID;
}

namespace
{
    // "250", "-6.5", "0.1": as a user would type it, not "0.10000000000000001".
    juce::String formatValue (double value)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.9g", value);
        return text;
    }

    // The number a parameter's text starts with ("1", "-12.00 dB"), if any.
    std::optional<double> leadingNumber (const juce::String& text)
    {
        const auto token = text.trimStart().initialSectionContainingOnly ("+-.0123456789eE").toStdString();

        if (token.find_first_of ("0123456789") == std::string::npos)
            return std::nullopt;

        char* end = nullptr;
        const auto number = std::strtod (token.c_str(), &end);
        return end == token.c_str() + token.size() ? std::optional<double> (number) : std::nullopt;
    }

    float toNormalised (const juce::AudioProcessorParameter& parameter, double value)
    {
        return parameter.getValueForText (juce::String (value));
    }

    // How far one must move from `from` in `direction` (+1 or -1) before the
    // normalised value differs from `fromNormalised`: a doubling search, then
    // bisection down to `resolution`. Infinite if it never changes.
    double distanceToChange (const juce::AudioProcessorParameter& parameter, double from, double direction,
                             float fromNormalised, double resolution)
    {
        const auto changedAt = [&] (double distance)
        {
            return toNormalised (parameter, from + direction * distance) != fromNormalised;
        };

        auto inside = 0.0;
        auto outside = resolution;

        while (! changedAt (outside))
        {
            inside = outside;
            outside *= 2.0;

            if (outside > 1.0e12 * juce::jmax (1.0, std::abs (from)))
                return std::numeric_limits<double>::infinity();
        }

        while (outside - inside > resolution)
        {
            const auto middle = 0.5 * (inside + outside);
            (changedAt (middle) ? outside : inside) = middle;
        }

        return outside;
    }
}

NormalisedValue normalisedValueFor (const juce::AudioProcessorParameter& parameter,
                                    const juce::String& juceID,
                                    double value)
{
    const auto outOfRange = [&]
    {
        return NormalisedValue { 0.0f, "value " + formatValue (value) + " is out of range for parameter " + juceID };
    };

    if (! std::isfinite (value))
        return outOfRange();

    // A parameter the host knows only by the names of its steps (an LV2
    // enumeration, as JUCE hosts it) takes no number as text: a value there
    // counts its step from the first, as Corvane's choices do, and rounds to
    // a step as the plug-in's own range would.
    const auto names = parameter.getAllValueStrings();
    const auto asText = juce::String (value);
    if (names.size() > 1 && ! names.contains (asText)
        && parameter.getValueForText (asText) == parameter.getValueForText ("\x01"))
    {
        const auto last = (double) (names.size() - 1);
        const auto tolerance = 1.0e-4 * juce::jmax (1.0, last);
        if (value < -tolerance || value > last + tolerance)
            return outOfRange();
        return { (float) (juce::jlimit (0.0, last, std::nearbyint (value)) / last), {} };
    }

    const auto n = toNormalised (parameter, value);

    if (n > 0.0f && n < 1.0f)
        return { n, {} };

    if (n != 0.0f && n != 1.0f)
        return outOfRange();

    // On an end of the normalised range: the value is on that end of the
    // parameter's range, within it but rounded to the end, or beyond it and
    // clamped. The conversion rounds to the parameter's step, whatever that
    // is: moving inwards from the value, the normalised value changes first
    // where the rounding leaves the end (half a step inside it) and next a
    // whole step further on. So the end of the range lies
    // first - (second - first) / 2 inwards of the value; more than a small
    // tolerance means the value was beyond it. For a continuous parameter
    // both distances shrink to nothing and the same test holds.
    const auto tolerance = 1.0e-4 * juce::jmax (1.0, std::abs (value));
    const auto resolution = 1.0e-3 * tolerance;
    const auto inwards = n == 0.0f ? 1.0 : -1.0;

    const auto first = distanceToChange (parameter, value, inwards, n, resolution);

    if (! std::isfinite (first))
        return outOfRange();

    const auto stepStart = value + inwards * first;
    const auto second = first + distanceToChange (parameter, stepStart, inwards, toNormalised (parameter, stepStart), resolution);

    if (std::isfinite (second))
        return first - 0.5 * (second - first) > tolerance ? outOfRange() : NormalisedValue { n, {} };

    // A parameter with only two values (an on/off switch): past its one step
    // there is no second change to measure the step by, so compare with the
    // number the plug-in shows for that end instead.
    const auto end = leadingNumber (parameter.getText (n, 64));

    if (! end.has_value())
        return { 0.0f, "cannot tell whether value " + formatValue (value) + " is in the range of parameter " + juceID };

    return (*end - value) * inwards > tolerance ? outOfRange() : NormalisedValue { n, {} };
}

juce::String setParameter (juce::AudioProcessor& processor, const juce::String& juceID, double value)
{
    auto* parameter = findParameter (processor, juceID);

    if (parameter == nullptr)
        return "unknown parameter ID " + juceID.quoted() + " (IDs are case-sensitive, e.g. Delay_1_Time)";

    const auto normalised = normalisedValueFor (*parameter, juceID, value);

    if (normalised.error.isNotEmpty())
        return normalised.error;

    parameter->setValueNotifyingHost (normalised.value);
    return {};
}

} // namespace corvane::hosting
