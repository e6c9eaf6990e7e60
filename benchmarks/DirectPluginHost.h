// A bare host for LADSPA and LV2 effects, just enough to time the
// single-purpose plug-ins a user would otherwise chain next to Corvane:
// the shared object is opened directly and driven through its C interface,
// so the host adds nothing but a call per instance and block.

#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace corvane::bench
{

/** A control input's value, named as the plug-in names the port. */
struct NamedControl
{
    std::string portName;
    float value;
};

/** A control input's value, by port index (LV2 plug-ins carry their port
    names only in their Turtle files, which this host does not read). */
struct IndexedControl
{
    uint32_t port;
    float value;
};

/** One running plug-in instance: ports connected once, then run in blocks. */
class PluginInstance
{
public:
    virtual ~PluginInstance() = default;

    virtual int numChannels() const noexcept = 0;

    /** Points audio channel `channel`'s input and output ports at the given
        buffers; they must stay alive and hold every block that run() is asked for. */
    virtual void connectAudio (int channel, const float* in, float* out) noexcept = 0;

    virtual void run (uint32_t numFrames) noexcept = 0;
};

struct LoadResult
{
    std::unique_ptr<PluginInstance> instance;
    std::string error; // set when instance is null
};

/** Loads the LADSPA plug-in with `label` from `library` and activates it.
    Every control input must be given a value: a forgotten one would run the
    plug-in at whatever its default is, and the timings compare settings. */
LoadResult loadLadspa (const std::string& library, const std::string& label, const std::vector<NamedControl>& controls,
                       double sampleRate);

/** The audio ports of an LV2 plug-in, by index, one pair per channel. */
struct Lv2AudioPorts
{
    std::vector<uint32_t> inputs, outputs;
};

/** Loads the LV2 plug-in `uri` from `binary` inside `bundle` and activates it.
    The plug-in must need no host feature; `numPorts` and the ports listed
    must cover every port, as its Turtle file lists them. */
LoadResult loadLv2 (const std::string& bundle, const std::string& binary, const std::string& uri, uint32_t numPorts,
                    const Lv2AudioPorts& audio, const std::vector<IndexedControl>& controls, double sampleRate);

/** A chain of stages, each one stereo instance or two mono ones (left and
    right), passing stereo blocks from one to the next through buffers of its
    own, as a host's effect rack does. */
class PluginRack
{
public:
    explicit PluginRack (int maximumBlockSize);

    /** Adds a stage; returns false (and leaves the rack as it was) when the
        instances do not make one stereo stage. */
    bool addStage (std::vector<std::unique_ptr<PluginInstance>> instances);

    float* const* input() noexcept { return pointers.front().data(); }
    const float* const* output() const noexcept { return pointers.back().data(); }

    /** Runs every stage over the first numFrames of input() into output(). */
    void process (int numFrames) noexcept;

private:
    int maximumBlockSize;
    std::vector<std::vector<std::unique_ptr<PluginInstance>>> stages;
    std::vector<std::vector<float>> storage;     // two channels per stage boundary
    std::vector<std::array<float*, 2>> pointers; // one pair per stage boundary
};

} // namespace corvane::bench

namespace corvane::bench
{

/** A plug-in parameter set through an LV2 plug-in's control input as a
    patch:Set message: its property URI and plain value. */
struct Lv2PropertyValue
{
    std::string propertyUri;
    float value;
};

/** Loads an LV2 effect that wants what a host commonly gives: a URID map,
    the options (block lengths and rate), bounded block lengths, and an atom
    control input and output (MIDI, time and parameter messages), besides its
    stereo audio ports and control ports for latency, free-wheeling and
    enabled. `ports` names their indices as the plug-in's Turtle file gives
    them. The first run delivers `properties` as patch:Set messages; every
    later run an empty sequence, as a host with nothing to say sends. */
struct Lv2HostedPorts
{
    std::array<uint32_t, 2> audioIn {}, audioOut {};
    uint32_t controlIn = 0, controlOut = 0, latency = 0, freeWheeling = 0, enabled = 0;
    uint32_t numPorts = 0;
};

LoadResult loadHostedLv2 (const std::string& bundle, const std::string& binary, const std::string& uri, const Lv2HostedPorts& ports,
                          const std::vector<Lv2PropertyValue>& properties, double sampleRate, int maximumBlockSize);

} // namespace corvane::bench
