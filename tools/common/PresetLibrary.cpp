#include "common/PresetLibrary.h"

namespace corvane::hosting
{

namespace
{
    const juce::String presetExtension { ".cvp" };
    const juce::String midiFolderName { "MIDI" };

    juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToFind, const juce::String& wildcard)
    {
        auto children = folder.findChildFiles (whatToFind, false, wildcard);

        juce::StringArray names;
        for (const auto& child : children)
            names.add (child.getFileName());
        names.sortNatural();

        juce::Array<juce::File> sorted;
        for (const auto& name : names)
            sorted.add (folder.getChildFile (name));
        return sorted;
    }

    void addFolder (std::vector<InstalledPreset>& presets, const juce::File& root, const juce::File& folder)
    {
        const auto relative = folder == root ? juce::String() : folder.getRelativePathFrom (root);
        int program = 0;

        for (const auto& file : sortedChildren (folder, juce::File::findFiles, "*" + presetExtension))
            presets.push_back ({ file.getFileNameWithoutExtension(), relative, file,
                                 relative == midiFolderName ? program++ : -1 });

        for (const auto& child : sortedChildren (folder, juce::File::findDirectories, "*"))
            if (! child.isSymbolicLink())
                addFolder (presets, root, child);
    }
}

juce::File installedPresetsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Velmora")
        .getChildFile ("Presets")
        .getChildFile ("Corvane");
}

std::vector<InstalledPreset> listInstalledPresets (const juce::File& folder)
{
    std::vector<InstalledPreset> presets;

    if (folder.isDirectory())
        addFolder (presets, folder, folder);

    return presets;
}

PresetLookup findPreset (const juce::String& nameOrPath, const juce::File& folder)
{
    const auto asPath = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrPath);

    if (asPath.existsAsFile() || nameOrPath.endsWithIgnoreCase (presetExtension) || juce::File::isAbsolutePath (nameOrPath))
        return { asPath, {} };

    const auto presets = listInstalledPresets (folder);
    const auto wanted = nameOrPath.trim();

    const auto matches = [&wanted] (const InstalledPreset& preset, bool ignoringCase)
    {
        const auto withFolder = preset.folder.isEmpty() ? preset.name : preset.folder + "/" + preset.name;

        for (const auto& candidate : { preset.name, withFolder })
            if (ignoringCase ? candidate.equalsIgnoreCase (wanted) : candidate == wanted)
                return true;

        return false;
    };

    for (auto ignoringCase : { false, true })
        for (const auto& preset : presets)
            if (matches (preset, ignoringCase))
                return { preset.file, {} };

    return { {}, "no preset named " + wanted.quoted() + " in " + folder.getFullPathName()
                 + " (corvane-render --list-presets shows the installed ones)" };
}

} // namespace corvane::hosting
