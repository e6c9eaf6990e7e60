#pragma once

#include "editor/LayoutMetrics.h"
#include "editor/look/MacroLook.h"
#include "editor/look/VMBipolarLook.h"
#include "editor/widgets/CCMapperUIManager.h"
#include "editor/widgets/LogoComponent.h"
#include "editor/widgets/ModMatrixComponent.h"
#include "editor/widgets/OscilloscopeComponent.h"
#include "editor/widgets/ParameterAttachments.h"
#include "editor/widgets/ParameterGraphicalDisplay.h"
#include "editor/widgets/ParameterLinkDecoration.h"
#include "editor/widgets/PresetSelectorComponent.h"
#include "editor/widgets/SectionLabels.h"
#include "editor/widgets/VelmPanel.h"
#include "editor/widgets/WidgetFactory.h"
#include "processor/CorvaneAudioProcessor.h"

#include <array>

namespace Corvane
{

/** The editor's whole surface, laid out at 840 × 660: three chain rows, the
    output section, preset bar and scope, the randomizer, four LFOs and the
    macros, with the matrix editor and the preset browser as overlays.

    Every control is bound to its parameter through `attachments`; the 100 ms
    timer shows what the host changed from the audio thread and brings what
    attachments do not carry (modulation arcs, shared places, greyed chains,
    the scope) up to date. */
class MainComponent : public juce::Component,
                      public juce::Button::Listener,
                      public juce::FileBrowserListener,
                      public juce::Timer,
                      public juce::Slider::Listener
{
public:
    explicit MainComponent (CorvaneAudioProcessor&);
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override;
    void fileDoubleClicked (const juce::File&) override {}
    void browserRootChanged (const juce::File&) override {}
    void timerCallback() override;
    void sliderValueChanged (juce::Slider*) override;

    //==============================================================================
    // Commands, callable without their menus and dialogs (the menus run
    // asynchronously and hand their result here).
    enum ConfigMenuID
    {
        openPresetsDirectoryID = 1,
        goToCrashLogID = 2,
        initializeParametersID = 3,
        saveMidiMapID = 4,
        loadMidiMapID = 5,
        clearMidiMapID = 6,
        firstScopeColourID = 7, // 7 … 13: purple … white
        scopeEnabledID = 14,
        saveAsDefaultID = 15,
        undoID = 16,
        redoID = 17,
        newRandomSeedID = 18,
        versionID = -10
    };

    juce::PopupMenu createConfigMenu() const;
    void handleConfigMenuResult (int result, bool scopeWasEnabled);

    static constexpr int copySettingsID = 1;
    static constexpr int pasteSettingsID = 2;
    void handleChainMenuResult (int chain, int result);
    void pasteChain (int source, int target);

    void initializeParameters();
    void savePresetTo (juce::File file);
    void stepPreset (bool forward);
    void toggleMatrix();
    void loadFromSelector (const juce::File& file);

    /** The file's name up to its last dot: a preset's name. */
    static juce::String presetNameOf (const juce::File& file);

    //==============================================================================
    // Section colours
    const juce::Colour lfoColour { 0xffccb51f };
    const juce::Colour macroColour { 0xff4bc89a };
    const std::array<juce::Colour, 3> chainColours { juce::Colour (0xff1c91ab), juce::Colour (0xffc67624), juce::Colour (0xff199143) };
    const juce::Colour outputColour { 0xff9731c2 };
    const juce::Colour randomizerColour { 0xff96ca30 };

    CorvaneAudioProcessor& processor;

    juce::SharedResourcePointer<velm::VMLook> look;
    juce::SharedResourcePointer<MacroLook> macroLook;
    juce::SharedResourcePointer<velm::VMBipolarLook> bipolarLook;
    LayoutMetrics layout;

    std::unique_ptr<velm::VelmPanel> headerPanel;

    // Chains
    juce::OwnedArray<velm::VelmPanel> chainPanels;
    juce::OwnedArray<velm::PanelHeaderLabel> chainHeaders;
    std::unique_ptr<juce::DropShadowEffect> dropShadow;
    juce::OwnedArray<velm::ParameterLinkDecoration> chainLinks;
    juce::OwnedArray<velm::VelmKnob> pitchKnobs, sizeKnobs, pitchFeedbackKnobs, pitchMixKnobs, delayTimeKnobs;
    juce::OwnedArray<velm::VelmComboBox> delaySyncedTimeBoxes;
    juce::OwnedArray<velm::VelmButton> delaySyncButtons;
    juce::OwnedArray<velm::VelmKnob> delayFeedKnobs, delayMixKnobs, levelKnobs, panKnobs;
    juce::OwnedArray<velm::VelmButton> delayWideButtons;
    std::array<juce::OwnedArray<juce::Label>, 9> chainColumnLabels;   // [column][chain]
    std::array<juce::OwnedArray<velm::SubSectionLabel>, 3> chainSectionTitles; // [title][chain]
    std::unique_ptr<juce::Drawable> activeOnImage, activeOffImage;
    juce::OwnedArray<juce::DrawableButton> bypassButtons, filterSendButtons;
    std::unique_ptr<juce::Drawable> parallelImage, serialImage;
    std::unique_ptr<juce::DrawableButton> chain2SerialModeButton, chain3SerialModeButton;

    // OUTPUT
    std::unique_ptr<velm::VelmPanel> outputPanel;
    std::unique_ptr<velm::PanelHeaderLabel> outputHeader;
    std::unique_ptr<velm::FilterModeDisplay> filterModeDisplay;
    std::unique_ptr<velm::VelmKnob> filterModeSlider, cutoffKnob, resonanceKnob;
    std::unique_ptr<juce::Label> cutLabel, resLabel;
    std::unique_ptr<velm::SubSectionLabel> filterTitle;
    std::unique_ptr<velm::VelmKnob> dryWetKnob;
    std::unique_ptr<juce::Label> dryWetLabel, gainValueLabel;
    std::unique_ptr<velm::VelmKnob> gainSlider;

    // LFOs
    juce::OwnedArray<velm::VelmPanel> lfoPanels;
    juce::OwnedArray<velm::PanelHeaderLabel> lfoHeaders;
    juce::OwnedArray<velm::ParameterLinkDecoration> lfoLinks;
    juce::OwnedArray<velm::VelmKnob> lfoRateKnobs;
    juce::OwnedArray<velm::VelmComboBox> lfoSyncedRateBoxes;
    juce::OwnedArray<velm::VelmButton> lfoSyncButtons;
    juce::OwnedArray<velm::VelmKnob> lfoWaveSliders;
    juce::OwnedArray<velm::LFODisplay> lfoDisplays;
    juce::OwnedArray<velm::VelmKnob> lfoHighRateKnobs;
    juce::OwnedArray<velm::VelmButton> lfoHighRateButtons;
    juce::OwnedArray<juce::Label> lfoRateLabels;

    std::unique_ptr<juce::DrawableButton> matrixButton;
    std::unique_ptr<velm::ModMatrixComponent> modMatrix;

    // Preset bar
    std::unique_ptr<velm::VelmPanel> presetPanel;
    std::unique_ptr<juce::Label> presetNameLabel;
    std::unique_ptr<juce::TextButton> savePresetButton, presetListButton, previousPresetButton, nextPresetButton;
    std::unique_ptr<velm::PresetSelectorComponent> presetSelector;

    // Randomizer
    std::unique_ptr<velm::VelmPanel> randomizerPanel;
    juce::OwnedArray<velm::ParameterLinkDecoration> randomizerLinks;
    std::unique_ptr<velm::PanelHeaderLabel> randomizerHeader;
    std::unique_ptr<juce::TextButton> randomizeFxButton, randomizeLfoButton, randomizeMatrixButton, randomizeAllButton;
    std::unique_ptr<velm::VelmKnob> randomAmountKnob;

    // Footer
    std::unique_ptr<velm::VelmPanel> footerPanel;
    juce::OwnedArray<velm::VelmKnob> macroKnobs;
    juce::OwnedArray<juce::Label> macroLabels;
    std::unique_ptr<velm::SubSectionLabel> macrosTitle;
    std::unique_ptr<velm::VelmKnob> modScaleKnob;
    std::unique_ptr<velm::SubSectionLabel> modScaleTitle;

    std::unique_ptr<juce::DrawableButton> configButton;
    std::unique_ptr<velm::CCMapperUIManager> ccMapperUI;
    std::unique_ptr<velm::OscilloscopeComponent> scope;
    std::unique_ptr<velm::LogoComponent> productLogo, scopeLogo, makerWordmark;

    std::vector<bool> appliedBypass;
    juce::OwnedArray<juce::TextButton> chainMenuButtons;
    int copiedChain = -1;
    bool skipGestures = false;
    bool presetJustSaved = false;

    velm::ParameterAttachments attachments;

private:
    void buildChain (int chain);
    void buildChainMenuButtons();
    void buildOutputSection();
    void buildLfo (int lfo);
    void buildPresetBar();
    void buildRandomizer();
    void buildScope();
    void buildFooter();
    void buildMacros();
    void buildLastControls();

    /** Creates, shows, binds and names a control; knobs get the shared shadow. */
    enum class Binding
    {
        slider,
        button,
        comboBox
    };
    template <typename Control>
    Control* bindControl (Control* control, const juce::String& parameterID, Binding binding, bool shadow, bool visible = true);

    template <typename Widget>
    Widget* addOwned (juce::OwnedArray<Widget>& list, std::unique_ptr<Widget> widget);

    template <typename Widget>
    Widget& addOwned (std::unique_ptr<Widget>& member, std::unique_ptr<Widget> widget);

    void showConfigMenu();
    void showChainMenu (int chain);
    void savePreset();
    void refreshTimerState();
    float modulationDepth (const juce::String& parameterID) const;

    std::array<float, corvane::ScopeFeed::size> scopePoints {};
    std::unique_ptr<juce::FileChooser> presetChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace Corvane
