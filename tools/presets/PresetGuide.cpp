#include "PresetGuide.h"

namespace corvane::presets
{

namespace
{
    juce::String anchorOf (const juce::String& title)
    {
        return title.toLowerCase().replaceCharacter (' ', '-');
    }

    // Keeps a table cell in one piece.
    juce::String cell (const juce::String& text) { return text.replace ("|", "\\|"); }
} // namespace

juce::String relativeName (const FactoryPreset& preset)
{
    const juce::String folder (preset.folder);
    return folder.isEmpty() ? juce::String (preset.name) : folder + "/" + preset.name;
}

juce::String picturePath (const FactoryPreset& preset)
{
    const juce::String folder (preset.folder);
    return "presets/" + (folder.isEmpty() ? juce::String() : folder + "-") + preset.name + ".png";
}

juce::String writePresetGuide (const std::map<juce::String, double>& offsetsLu)
{
    juce::String md;
    md << "# The factory presets\n\n"
       << "<!-- Written by corvane-make-presets from tools/presets/FactoryBank.cpp; the pictures by\n"
       << "     scripts/preset-pictures.sh. Edit those, not this file. -->\n\n"
       << "Corvane comes with " << static_cast<int> (factoryBank().size()) << " presets, in folders by what you reach for. "
       << "`./scripts/install.sh` puts them into `~/.config/Velmora/Presets/Corvane`; the preset name in the editor "
       << "opens the browser, and \"<\" and \">\" step through the folder of the current preset. "
       << "`corvane-render --list-presets` lists them by folder, and `--preset Echoes/Dub_Echo` (or just `Dub_Echo`) renders one.\n\n"
       << "Every preset is loudness-matched: on the render tool's demo signal and on an eight-bar band-like mix, "
       << "its output is within 1.5 LU of the dry input's integrated loudness (ITU-R BS.1770, K-weighted and gated), "
       << "with true peaks below -1 dBTP, so switching presets compares sounds, not levels. The last column gives "
       << "the offset measured when the bank was made (the mean over both signals; presets with random LFOs vary a little from run to run).\n\n"
       << "The three macro knobs do something in every preset, named in the table; at 0 they leave the sound as described. "
       << "The pictures are the render tool's `--plot` of the demo signal (a few plucked notes, a chord and a noise burst): "
       << "input above, output below, waveforms and spectrograms.\n\n";

    for (const auto& folder : factoryFolders())
        md << "- [" << folder.title << "](#" << anchorOf (folder.title) << ")\n";
    md << "\n";

    for (const auto& folder : factoryFolders())
    {
        md << "## " << folder.title << "\n\n" << folder.introduction << "\n\n"
           << "| Preset | What it is for | Macro 1 | Macro 2 | Macro 3 | LU |\n"
           << "|---|---|---|---|---|---|\n";

        juce::StringArray pictures;
        for (const auto& preset : factoryBank())
        {
            if (juce::String (preset.folder) != folder.folder)
                continue;

            const auto name = relativeName (preset);
            const auto found = offsetsLu.find (name);
            const auto offset = found == offsetsLu.end() ? juce::String ("-") : juce::String (found->second, 1);
            md << "| `" << name << "` | " << cell (preset.purpose) << " | " << cell (preset.macros[0]) << " | "
               << cell (preset.macros[1]) << " | " << cell (preset.macros[2]) << " | " << offset << " |\n";

            if (preset.pictured)
                pictures.add ("![The demo signal through " + juce::String (preset.name) + "](" + picturePath (preset) + ")\n\n*"
                              + juce::String (preset.name) + "*\n");
        }
        md << "\n";
        for (const auto& picture : pictures)
            md << picture << "\n";
    }

    return md;
}

} // namespace corvane::presets
