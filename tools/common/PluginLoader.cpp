#include "common/PluginLoader.h"

namespace corvane::hosting
{

PluginFormat formatOfBundle (const juce::File& bundle)
{
    if (bundle.hasFileExtension ("lv2") || bundle.getChildFile ("manifest.ttl").existsAsFile())
        return PluginFormat::lv2;

    return PluginFormat::vst3;
}

PluginFormat formatOf (const juce::AudioPluginInstance& instance)
{
    return instance.getPluginDescription().pluginFormatName == juce::LV2PluginFormat::getFormatName()
             ? PluginFormat::lv2
             : PluginFormat::vst3;
}

bool carriesProgramChanges (PluginFormat format)
{
    return format == PluginFormat::lv2;
}

juce::String formatName (PluginFormat format)
{
    return format == PluginFormat::lv2 ? "LV2" : "VST3";
}

juce::StringArray lv2PluginURIs (const juce::File& bundle)
{
    // The manifest names each plug-in as "<uri> a lv2:Plugin"; a full Turtle
    // reader is not needed for the manifests plug-ins write.
    juce::StringArray uris;
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();

    for (int start = manifest.indexOfChar ('<'); start >= 0; start = manifest.indexOfChar (start + 1, '<'))
    {
        const auto end = manifest.indexOfChar (start, '>');
        if (end < 0)
            break;

        const auto rest = manifest.substring (end + 1).trimStart();
        if (rest.startsWith ("a lv2:Plugin") || rest.startsWith ("a <http://lv2plug.in/ns/lv2core#Plugin>"))
            uris.addIfNotAlreadyThere (manifest.substring (start + 1, end));
    }

    return uris;
}

namespace
{
    LoadedPlugin fail (const juce::String& error)
    {
        return { nullptr, error };
    }

    /** The folders an LV2 host reads before any other, as JUCE's LV2 hosting
        lists them on Linux. */
    juce::Array<juce::File> defaultLV2Folders()
    {
        juce::Array<juce::File> folders { juce::File ("~/.lv2") };

        if (juce::File ("/usr/lib64/lv2").exists() || juce::File ("/usr/local/lib64/lv2").exists())
            folders.addArray ({ juce::File ("/usr/lib64/lv2"), juce::File ("/usr/local/lib64/lv2") });
        else
            folders.addArray ({ juce::File ("/usr/lib/lv2"), juce::File ("/usr/local/lib/lv2") });

        return folders;
    }

    /** Another bundle in the host's standard folders that declares `uri`.
        LV2 hosts keep the first copy of a URI they find and those folders are
        read first, so loading `bundle` would silently load that copy. */
    juce::File shadowingCopy (const juce::File& bundle, const juce::String& uri)
    {
        const auto wanted = bundle.getLinkedTarget();

        for (const auto& folder : defaultLV2Folders())
            for (const auto& other : folder.findChildFiles (juce::File::findDirectories, false))
                if (other.getLinkedTarget() != wanted && lv2PluginURIs (other).contains (uri))
                    return other;

        return {};
    }

    LoadedPlugin loadLV2 (const juce::File& bundle, double sampleRate, int maximumBlockSize)
    {
        const auto path = bundle.getFullPathName();
        const auto uris = lv2PluginURIs (bundle);

        if (! bundle.isDirectory() || uris.isEmpty())
            return fail ("not an LV2 plug-in (no manifest.ttl declaring a plug-in in it): " + path);

        const auto uri = uris[0];

        if (const auto other = shadowingCopy (bundle, uri); other != juce::File())
            return fail ("cannot load " + path + ": another copy of the same plug-in (" + uri + ") is installed in "
                         + other.getFullPathName() + ", and LV2 hosts always take that one; load it instead, "
                         + "or uninstall it first");

        juce::AudioPluginFormatManager formats;
        auto* lv2 = new juce::LV2PluginFormat();
        formats.addFormat (lv2);

        // The format reads whole folders of bundles. To read this bundle
        // alone (not whatever lies beside it), it is shown a scratch folder
        // holding only a link to it. The instance keeps what it read, so the
        // folder goes once the instance exists.
        struct LinkFolder
        {
            juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getNonexistentChildFile ("corvane-lv2-bundle", {}, false);
            juce::File link = folder.getChildFile ("Corvane.lv2");

            ~LinkFolder()
            {
                link.deleteFile(); // the link, not what it points to
                folder.deleteFile();
            }
        } scratch;

        const auto searched = scratch.folder.createDirectory() && bundle.createSymbolicLink (scratch.link, true)
                                ? scratch.folder
                                : bundle.getParentDirectory();
        lv2->searchPathsForPlugins (juce::FileSearchPath (searched.getFullPathName()), false, false);

        juce::OwnedArray<juce::PluginDescription> types;
        lv2->findAllTypesForFile (types, uri);

        if (types.isEmpty())
            return fail ("could not read the LV2 plug-in " + uri + " from " + path
                         + " (its description is incomplete or does not parse)");

        juce::String error;
        auto instance = formats.createPluginInstance (*types.getFirst(), sampleRate, maximumBlockSize, error);

        if (instance == nullptr)
            return fail ("could not create the plug-in from " + path + (error.isEmpty() ? juce::String() : ": " + error));

        if (auto prepareError = prepareStereo (*instance, sampleRate, maximumBlockSize); prepareError.isNotEmpty())
            return fail (prepareError);

        return { std::move (instance), {} };
    }

    LoadedPlugin loadVST3 (const juce::File& bundle, double sampleRate, int maximumBlockSize)
    {
        const auto path = bundle.getFullPathName();

        juce::AudioPluginFormatManager formats;
        formats.addFormat (new juce::VST3PluginFormat());
        auto& vst3 = *formats.getFormat (0);

        juce::OwnedArray<juce::PluginDescription> types;

        // The scan only opens files that look like bundles; anything else would be
        // reported as "no plug-in" without saying why.
        if (vst3.fileMightContainThisPluginType (path))
            vst3.findAllTypesForFile (types, path);

        if (types.isEmpty())
            return fail ("not a VST3 plug-in (no plug-in found in it): " + path);

        juce::String error;
        auto instance = formats.createPluginInstance (*types.getFirst(), sampleRate, maximumBlockSize, error);

        if (instance == nullptr)
            return fail ("could not create the plug-in from " + path + (error.isEmpty() ? juce::String() : ": " + error));

        if (auto prepareError = prepareStereo (*instance, sampleRate, maximumBlockSize); prepareError.isNotEmpty())
            return fail (prepareError);

        return { std::move (instance), {} };
    }
}

LoadedPlugin loadPlugin (const juce::File& bundle, double sampleRate, int maximumBlockSize)
{
    if (! bundle.exists())
        return fail ("plug-in bundle not found: " + bundle.getFullPathName());

    return formatOfBundle (bundle) == PluginFormat::lv2 ? loadLV2 (bundle, sampleRate, maximumBlockSize)
                                                        : loadVST3 (bundle, sampleRate, maximumBlockSize);
}

juce::String prepareStereo (juce::AudioPluginInstance& instance, double sampleRate, int maximumBlockSize)
{
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());

    if (! instance.setBusesLayout (stereo))
        return instance.getName() + " does not accept a stereo input and a stereo output";

    instance.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    instance.prepareToPlay (sampleRate, maximumBlockSize);
    return {};
}

} // namespace corvane::hosting
