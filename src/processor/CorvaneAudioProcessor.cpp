#include "processor/CorvaneAudioProcessor.h"

#include "editor/CorvaneAudioProcessorEditor.h"
#include "modulation/HostDetection.h"
#include "modulation/LFOModulator.h"
#include "modulation/MacroModulator.h"
#include "modules/GainerModule.h"
#include "modules/PannerModule.h"
#include "modules/ParameterFactory.h"
#include "modules/PitchShifterModule.h"
#include "modules/SimpleDelayModule.h"
#include "processor/CrashHandler.h"

using namespace velm;

namespace
{
constexpr int numLFOs = 4;
constexpr int numMacros = 3;
constexpr int numChains = 3;

// Randomizer groups.
constexpr int effectsGroup = 0;
constexpr int lfoGroup = 1;
constexpr int matrixGroup = 2;

std::atomic<float>* addSwitch (juce::AudioProcessorValueTreeState& tree, const juce::String& id, const juce::String& name, float defaultValue)
{
    return addParameter (tree, toggleDescription (id, name, defaultValue));
}
} // namespace

CorvaneAudioProcessor::CorvaneAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, &undoManager)
{
    const auto skipGestures = isHostAbletonLive();

    randomizer = std::make_unique<ParameterRandomizer> (parameters, skipGestures);
    ccMapper = std::make_unique<CCMapper> (parameters);

    createPresetDirectories();

    modulationMatrix = std::make_unique<ModulationMatrix> (parameters, hostTempo, skipGestures);
    createModulators();

    for (int chainIndex = 0; chainIndex < numChains; ++chainIndex)
        createChain (chainIndex);

    createFilterAndOutputStage();

    modulationMatrix->createParameters();
    fillChainMatrixIDsAndMatrixGroup();

    numModulationTargets = modulationMatrix->getNumTargets();
    modulationDepths = std::make_unique<std::atomic<float>[]> ((size_t) numModulationTargets);
    for (int i = 0; i < numModulationTargets; ++i)
        modulationDepths[(size_t) i].store (0.0f);

    parameters.state = juce::ValueTree ("Corvane");
    parameterLookup.build (parameters, getParameters());

    globalGain = parameters.getRawParameterValue (globalGainID);
    dryWet = parameters.getRawParameterValue (dryWetID);

    loadPreferences();
    preferences.addListener (this);
    scopeEnabled = (bool) preferences.getProperty ("Scope_Enabled", true);

    midiPresetFiles = listMidiPresetFiles();
    numPrograms = juce::jmax (1, midiPresetFiles.size());

    // Chains 2 and 3 start switched off and chain 1's gain at 0 dB, while the
    // parameter defaults stay as declared.
    for (const auto& id : { chainBypassIDs[1], chainBypassIDs[2], gainerParamIDs[0] })
        if (auto* parameter = parameters.getParameter (id))
            parameter->setValueNotifyingHost (1.0f);

    loadInitialPreset ("Simple_Delay_BPF");

    router = std::make_unique<corvane::SignalRouter> (std::array<AudioEffectModule*, 3> { chains[0].get(), chains[1].get(), chains[2].get() },
                                                      *filter);

    collectTailSources();
    for (auto* parameter : getParameters())
        parameter->addListener (this);
    startTimer (100);

    // Last, so a constructor that throws never leaves the handler counting it.
    installCrashHandler();

    constructionHold.release();
}

CorvaneAudioProcessor::~CorvaneAudioProcessor()
{
    stopTimer();
    for (auto* parameter : getParameters())
        parameter->removeListener (this);
    preferences.removeListener (this);
    savePreferences();
    corvane::releaseCrashHandler();
}

void CorvaneAudioProcessor::addModsBufferProperties (const juce::StringArray& ids)
{
    for (const auto& id : ids)
        modsBuffer.setProperty (id, {}, nullptr);
}

void CorvaneAudioProcessor::createModulators()
{
    for (int n = 1; n <= numLFOs; ++n)
    {
        auto lfo = std::make_unique<LFOModulator> ("LFO_" + juce::String (n));
        lfo->createParameters (parameters);
        lfo->setHostTempo (&hostTempo);
        const auto targets = lfo->getModulatableParameterIDs();
        lfo->registerTargets (*modulationMatrix, targets);

        for (int index = 0; index < (int) lfoParamIDs.size(); ++index)
            lfoParamIDs[(size_t) index].add (lfo->getParameterID (index));

        for (auto index : { 0, 1, 3, 4, 5 })
            randomizer->addToGroup (lfoGroup, lfo->getParameterID (index));

        addModsBufferProperties (targets);
        modulationMatrix->addSource (std::move (lfo));
    }

    for (int n = 1; n <= numMacros; ++n)
    {
        auto macro = std::make_unique<MacroModulator> ("Macro_" + juce::String (n));
        macro->createParameters (parameters);
        const auto targets = macro->getModulatableParameterIDs();
        macro->registerTargets (*modulationMatrix, targets);
        macroParamIDs.add (macro->getParameterID (0));
        addModsBufferProperties (targets);
        modulationMatrix->addSource (std::move (macro));
    }
}

void CorvaneAudioProcessor::createChain (int a)
{
    chains[(size_t) a] = std::make_unique<AudioEffectModulesChain> ("Chain_" + juce::String (a + 1), 2);
    auto& chain = *chains[(size_t) a];

    // Creates, registers and appends one module; returns it for the caller's bookkeeping.
    auto add = [this, &chain] (std::unique_ptr<AudioEffectModule> module) -> AudioEffectModule&
    {
        module->createParameters (parameters);
        const auto targets = module->getModulatableParameterIDs();
        module->registerTargets (*modulationMatrix, targets);
        addModsBufferProperties (targets);
        return chain.addModule (std::move (module));
    };

    auto& pitchShifter = add (std::make_unique<PitchShifterModule> (makeModuleName ("Pitch_Shifter", a), 2));
    for (int index = 0; index < 4; ++index)
        pitchShifterParamIDs[(size_t) index].add (pitchShifter.getParameterID (index));

    auto delayModule = std::make_unique<SimpleDelayModule> (makeModuleName ("Delay", a), 2);
    delayModule->setHostTempo (&hostTempo);
    auto& delay = add (std::move (delayModule));
    for (int index = 0; index < 6; ++index)
        delayParamIDs[(size_t) index].add (delay.getParameterID (index));

    auto& gainer = add (std::make_unique<GainerModule> (makeModuleName ("Gainer", a), 2));
    gainerParamIDs.add (gainer.getParameterID (0));

    auto& panner = add (std::make_unique<PannerModule> (makeModuleName ("Panner", a), 2));
    pannerParamIDs.add (panner.getParameterID (0));

    for (auto index : { 0, 1, 2, 3 })
        randomizer->addToGroup (effectsGroup, pitchShifter.getParameterID (index));
    for (auto index : { 0, 1, 3, 4 })
        randomizer->addToGroup (effectsGroup, delay.getParameterID (index));
    randomizer->addToGroup (effectsGroup, panner.getParameterID (0));

    const auto bypassID = "Chain_Bypass_" + juce::String (a);
    chainBypass[(size_t) a] = addSwitch (parameters, bypassID, bypassID, 0.0f);
    chainBypassIDs.add (bypassID);

    if (a == 1)
        chain2SerialMode = addSwitch (parameters, "Chain2_Serial_Mode", "Chain 2 Serial Mode", 0.0f);
    else if (a == 2)
        chain3SerialMode = addSwitch (parameters, "Chain3_Serial_Mode", "Chain 3 Serial Mode", 0.0f);
}

void CorvaneAudioProcessor::createFilterAndOutputStage()
{
    filter = std::make_unique<SVFSingleOutModule> ("Filter", 2);
    filter->createParameters (parameters);
    const auto filterTargets = filter->getModulatableParameterIDs();
    filter->registerTargets (*modulationMatrix, filterTargets);
    for (int index = 0; index < 3; ++index)
        filterParamIDs.add (filter->getParameterID (index));
    addModsBufferProperties (filterTargets);

    dcBlocker = std::make_unique<DCBlockerModule> ("DC", 2);

    velm::addParameter (parameters, { globalGainID, "Amplitude", "dB", -12.0f, 12.0f, 0.01f, 1.5f, 0.0f, decibelText });
    velm::addParameter (parameters, { dryWetID, "Dry-Wet", "%", 0.0f, 100.0f, 0.01f, 1.0f, 100.0f, percentText });
    dryWetTargetRow = modulationMatrix->addTarget (dryWetID);
    addModsBufferProperties ({ dryWetID });

    for (int n = 1; n <= numChains; ++n)
        chainToFilter[(size_t) n - 1] = addSwitch (parameters, "Chain_To_Filter_" + juce::String (n),
                                                   "Chain " + juce::String (n) + " to Filter", 1.0f);
}

void CorvaneAudioProcessor::fillChainMatrixIDsAndMatrixGroup()
{
    juce::StringArray chainTargets;
    for (int a = 0; a < numChains; ++a)
        chainTargets.addArray ({ pitchShifterParamIDs[0][a], pitchShifterParamIDs[3][a], delayParamIDs[0][a],
                                 delayParamIDs[4][a], gainerParamIDs[a], pannerParamIDs[a] });

    auto& matrix = *modulationMatrix;
    for (int row = 0; row < matrix.getNumTargets(); ++row)
    {
        for (int column = 0; column <= matrix.getNumSources(); ++column)
        {
            const auto id = matrix.parameterID (row, column);

            for (int k = 0; k < chainTargets.size(); ++k)
            {
                if (id.contains (chainTargets[k]))
                {
                    chainMatrixIDs[(size_t) k].add (id);
                    break;
                }
            }

            if (! id.contains ("Gain"))
                randomizer->addToGroup (matrixGroup, id);
        }
    }
}

bool CorvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& in = layouts.getMainInputChannelSet();
    const auto& out = layouts.getMainOutputChannelSet();
    return ! in.isDisabled() && ! out.isDisabled() && out == juce::AudioChannelSet::stereo() && in == out;
}

juce::AudioProcessorEditor* CorvaneAudioProcessor::createEditor()
{
    return new CorvaneAudioProcessorEditor (*this);
}

void CorvaneAudioProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == preferences && property == juce::Identifier ("Scope_Enabled"))
        scopeEnabled = (bool) tree.getProperty (property, true);
}

void CorvaneAudioProcessor::refreshModsBuffer()
{
    for (int i = 0; i < numModulationTargets && i < modsBuffer.getNumProperties(); ++i)
        modsBuffer.setProperty (modsBuffer.getPropertyName (i), (double) modulationDepths[(size_t) i].load (std::memory_order_relaxed), nullptr);
}

float CorvaneAudioProcessor::getModulationDepth (int row) const noexcept
{
    return juce::isPositiveAndBelow (row, numModulationTargets) ? modulationDepths[(size_t) row].load (std::memory_order_relaxed) : 0.0f;
}

void CorvaneAudioProcessor::resetSignalState() noexcept
{
    resetRequested.store (true, std::memory_order_release);
}

void CorvaneAudioProcessor::timerCallback()
{
    const auto tail = getTailLengthSeconds();
    if (tail != tailToldToHost)
    {
        tailToldToHost = tail;
        // No flag set: nothing a host must re-read but the tail, and no
        // program or parameter change for a VST3 host to pass on as an edit.
        updateHostDisplay (juce::AudioProcessorListener::ChangeDetails {});
    }

    if (valuesToAnnounce.exchange (false))
        announceValuesToLV2Host();
}

void CorvaneAudioProcessor::announceValuesToLV2Host()
{
    if (wrapperType != wrapperType_LV2)
        return;

    // The same message a changed value sends: the wrapper passes it on to the
    // host with the next block; the parameter tree and the editor see an
    // unchanged value and ignore it.
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
