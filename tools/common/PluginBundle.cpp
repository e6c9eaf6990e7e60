#include "common/PluginBundle.h"

namespace corvane::hosting
{

juce::File defaultPluginBundle()
{
    const auto user = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                          .getChildFile (".vst3")
                          .getChildFile ("Corvane.vst3");
    const juce::File system ("/usr/lib/vst3/Corvane.vst3");

    return ! user.exists() && system.exists() ? system : user;
}

} // namespace corvane::hosting
