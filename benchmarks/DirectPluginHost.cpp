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
