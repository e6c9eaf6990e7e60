#include "editor/MainComponent.h"

#include "editor/look/Palette.h"
#include "modulation/HostDetection.h"

#include <BinaryData.h>

namespace Corvane
{

namespace
{
    std::unique_ptr<juce::Drawable> picture (const char* data, int size)
    {
        return juce::Drawable::createFromImageData (data, (size_t) size);
    }

    std::unique_ptr<velm::VelmPanel> makePanel (bool headerBand, bool dimmed)
    {
        auto panel = std::make_unique<velm::VelmPanel>();
        panel->drawHeaderBand = headerBand;
        panel->dimmed = dimmed;
        return panel;
    }

    std::unique_ptr<velm::LogoComponent> makeLogo (const char* data, int size, int alignment, float opacity)
    {
        auto logo = std::make_unique<velm::LogoComponent>();
        logo->picture = picture (data, size);
        logo->alignment = alignment;
        logo->opacity = opacity;
        return logo;
    }
} // namespace

template <typename Widget>
Widget* MainComponent::addOwned (juce::OwnedArray<Widget>& list, std::unique_ptr<Widget> widget)
{
    auto* raw = list.add (widget.release());
    addAndMakeVisible (*raw);
    return raw;
}

template <typename Widget>
Widget& MainComponent::addOwned (std::unique_ptr<Widget>& member, std::unique_ptr<Widget> widget)
{
    member = std::move (widget);
    addAndMakeVisible (*member);
    return *member;
}

template <typename Control>
Control* MainComponent::bindControl (Control* control, const juce::String& parameterID, Binding binding, bool shadow, bool visible)
{
    if (visible)
        addAndMakeVisible (*control);
    else
        addChildComponent (*control);

    if constexpr (std::is_base_of_v<juce::Slider, Control>)
    {
        if (binding == Binding::slider)
            attachments.attachSlider (*control, parameterID);
    }
    if constexpr (std::is_base_of_v<juce::Button, Control>)
    {
        if (binding == Binding::button)
            attachments.attachButton (*control, parameterID);
    }
    if constexpr (std::is_base_of_v<juce::ComboBox, Control>)
    {
        if (binding == Binding::comboBox)
            attachments.attachComboBox (*control, parameterID);
    }

    if constexpr (std::is_base_of_v<velm::MIDITarget, Control>)
    {
        control->paramID = parameterID;
        control->addChangeListener (ccMapperUI.get()); // a ChangeBroadcaster keeps each listener once
    }

    if (shadow)
        control->setComponentEffect (dropShadow.get());

    return control;
}

//==============================================================================
MainComponent::MainComponent (CorvaneAudioProcessor& p)
    : processor (p), attachments (p.parameters)
{
    skipGestures = velm::isHostAbletonLive();

    setLookAndFeel (&look.get());

    ccMapperUI = std::make_unique<velm::CCMapperUIManager> (processor.ccMapper.get());

    dropShadow = std::make_unique<juce::DropShadowEffect>();
    dropShadow->setShadowProperties (juce::DropShadow (juce::Colour (0x66000000), 1, { 0, 2 }));

    addOwned (headerPanel, makePanel (false, true));

    activeOnImage = picture (BinaryData::ActiveOn_button_svg, BinaryData::ActiveOn_button_svgSize);
    activeOffImage = picture (BinaryData::ActiveOff_button_svg, BinaryData::ActiveOff_button_svgSize);
    parallelImage = picture (BinaryData::Parallel_button_svg, BinaryData::Parallel_button_svgSize);
    serialImage = picture (BinaryData::Serial_button_svg, BinaryData::Serial_button_svgSize);

    // The builders' order is the drawing order: later children lie on top.
    for (int chain = 0; chain < 3; ++chain)
        buildChain (chain);
    buildChainMenuButtons();
    buildOutputSection();
    for (int lfo = 0; lfo < 4; ++lfo)
        buildLfo (lfo);
    buildPresetBar();
    buildRandomizer();
    buildScope();
    buildFooter();
    buildMacros();
    buildLastControls();

    startTimer (100);
}

MainComponent::~MainComponent()
{
    stopTimer();

    for (int k = 0; k < lfoDisplays.size(); ++k)
        processor.parameters.removeParameterListener (processor.lfoParamIDs[3][k], lfoDisplays[k]);
    processor.parameters.removeParameterListener (processor.filterParamIDs[0], filterModeDisplay.get());

    setLookAndFeel (nullptr);

    // No control may outlive its attachment's reference to it.
    attachments.clear();

    for (auto* knob : panKnobs)
        knob->setLookAndFeel (nullptr);
    for (auto* knob : macroKnobs)
        knob->setLookAndFeel (nullptr);
    dryWetKnob->setLookAndFeel (nullptr);
}

//==============================================================================
void MainComponent::buildChain (int i)
{
    const auto colour = chainColours[(size_t) i];
    const auto n = juce::String (i + 1);

    addOwned (chainPanels, makePanel (true, false));
    addOwned (chainLinks, std::make_unique<velm::ParameterLinkDecoration> (colour, true));
    addOwned (chainHeaders, std::make_unique<velm::PanelHeaderLabel> ("CHAIN " + n, colour));

    const auto knob = [&] (juce::OwnedArray<velm::VelmKnob>& list, const juce::String& id)
    { return bindControl (list.add (velm::makeKnobWithTextBox (colour).release()), id, Binding::slider, true); };

    knob (pitchKnobs, processor.pitchShifterParamIDs[0][i]);
    knob (sizeKnobs, processor.pitchShifterParamIDs[1][i]);
    knob (pitchFeedbackKnobs, processor.pitchShifterParamIDs[2][i]);
    knob (pitchMixKnobs, processor.pitchShifterParamIDs[3][i]);
    knob (delayTimeKnobs, processor.delayParamIDs[0][i]);
    bindControl (delaySyncedTimeBoxes.add (velm::makeVelmComboBox (velm::tempoDivisionNames()).release()),
                 processor.delayParamIDs[1][i], Binding::comboBox, false);
    bindControl (delaySyncButtons.add (velm::makeVelmButton ("SYNC", colour).release()), processor.delayParamIDs[2][i], Binding::button, false);
    bindControl (delayWideButtons.add (velm::makeVelmButton ("WIDE", colour).release()), processor.delayParamIDs[5][i], Binding::button, false);
    knob (delayFeedKnobs, processor.delayParamIDs[3][i]);
    knob (delayMixKnobs, processor.delayParamIDs[4][i]);
    knob (levelKnobs, processor.gainerParamIDs[i]);
    auto* pan = knob (panKnobs, processor.pannerParamIDs[i]);
    pan->setLookAndFeel (&bipolarLook.get());

    // The image toggles are attached only: no MIDI menu, no shadow.
    const auto imageToggle = [this] (juce::DrawableButton* button, const juce::String& id)
    {
        addAndMakeVisible (*button);
        attachments.attachButton (*button, id);
        return button;
    };

    imageToggle (bypassButtons.add (velm::makeDrawableButton (activeOnImage.get(), activeOffImage.get()).release()),
                 processor.chainBypassIDs[i]);
    appliedBypass.push_back (false);

    if (i == 1)
        imageToggle ((chain2SerialModeButton = velm::makeDrawableButton (parallelImage.get(), serialImage.get())).get(), "Chain2_Serial_Mode");
    else if (i == 2)
        imageToggle ((chain3SerialModeButton = velm::makeDrawableButton (parallelImage.get(), serialImage.get())).get(), "Chain3_Serial_Mode");

    const auto filterOff = picture (BinaryData::FilterOffIco_svg, BinaryData::FilterOffIco_svgSize);
    const auto filterOn = picture (BinaryData::FilterIco_svg, BinaryData::FilterIco_svgSize);
    imageToggle (filterSendButtons.add (velm::makeDrawableButton (filterOff.get(), filterOn.get()).release()), "Chain_To_Filter_" + n);

    const char* columnTexts[] = { "PITCH", "SIZE", "FEED", "MIX", "TIME", "FEED", "MIX", "LEVEL", "PAN" };
    for (int c = 0; c < 9; ++c)
        addOwned (chainColumnLabels[(size_t) c], velm::makeLabel (columnTexts[c]));

    const char* titles[] = { "PITCH SHIFTER", "DELAY", "AMP" };
    for (int t = 0; t < 3; ++t)
        addOwned (chainSectionTitles[(size_t) t], std::make_unique<velm::SubSectionLabel> (titles[t]));
}

void MainComponent::buildChainMenuButtons()
{
    for (int i = 0; i < 3; ++i)
    {
        auto* button = addOwned (chainMenuButtons, std::make_unique<juce::TextButton>());
        button->setAlpha (0.0f); // invisible, still clickable: lies over the chain's title
        button->addListener (this);
    }
}

void MainComponent::buildOutputSection()
{
    addOwned (outputPanel, makePanel (true, false));
    addOwned (outputHeader, std::make_unique<velm::PanelHeaderLabel> ("OUTPUT", outputColour));

    const auto& modeID = processor.filterParamIDs[0];
    filterModeDisplay = std::make_unique<velm::FilterModeDisplay>();
    filterModeDisplay->initialise (processor.parameters.getRawParameterValue (modeID)->load(), outputColour);
    addAndMakeVisible (*filterModeDisplay);
    processor.parameters.addParameterListener (modeID, filterModeDisplay.get());

    filterModeSlider = velm::makeKnob (outputColour);
    bindControl (filterModeSlider.get(), modeID, Binding::slider, false)->setAlpha (0.0f);

    cutoffKnob = velm::makeKnobWithTextBox (outputColour);
    bindControl (cutoffKnob.get(), processor.filterParamIDs[1], Binding::slider, true);
    resonanceKnob = velm::makeKnobWithTextBox (outputColour);
    bindControl (resonanceKnob.get(), processor.filterParamIDs[2], Binding::slider, true);

    addOwned (cutLabel, velm::makeLabel ("CUT"));
    addOwned (resLabel, velm::makeLabel ("RES"));
    addOwned (filterTitle, std::make_unique<velm::SubSectionLabel> ("FILTER"));

    dryWetKnob = velm::makeKnobWithTextBox (outputColour);
    bindControl (dryWetKnob.get(), processor.dryWetID, Binding::slider, true);
    dryWetKnob->setLookAndFeel (&bipolarLook.get());
    addOwned (dryWetLabel, velm::makeLabel ("DRY/WET"));

    auto& gain = addOwned (gainValueLabel, velm::makeLabel ({}));
    gain.setColour (juce::Label::textColourId, outputColour);
    gain.setFont (juce::Font (12.0f));
    gain.setJustificationType (juce::Justification::right);

    gainSlider = velm::makeKnob (outputColour);
    bindControl (gainSlider.get(), processor.globalGainID, Binding::slider, false)->setAlpha (0.0f);
}

void MainComponent::buildLfo (int k)
{
    const auto m = juce::String (k + 1);

    addOwned (lfoPanels, makePanel (true, false));
    addOwned (lfoLinks, std::make_unique<velm::ParameterLinkDecoration> (lfoColour, true));
    addOwned (lfoHeaders, std::make_unique<velm::PanelHeaderLabel> ("LFO " + m, lfoColour));

    const auto id = [&] (int parameter) { return processor.lfoParamIDs[(size_t) parameter][k]; };

    bindControl (lfoRateKnobs.add (velm::makeKnobWithTextBox (lfoColour).release()), id (0), Binding::slider, true);
    bindControl (lfoSyncedRateBoxes.add (velm::makeVelmComboBox (velm::tempoDivisionNames()).release()), id (1), Binding::comboBox, false);
    bindControl (lfoSyncButtons.add (velm::makeVelmButton ("SYNC", lfoColour).release()), id (2), Binding::button, false);

    auto* display = lfoDisplays.add (std::make_unique<velm::LFODisplay>().release());
    display->initialise (processor.parameters.getRawParameterValue (id (3))->load(), lfoColour);
    addAndMakeVisible (*display);
    processor.parameters.addParameterListener (id (3), display);

    bindControl (lfoWaveSliders.add (velm::makeKnob (lfoColour).release()), id (3), Binding::slider, false)->setAlpha (0.0f);
    bindControl (lfoHighRateKnobs.add (velm::makeKnobWithTextBox (lfoColour).release()), id (5), Binding::slider, false, false);
    bindControl (lfoHighRateButtons.add (velm::makeVelmButton ("20+ HZ", lfoColour).release()), id (4), Binding::button, false);
    addOwned (lfoRateLabels, velm::makeLabel ("RATE"));
}

void MainComponent::buildPresetBar()
{
    addOwned (presetPanel, makePanel (false, true));

    auto& name = addOwned (presetNameLabel, velm::makeLabel ({}));
    name.setJustificationType (juce::Justification::centredLeft);
    name.setFont (juce::Font (14.0f));

    auto& list = addOwned (presetListButton, velm::makeTextButton ({}, velm::palettePanel));
    list.setAlpha (0.0f);
    list.addListener (this);

    for (auto [member, text] : { std::pair { &savePresetButton, "S" }, { &previousPresetButton, "<" }, { &nextPresetButton, ">" } })
    {
        auto& button = addOwned (*member, velm::makeTextButton (text, velm::palettePanel));
        button.addListener (this);
    }
}

void MainComponent::buildRandomizer()
{
    addOwned (randomizerPanel, makePanel (true, false));
    // Links 0 and 1 join LFO (above) and MATRIX (below) on the left to the
    // amount knob, 2 and 3 join it to FX (above) and ALL (below) on the right.
    // The knob sits between the two rows of buttons, so MATRIX's and FX's
    // elbows rise from left to right and the other two fall.
    for (int i = 0; i < 4; ++i)
        addOwned (randomizerLinks, std::make_unique<velm::ParameterLinkDecoration> (randomizerColour, false))->elbowTopFirst = i == 0 || i == 3;
    addOwned (randomizerHeader, std::make_unique<velm::PanelHeaderLabel> ("RANDOMIZER", randomizerColour));

    for (auto [member, text] : { std::pair { &randomizeFxButton, "FX" }, { &randomizeLfoButton, "LFO" },
                                 { &randomizeMatrixButton, "MATRIX" }, { &randomizeAllButton, "ALL" } })
    {
        auto& button = addOwned (*member, velm::makeTextButton (text, randomizerColour));
        button.addListener (this);
    }

    // Mirrors the randomizer's amount: not a parameter, so no undo, MIDI or preset.
    auto& amount = addOwned (randomAmountKnob, velm::makeKnob (randomizerColour));
    amount.setComponentEffect (dropShadow.get());
    amount.setPopupDisplayEnabled (true, false, this);
    amount.setValue (processor.randomizer->getAmount(), juce::dontSendNotification);
    amount.addListener (this);
}

void MainComponent::buildScope()
{
    addOwned (scopeLogo, makeLogo (BinaryData::VM_Logo_light_svg, BinaryData::VM_Logo_light_svgSize, 2, 0.05f));

    const auto colour = velm::OscilloscopeComponent::colourForIndex ((int) processor.preferences.getProperty ("Scope_Colour", 0));
    auto& oscilloscope = addOwned (scope, std::make_unique<velm::OscilloscopeComponent> (colour));
    oscilloscope.setScopeEnabled ((bool) processor.preferences.getProperty ("Scope_Enabled", true));
}

void MainComponent::buildFooter()
{
    addOwned (footerPanel, makePanel (false, false));
    addOwned (productLogo, makeLogo (BinaryData::Corvane_Logo_Light_svg, BinaryData::Corvane_Logo_Light_svgSize, 2, 1.0f));
    addOwned (makerWordmark, makeLogo (BinaryData::VM_Typo_Light_svg, BinaryData::VM_Typo_Light_svgSize,
                                       velm::LogoComponent::alignRight, 1.0f));
}

void MainComponent::buildMacros()
{
    for (int k = 0; k < 3; ++k)
    {
        auto* knob = bindControl (macroKnobs.add (velm::makeKnob (macroColour).release()), processor.macroParamIDs[k], Binding::slider, true);
        knob->setLookAndFeel (&macroLook.get());
        knob->setPopupDisplayEnabled (true, false, this); // no text box: the value shows while dragging

        auto* label = addOwned (macroLabels, velm::makeLabel (juce::String (k + 1)));
        label->setColour (juce::Label::textColourId, macroColour.withAlpha ((juce::uint8) 0xcc));
        label->setFont (juce::Font (12.0f));
        label->setInterceptsMouseClicks (false, false);
    }
}

void MainComponent::buildLastControls()
{
    addOwned (macrosTitle, std::make_unique<velm::SubSectionLabel> ("MACROS"));
    modScaleKnob = velm::makeKnob (randomizerColour);
    bindControl (modScaleKnob.get(), "Modulations_Global_Scale", Binding::slider, true);
    modScaleKnob->setPopupDisplayEnabled (true, false, this);
    addOwned (modScaleTitle, std::make_unique<velm::SubSectionLabel> ("MOD SCALE"));

    configButton = std::make_unique<juce::DrawableButton> ("config", juce::DrawableButton::ImageFitted);
    const auto gear = picture (BinaryData::ConfigIco_svg, BinaryData::ConfigIco_svgSize);
    configButton->setImages (gear.get());
    addAndMakeVisible (*configButton);
    configButton->addListener (this);

    matrixButton = std::make_unique<juce::DrawableButton> ("matrix", juce::DrawableButton::ImageFitted);
    const auto matrixOff = picture (BinaryData::Matrix_off_svg, BinaryData::Matrix_off_svgSize);
    const auto matrixOn = picture (BinaryData::Matrix_on_svg, BinaryData::Matrix_on_svgSize);
    matrixButton->setImages (matrixOff.get(), matrixOff.get(), matrixOff.get(), nullptr,
                             matrixOn.get(), matrixOn.get(), matrixOn.get(), nullptr);
    matrixButton->setClickingTogglesState (true);
    addAndMakeVisible (*matrixButton);
    matrixButton->addListener (this);

    presetSelector = std::make_unique<velm::PresetSelectorComponent>();
    addChildComponent (*presetSelector);
    presetSelector->getTree().addListener (this);

    modMatrix = std::make_unique<velm::ModMatrixComponent> (&attachments, &processor.getModulationMatrix(), ccMapperUI.get(),
                                                            &processor.parameters, &bipolarLook.get());
    addChildComponent (*modMatrix);

    for (int n = 1; n <= 3; ++n)
        for (const auto* module : { "Pitch_Shifter_", "Delay_", "Gainer_", "Panner_" })
            modMatrix->colourTargetRows (module + juce::String (n), chainColours[(size_t) n - 1]);
    for (int m = 1; m <= 4; ++m)
        modMatrix->colourTargetRows ("LFO_" + juce::String (m), lfoColour);
    modMatrix->colourTargetRows ("Filter", outputColour);
    modMatrix->colourTargetRows ("Dry_Wet", outputColour);
    modMatrix->colourTargetRows ("Macro", macroColour);
    modMatrix->colourSourceColumns ("LFO", lfoColour);
    modMatrix->colourSourceColumns ("Macro", macroColour);
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

} // namespace Corvane
