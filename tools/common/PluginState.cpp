#include "common/PluginState.h"

#include "common/PluginLoader.h"

namespace corvane::hosting
{

namespace
{
// JUCE's VST3 hosting keeps the component's state, base64-encoded, in a
// child of this element.
const juce::String hostStateTag { "VST3PluginState" };
const juce::String componentTag { "IComponent" };

// JUCE's LV2 hosting saves an instance as an LV2 state in Turtle; the plug-in
// side of JUCE stores the plug-in's own state in it as one string property,
// in JUCE's base64 form, whose URI ends in this.
const juce::String lv2StateProperty { ":StateString>" };

/** Where the string literal of the state property lies in an LV2 state text:
    the characters between its quotes (one or three of them). */
juce::Range<int> lv2StateLiteral (const juce::String& turtle)
{
    const auto property = turtle.indexOf (lv2StateProperty);
    if (property < 0)
        return {};

    const auto open = turtle.indexOfChar (property + lv2StateProperty.length(), '"');
    if (open < 0)
        return {};

    const auto quotes = turtle.substring (open, open + 3) == "\"\"\"" ? juce::String ("\"\"\"") : juce::String ("\"");
    const auto start = open + quotes.length();
    const auto end = turtle.indexOf (start, quotes);
    return end < 0 ? juce::Range<int>() : juce::Range<int> (start, end);
}

juce::String stateText (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock wrapped;
    instance.getStateInformation (wrapped);
    return wrapped.toString();
}
} // namespace

juce::MemoryBlock getComponentState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock component;

    if (formatOf (instance) == PluginFormat::lv2)
    {
        const auto turtle = stateText (instance);
        if (const auto literal = lv2StateLiteral (turtle); ! literal.isEmpty())
            component.fromBase64Encoding (turtle.substring (literal.getStart(), literal.getEnd()));

        return component;
    }

    juce::MemoryBlock wrapped;
    instance.getStateInformation (wrapped);

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (wrapped.getData(), (int) wrapped.getSize()))
        if (auto* child = xml->getChildByName (componentTag))
            component.fromBase64Encoding (child->getAllSubText());

    return component;
}

void setComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    if (formatOf (instance) == PluginFormat::lv2)
    {
        // The instance's own saved state, with the plug-in's part replaced:
        // the rest of the text is whatever this host writes around it.
        auto turtle = stateText (instance);
        const auto literal = lv2StateLiteral (turtle);
        if (literal.isEmpty())
            return;

        turtle = turtle.replaceSection (literal.getStart(), literal.getLength(), state.toBase64Encoding());
        instance.setStateInformation (turtle.toRawUTF8(), (int) turtle.getNumBytesAsUTF8());
        return;
    }

    juce::XmlElement xml (hostStateTag);
    xml.createNewChildElement (componentTag)->addTextElement (state.toBase64Encoding());

    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (xml, wrapped);
    instance.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
}

PresetState presetFileToState (const juce::File& presetFile)
{
    PresetState result;

    if (! presetFile.existsAsFile())
    {
        result.error = "cannot read preset " + presetFile.getFullPathName() + ": no such file";
        return result;
    }

    auto xml = juce::XmlDocument::parse (presetFile);
    if (xml == nullptr)
    {
        result.error = "cannot use preset " + presetFile.getFullPathName() + ": it is not an XML preset file";
        return result;
    }

    juce::AudioProcessor::copyXmlToBinary (*xml, result.state);
    return result;
}

} // namespace corvane::hosting
