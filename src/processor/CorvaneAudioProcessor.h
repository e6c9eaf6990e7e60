#pragma once

#include "midi/CCMapper.h"
#include "modulation/ModulationMatrix.h"
#include "modulation/ParameterRandomizer.h"
#include "modules/AudioEffectModulesChain.h"
#include "modules/DCBlockerModule.h"
#include "modules/EqualPowerCrossfade.h"
#include "modules/LinearRamp.h"
#include "modules/SVFSingleOutModule.h"
#include "processor/MessageThreadHold.h"
#include "processor/ParameterIDDirectory.h"
#include "processor/ParameterLookup.h"
#include "processor/ScopeFeed.h"
#include "processor/SignalRouter.h"
#include "processor/TailLength.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <limits>
#include <memory>

/** The plug-in's audio processor: owns the parameter tree, the three effect
    chains, the shared filter, the DC blocker, the modulation matrix with its
    sources, the randomizer and everything that persists. */
class CorvaneAudioProcessor : public juce::AudioProcessor,
                              public corvane::ParameterIDDirectory,
                              private juce::ValueTree::Listener,
                              private juce::AudioProcessorParameter::Listener,
                              private juce::Timer
{
public:
    CorvaneAudioProcessor();
    ~CorvaneAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Corvane"; }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    /** Editors report their opening and closing: a program change waits for
        an open editor instead of loading on the audio thread. */
    void setEditorOpen (bool isOpen) noexcept { editorOpen = isOpen; }

    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    /** How long the echoes can ring on after the input stops, worked out
        again only after a parameter (or the host's tempo) changed. */
    double getTailLengthSeconds() const override;

    /** The settings the tail is worked out from, as they are now. */
    corvane::TailSettings readTailSettings() const noexcept;

    // The "MIDI" folder's presets are the programs, as MIDI program changes
    // number them; an empty folder leaves one program that loads nothing.
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    static constexpr const char* noProgramsName = "No MIDI Presets";

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** Clears the signal memory of the chains, the filter and the DC blocker.
        Safe from any thread: the audio thread carries it out before its next
        frame, so it never races with the per-sample path. */
    void resetSignalState() noexcept;

    /** resetSignalState at once, and with it what a preset load keeps on
        purpose: the DC blocker's memory, the modulators' cycles (which run
        free) and every smoothing ramp, landed on its parameter's value.
        Afterwards the instance sounds the same whatever it played before,
        as tests and fuzzers that take one instance through many settings
        need; a host has no call for it. Not while audio runs. */
    void resetSoundCompletely() noexcept;

    /** Copies the audio thread's modulation depths into modsBuffer. Message thread. */
    void refreshModsBuffer();

    /** The latest oscilloscope points, newest first. */
    void copyScopeBuffer (std::array<float, corvane::ScopeFeed::size>& dest) const noexcept { scope.copyNewestFirst (dest); }

    /** Current modulation depth of a target row, as last published by the audio thread. */
    float getModulationDepth (int row) const noexcept;

    int getNumChains() const noexcept { return (int) chains.size(); }
    velm::AudioEffectModulesChain& getChain (int index) const { return *chains[(size_t) index]; }
    velm::SVFSingleOutModule& getFilter() const noexcept { return *filter; }
    velm::ModulationMatrix& getModulationMatrix() const noexcept { return *modulationMatrix; }
    int getRampLength() const noexcept { return rampLength; }
    const velm::HostTempoInfo& getHostTempo() const noexcept { return hostTempo; }

    static constexpr const char* versionString = "v 1.4.0";

    /** Whether processBlock runs the chains block by block (the normal way)
        or frame by frame, module call after module call. Both give the same
        output; the frame-by-frame path stays as the reference the block
        path is tested against. */
    void setBlockPathEnabled (bool enabled) noexcept { blockPathEnabled.store (enabled, std::memory_order_relaxed); }

    //==============================================================================
    // Presets
    static constexpr const char* presetExtension = ".cvp";

    /** The folder holding the preset files; its "MIDI" sub-folder holds the
        presets that program changes select. */
    static juce::File getPresetsDirectory();
    static juce::File getMidiPresetsDirectory();
    static juce::File getUserDefaultPresetFile();

    /** Replaces the parameter state with a preset file's; returns an error
        text, empty on success. */
    juce::String loadPresetFile (const juce::File& file);

    /** Writes a state tree as a preset file; returns an error text, empty on success. */
    static juce::String savePresetFile (const juce::ValueTree& state, const juce::File& file);

    /** The start-up load: the user default if there is one, else the named preset. */
    void loadInitialPreset (const juce::String& presetName);

    /** Preset file names in the "MIDI" folder, in natural order ignoring case. */
    static juce::StringArray listMidiPresetFiles();

    /** Rebuilds midiPresetFiles (after a save into the "MIDI" folder). The
        new list is swapped in under the callback lock, because the audio
        thread reads it when a program change arrives. */
    void refreshMidiPresetFiles();

    /** The file program number `index` selects. */
    juce::File getMidiPresetFile (int index) const;

    /** The editor's half of a program change that arrived while it was open. */
    void completePendingProgramChange();

    /** Loads preset `index` of the "MIDI" folder and names it the current
        preset (message thread). */
    void loadMidiPreset (int index);

    //==============================================================================
    // Preferences and crash log

    /** The per-user preferences file ("Corvane.prefs" in the maker's folder). */
    static std::unique_ptr<juce::PropertiesFile> createPropertiesFile();

    /** Reads the preferences file into `preferences` and `uiScale`, as a new
        instance does (message thread). */
    void loadPreferences();

    /** The crash log ("CorvaneLog.txt" in the maker's application-data folder). */
    static juce::File getCrashLogFile();

    /** Appends a crash entry now, as the process-wide crash handler does. */
    static void writeCrashLog (void*);

    /** The five system lines of every crash-log entry. */
    static void logSystemInfo (juce::FileLogger& logger);

    /** For the editor's "GO TO CRASH LOG": writes the banner and system lines
        and returns the log's path. */
    static juce::String openCrashLog();

private:
    // Declared before the parameter tree: the message thread is held from
    // before the tree (and its timer) exists until the constructor is done.
    corvane::MessageThreadHold constructionHold;

public:
    std::unique_ptr<juce::PropertiesFile> propertiesFile;

    //==============================================================================
    // Members the editor uses directly on the message thread.
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;

    std::unique_ptr<velm::ParameterRandomizer> randomizer;
    std::unique_ptr<velm::CCMapper> ccMapper;

    juce::ValueTree modsBuffer { "ModsBuffer" };
    juce::ValueTree preferences { "Corvane_Preferences" };
    float uiScale = 1.0f;

    juce::String currentPresetName { "INIT" };
    juce::String currentPresetFile;
    juce::StringArray midiPresetFiles;

    // A program change that waits for the open editor: written by the audio
    // thread, taken and cleared by the editor's timer.
    std::atomic<bool> pendingProgramChange { false };
    std::atomic<int> pendingProgram { 0 };

private:
    void createModulators();
    void createChain (int chainIndex);
    void createFilterAndOutputStage();
    void fillChainMatrixIDsAndMatrixGroup();
    void addModsBufferProperties (const juce::StringArray& ids);

    static void createPresetDirectories();

    /** Replaces the parameter tree (a restored session or a loaded preset)
        and writes back into it each value as its parameter took it. */
    void replaceParameterState (const juce::ValueTree& newState);
    corvane::ParameterLookup parameterLookup; // for replaceParameterState

    void installCrashHandler();
    void savePreferences();

    void handleProgramChanges (const juce::MidiBuffer& midi);
    void handleControlChanges (const juce::MidiBuffer& midi);
    void updateTempoFromHost();
    void performPendingReset() noexcept;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void parameterValueChanged (int, float) override { tailOutOfDate.store (true, std::memory_order_relaxed); }
    void parameterGestureChanged (int, bool) override {}

    /** Tells the host what changed out of its sight: a new tail, and (to an
        LV2 host) every parameter's value after a restore or at the start. */
    void timerCallback() override;
    void collectTailSources();

    /** Has the LV2 wrapper send the host every parameter's value, changed
        or not: an LV2 host only learns values from these messages, and
        JUCE's wrapper sends only changes. VST3 hosts read values themselves
        and would take such messages for the user's edits. */
    void announceValuesToLV2Host();

    //==============================================================================
    // The tail: out of date after any parameter or tempo change, worked out
    // again by whoever asks next; the timer tells the host when it moved.
    struct ChainTailSources
    {
        std::atomic<float>* pitchMix = nullptr;
        std::atomic<float>* pitchFeedback = nullptr;
        std::atomic<float>* pitchSize = nullptr;
        std::atomic<float>* delayTime = nullptr;
        std::atomic<float>* delaySync = nullptr;
        std::atomic<float>* delaySyncedTime = nullptr;
        std::atomic<float>* delayFeed = nullptr;
        std::atomic<float>* delayMix = nullptr;
        std::atomic<float>* gain = nullptr;
        float delayTimeMaximumMs = 0.0f; // where modulation can pull a free time
        int pitchMixRow = -1, delayTimeRow = -1, delayMixRow = -1, gainRow = -1;
    };
    std::array<ChainTailSources, 3> chainTailSources {};
    std::atomic<float>* filterCutoff = nullptr;
    std::atomic<float>* filterResonance = nullptr;
    int filterResonanceRow = -1;
    // Per matrix row: its amount parameters, then its scale.
    std::vector<std::vector<std::atomic<float>*>> matrixRowParameters;
    bool isRowRouted (int row) const noexcept;

    mutable std::atomic<bool> tailOutOfDate { true };
    mutable std::atomic<double> tailSeconds { 0.0 };
    double tailToldToHost = 0.0;
    std::atomic<float> tailBarLengthMs { 2000.0f };
    std::atomic<double> tailSampleRate { 44100.0 };

    std::atomic<bool> valuesToAnnounce { true };
    std::atomic<int> currentProgram { 0 };
    // Whether currentProgram was loaded (or restored with a session) rather
    // than only listed as current: a new instance must still load program 0.
    std::atomic<bool> programChosen { false };
    int numPrograms = 1; // fixed for the instance's life, as a VST3 host lists them once

    //==============================================================================
    velm::HostTempoInfo hostTempo;
    double sampleRate = 44100.0;
    bool prepared = false;

    std::unique_ptr<velm::ModulationMatrix> modulationMatrix;
    std::array<std::unique_ptr<velm::AudioEffectModulesChain>, 3> chains;
    std::unique_ptr<velm::SVFSingleOutModule> filter;
    std::unique_ptr<velm::DCBlockerModule> dcBlocker;
    std::unique_ptr<corvane::SignalRouter> router;

    velm::LinearRampF dryWetRamp { 100.0f };
    velm::LinearRampF gainRamp { 0.0f };
    float convertedGainDecibels = std::numeric_limits<float>::quiet_NaN(); // the last conversion; NaN: none yet
    float convertedGain = 1.0f;
    int rampLength = 10;
    int dryWetTargetRow = -1;

    // Worked out again only when what they come from moved: the routing from
    // the switches (as bits; all ones: none yet), the crossfade from the
    // dry/wet ramp's value (NaN: none yet).
    corvane::RoutingPlan routingPlan;
    unsigned routingSwitches = ~0u;
    float crossfadeWetPercent = std::numeric_limits<float>::quiet_NaN();
    velm::CrossfadeGains crossfade {};

    std::atomic<float>* globalGain = nullptr;
    std::atomic<float>* dryWet = nullptr;
    std::array<std::atomic<float>*, 3> chainToFilter {};
    std::array<std::atomic<float>*, 3> chainBypass {};
    std::atomic<float>* chain2SerialMode = nullptr;
    std::atomic<float>* chain3SerialMode = nullptr;

    // Audio-side copies of what the editor reads: depths per target row,
    // scope points, the scope switch and whether an editor is open.
    std::unique_ptr<std::atomic<float>[]> modulationDepths;
    int numModulationTargets = 0;
    corvane::ScopeFeed scope;
    std::atomic<bool> scopeEnabled { true };
    std::atomic<bool> editorOpen { false };
    std::atomic<bool> resetRequested { false };
    std::atomic<bool> blockPathEnabled { true };

    // The block path's input (finite samples only) and wet output.
    static constexpr int blockFrames = corvane::SignalRouter::maximumFrames;
    static_assert (blockFrames <= velm::ModulationMatrix::maximumBlockFrames);
    std::array<std::array<float, blockFrames>, 2> blockDry {}, blockWet {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneAudioProcessor)
};
