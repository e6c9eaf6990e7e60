#include "DirectPluginHost.h"

#include <dlfcn.h>

#include <algorithm>

#include <juce_audio_processors/format_types/LV2_SDK/lv2/lv2/core/lv2.h>

// The LADSPA header comes with Debian's ladspa-sdk; without it the LADSPA
// plug-ins report themselves missing, as on a machine without them.
#if __has_include(<ladspa.h>)
    #include <ladspa.h>
    #define CORVANE_HAS_LADSPA 1
#else
    #define CORVANE_HAS_LADSPA 0
#endif

namespace corvane::bench
{

namespace
{
    using Library = std::shared_ptr<void>;

    Library openLibrary (const std::string& path, std::string& error)
    {
        void* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            const char* reason = dlerror(); // names the file
            error = reason != nullptr ? reason : "cannot open " + path;
            return {};
        }
        return Library (handle, [] (void* h) { dlclose (h); });
    }

    LoadResult fail (std::string error)
    {
        return { nullptr, std::move (error) };
    }

#if CORVANE_HAS_LADSPA
    class LadspaInstance final : public PluginInstance
    {
    public:
        LadspaInstance (Library lib, const LADSPA_Descriptor& d, LADSPA_Handle h)
            : library (std::move (lib)), descriptor (d), handle (h), controlValues (d.PortCount, 0.0f)
        {
        }

        ~LadspaInstance() override
        {
            if (active && descriptor.deactivate != nullptr)
                descriptor.deactivate (handle);
            descriptor.cleanup (handle);
        }

        int numChannels() const noexcept override { return (int) audioInputs.size(); }

        void connectAudio (int channel, const float* in, float* out) noexcept override
        {
            // LADSPA's port type is not const, but an input port is only read.
            descriptor.connect_port (handle, audioInputs[(size_t) channel], const_cast<float*> (in));
            descriptor.connect_port (handle, audioOutputs[(size_t) channel], out);
        }

        void run (uint32_t numFrames) noexcept override { descriptor.run (handle, numFrames); }

        std::string connectControlsAndActivate (const std::vector<NamedControl>& controls)
        {
            size_t used = 0;
            for (unsigned long port = 0; port < descriptor.PortCount; ++port)
            {
                const auto kind = descriptor.PortDescriptors[port];
                const std::string name = descriptor.PortNames[port];

                if (LADSPA_IS_PORT_AUDIO (kind))
                {
                    (LADSPA_IS_PORT_INPUT (kind) ? audioInputs : audioOutputs).push_back (port);
                    continue;
                }

                if (LADSPA_IS_PORT_INPUT (kind))
                {
                    const auto given = std::find_if (controls.begin(), controls.end(), [&] (const auto& c) { return c.portName == name; });
                    if (given == controls.end())
                        return "no value given for control \"" + name + "\"";
                    controlValues[port] = given->value;
                    ++used;
                }

                // Output controls (latency reports and the like) write to a slot nobody reads.
                descriptor.connect_port (handle, port, &controlValues[port]);
            }

            if (used != controls.size())
                return "a control named in the settings is not among the plug-in's ports";
            if (audioInputs.empty() || audioInputs.size() != audioOutputs.size())
                return "not an effect with as many audio outputs as inputs";

            if (descriptor.activate != nullptr)
                descriptor.activate (handle);
            active = true;
            return {};
        }

    private:
        Library library; // first: closed only after the instance is cleaned up
        const LADSPA_Descriptor& descriptor;
        LADSPA_Handle handle;
        std::vector<float> controlValues;
        std::vector<unsigned long> audioInputs, audioOutputs;
        bool active = false;
    };
#endif

    class Lv2Instance final : public PluginInstance
    {
    public:
        Lv2Instance (Library lib, const LV2_Descriptor& d, LV2_Handle h, Lv2AudioPorts ports, uint32_t numPorts)
            : library (std::move (lib)), descriptor (d), handle (h), audio (std::move (ports)), controlValues (numPorts, 0.0f)
        {
        }

        ~Lv2Instance() override
        {
            if (active && descriptor.deactivate != nullptr)
                descriptor.deactivate (handle);
            descriptor.cleanup (handle);
        }

        int numChannels() const noexcept override { return (int) audio.inputs.size(); }

        void connectAudio (int channel, const float* in, float* out) noexcept override
        {
            descriptor.connect_port (handle, audio.inputs[(size_t) channel], const_cast<float*> (in));
            descriptor.connect_port (handle, audio.outputs[(size_t) channel], out);
        }

        void run (uint32_t numFrames) noexcept override { descriptor.run (handle, numFrames); }

        std::string connectControlsAndActivate (const std::vector<IndexedControl>& controls)
        {
            std::vector<bool> covered (controlValues.size(), false);
            auto cover = [&] (uint32_t port)
            {
                if (port >= covered.size() || covered[port])
                    return false;
                covered[port] = true;
                return true;
            };

            for (const auto port : audio.inputs)
                if (! cover (port))
                    return "audio port " + std::to_string (port) + " is out of range or listed twice";
            for (const auto port : audio.outputs)
                if (! cover (port))
                    return "audio port " + std::to_string (port) + " is out of range or listed twice";
            for (const auto& control : controls)
            {
                if (! cover (control.port))
                    return "control port " + std::to_string (control.port) + " is out of range or listed twice";
                controlValues[control.port] = control.value;
                descriptor.connect_port (handle, control.port, &controlValues[control.port]);
            }

            if (std::find (covered.begin(), covered.end(), false) != covered.end())
                return "a port is left unconnected";
            if (audio.inputs.empty() || audio.inputs.size() != audio.outputs.size())
                return "not an effect with as many audio outputs as inputs";

            if (descriptor.activate != nullptr)
                descriptor.activate (handle);
            active = true;
            return {};
        }

    private:
        Library library;
        const LV2_Descriptor& descriptor;
        LV2_Handle handle;
        Lv2AudioPorts audio;
        std::vector<float> controlValues;
        bool active = false;
    };
} // namespace

LoadResult loadLadspa (const std::string& library, const std::string& label, const std::vector<NamedControl>& controls,
                       double sampleRate)
{
#if CORVANE_HAS_LADSPA
    std::string error;
    auto lib = openLibrary (library, error);
    if (lib == nullptr)
        return fail (error);

    const auto entry = reinterpret_cast<LADSPA_Descriptor_Function> (dlsym (lib.get(), "ladspa_descriptor"));
    if (entry == nullptr)
        return fail (library + " is not a LADSPA library");

    for (unsigned long index = 0;; ++index)
    {
        const auto* descriptor = entry (index);
        if (descriptor == nullptr)
            return fail ("no plug-in labelled " + label + " in " + library);
        if (label != descriptor->Label)
            continue;

        auto* handle = descriptor->instantiate (descriptor, (unsigned long) sampleRate);
        if (handle == nullptr)
            return fail (label + " refused to instantiate");

        auto instance = std::make_unique<LadspaInstance> (std::move (lib), *descriptor, handle);
        if (auto problem = instance->connectControlsAndActivate (controls); ! problem.empty())
            return fail (label + ": " + problem);
        return { std::move (instance), {} };
    }
#else
    (void) controls;
    (void) sampleRate;
    return fail ("built without ladspa.h (Debian's ladspa-sdk): cannot load " + label + " from " + library);
#endif
}

LoadResult loadLv2 (const std::string& bundle, const std::string& binary, const std::string& uri, uint32_t numPorts,
                    const Lv2AudioPorts& audio, const std::vector<IndexedControl>& controls, double sampleRate)
{
    std::string error;
    auto lib = openLibrary (bundle + "/" + binary, error);
    if (lib == nullptr)
        return fail (error);

    const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (lib.get(), "lv2_descriptor"));
    if (entry == nullptr)
        return fail (binary + " has no lv2_descriptor");

    for (uint32_t index = 0;; ++index)
    {
        const auto* descriptor = entry (index);
        if (descriptor == nullptr)
            return fail ("no plug-in " + uri + " in " + binary);
        if (uri != descriptor->URI)
            continue;

        const LV2_Feature* const noFeatures[] = { nullptr };
        const auto bundlePath = bundle + "/";
        auto* handle = descriptor->instantiate (descriptor, sampleRate, bundlePath.c_str(), noFeatures);
        if (handle == nullptr)
            return fail (uri + " refused to instantiate");

        auto instance = std::make_unique<Lv2Instance> (std::move (lib), *descriptor, handle, audio, numPorts);
        if (auto problem = instance->connectControlsAndActivate (controls); ! problem.empty())
            return fail (uri + ": " + problem);
        return { std::move (instance), {} };
    }
}

PluginRack::PluginRack (int maximumBlock) : maximumBlockSize (maximumBlock)
{
    for (int ch = 0; ch < 2; ++ch)
        storage.emplace_back ((size_t) maximumBlockSize, 0.0f);
    pointers.push_back ({ storage[0].data(), storage[1].data() });
}

bool PluginRack::addStage (std::vector<std::unique_ptr<PluginInstance>> instances)
{
    const auto stereo = instances.size() == 1 && instances[0]->numChannels() == 2;
    const auto monoPair = instances.size() == 2 && instances[0]->numChannels() == 1 && instances[1]->numChannels() == 1;
    if (! stereo && ! monoPair)
        return false;

    // The inner vectors' data stays put when the outer one grows.
    for (int ch = 0; ch < 2; ++ch)
        storage.emplace_back ((size_t) maximumBlockSize, 0.0f);
    const auto in = pointers.back();
    const std::array<float*, 2> out { storage[storage.size() - 2].data(), storage.back().data() };
    pointers.push_back (out);

    if (stereo)
        for (int ch = 0; ch < 2; ++ch)
            instances[0]->connectAudio (ch, in[(size_t) ch], out[(size_t) ch]);
    else
        for (size_t ch = 0; ch < 2; ++ch)
            instances[ch]->connectAudio (0, in[ch], out[ch]);

    stages.push_back (std::move (instances));
    return true;
}

void PluginRack::process (int numFrames) noexcept
{
    for (auto& stage : stages)
        for (auto& instance : stage)
            instance->run ((uint32_t) numFrames);
}

} // namespace corvane::bench

#include <juce_audio_processors/format_types/LV2_SDK/lv2/lv2/atom/forge.h>
#include <juce_audio_processors/format_types/LV2_SDK/lv2/lv2/buf-size/buf-size.h>
#include <juce_audio_processors/format_types/LV2_SDK/lv2/lv2/options/options.h>
#include <juce_audio_processors/format_types/LV2_SDK/lv2/lv2/parameters/parameters.h>
#include <juce_audio_processors/format_types/LV2_SDK/lv2/lv2/patch/patch.h>
#include <juce_audio_processors/format_types/LV2_SDK/lv2/lv2/urid/urid.h>

#include <cstring>
#include <map>

namespace corvane::bench
{
namespace
{
/** The host side of the URID map: each URI gets the next number. */
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const auto [it, added] = ids.emplace (uri, (LV2_URID) ids.size() + 1);
        return it->second;
    }

    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };

private:
    std::map<std::string, LV2_URID> ids;
};

class HostedLv2Instance final : public PluginInstance
{
public:
    HostedLv2Instance (Library lib, const LV2_Descriptor& d, std::unique_ptr<UridMap> urids, const Lv2HostedPorts& p)
        : library (std::move (lib)), descriptor (d), map (std::move (urids)), ports (p)
    {
        controlIn.resize (atomCapacity / sizeof (uint64_t));
        controlOut.resize (atomCapacity / sizeof (uint64_t));
        sequenceType = map->map (LV2_ATOM__Sequence);
        chunkType = map->map (LV2_ATOM__Chunk);
    }

    ~HostedLv2Instance() override
    {
        if (handle != nullptr)
        {
            if (active && descriptor.deactivate != nullptr)
                descriptor.deactivate (handle);
            descriptor.cleanup (handle);
        }
    }

    bool instantiate (const std::string& bundlePath, double sampleRate, int maximumBlockSize)
    {
        minimumBlock = 1;
        maximumBlock = maximumBlockSize;
        rate = (float) sampleRate;
        const auto intType = map->map (LV2_ATOM__Int), floatType = map->map (LV2_ATOM__Float);
        options = {
            { LV2_OPTIONS_INSTANCE, 0, map->map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minimumBlock },
            { LV2_OPTIONS_INSTANCE, 0, map->map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maximumBlock },
            { LV2_OPTIONS_INSTANCE, 0, map->map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &maximumBlock },
            { LV2_OPTIONS_INSTANCE, 0, map->map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &rate },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        const LV2_Feature mapFeature { LV2_URID__map, &map->feature };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, options.data() };
        const LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* const features[] = { &mapFeature, &optionsFeature, &bounded, nullptr };
        handle = descriptor.instantiate (&descriptor, sampleRate, bundlePath.c_str(), features);
        return handle != nullptr;
    }

    /** Connects the control ports, queues the properties and activates. */
    void connectAndActivate (const std::vector<Lv2PropertyValue>& properties)
    {
        descriptor.connect_port (handle, ports.controlIn, controlIn.data());
        descriptor.connect_port (handle, ports.controlOut, controlOut.data());
        descriptor.connect_port (handle, ports.latency, &latency);
        descriptor.connect_port (handle, ports.freeWheeling, &freeWheeling);
        descriptor.connect_port (handle, ports.enabled, &enabled);

        // The first run's messages, written once; later runs send nothing.
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &map->feature);
        firstSequence.resize (atomCapacity / sizeof (uint64_t));
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (firstSequence.data()), atomCapacity);
        LV2_Atom_Forge_Frame sequenceFrame;
        lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
        const auto set = map->map (LV2_PATCH__Set), property = map->map (LV2_PATCH__property), value = map->map (LV2_PATCH__value);
        for (const auto& p : properties)
        {
            LV2_Atom_Forge_Frame objectFrame;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &objectFrame, 0, set);
            lv2_atom_forge_key (&forge, property);
            lv2_atom_forge_urid (&forge, map->map (p.propertyUri.c_str()));
            lv2_atom_forge_key (&forge, value);
            lv2_atom_forge_float (&forge, p.value);
            lv2_atom_forge_pop (&forge, &objectFrame);
        }
        lv2_atom_forge_pop (&forge, &sequenceFrame);
        pendingFirst = true;

        if (descriptor.activate != nullptr)
            descriptor.activate (handle);
        active = true;
    }

    int numChannels() const noexcept override { return 2; }

    void connectAudio (int channel, const float* in, float* out) noexcept override
    {
        descriptor.connect_port (handle, ports.audioIn[(size_t) channel], const_cast<float*> (in));
        descriptor.connect_port (handle, ports.audioOut[(size_t) channel], out);
    }

    void run (uint32_t numFrames) noexcept override
    {
        // What a host does for every block: an input sequence (empty, or the
        // first run's messages) and an output sequence with room to write.
        if (pendingFirst)
        {
            std::memcpy (controlIn.data(), firstSequence.data(), atomCapacity);
            pendingFirst = false;
        }
        else
        {
            auto* in = reinterpret_cast<LV2_Atom_Sequence*> (controlIn.data());
            in->atom.size = sizeof (LV2_Atom_Sequence_Body);
            in->atom.type = sequenceType;
            in->body.unit = 0;
            in->body.pad = 0;
        }
        auto* out = reinterpret_cast<LV2_Atom*> (controlOut.data());
        out->size = atomCapacity - sizeof (LV2_Atom);
        out->type = chunkType;
        descriptor.run (handle, numFrames);
    }

private:
    static constexpr uint32_t atomCapacity = 65536;

    Library library;
    const LV2_Descriptor& descriptor;
    std::unique_ptr<UridMap> map;
    Lv2HostedPorts ports;
    LV2_Handle handle = nullptr;
    bool active = false;
    int32_t minimumBlock = 1, maximumBlock = 0;
    float rate = 0.0f;
    std::vector<LV2_Options_Option> options;
    std::vector<uint64_t> controlIn, controlOut, firstSequence; // 64-bit aligned, as atoms want
    bool pendingFirst = false;
    LV2_URID sequenceType = 0, chunkType = 0;
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
};
} // namespace

LoadResult loadHostedLv2 (const std::string& bundle, const std::string& binary, const std::string& uri, const Lv2HostedPorts& ports,
                          const std::vector<Lv2PropertyValue>& properties, double sampleRate, int maximumBlockSize)
{
    std::string error;
    auto lib = openLibrary (bundle + "/" + binary, error);
    if (lib == nullptr)
        return { nullptr, error };

    const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (lib.get(), "lv2_descriptor"));
    if (entry == nullptr)
        return { nullptr, binary + " has no lv2_descriptor" };

    for (uint32_t index = 0;; ++index)
    {
        const auto* descriptor = entry (index);
        if (descriptor == nullptr)
            return { nullptr, "no plug-in " + uri + " in " + binary };
        if (uri != descriptor->URI)
            continue;

        auto instance = std::make_unique<HostedLv2Instance> (std::move (lib), *descriptor, std::make_unique<UridMap>(), ports);
        if (! instance->instantiate (bundle + "/", sampleRate, maximumBlockSize))
            return { nullptr, uri + " refused to instantiate" };
        instance->connectAndActivate (properties);
        return { std::move (instance), {} };
    }
}

} // namespace corvane::bench
