#include "host/support/HostedPlugin.h"

using corvane::test::HostedPluginTest;

TEST_F (HostedPluginTest, HostSeesTheIdentity)
{
    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (plugin->getName(), "Corvane");
    EXPECT_EQ (description.name, "Corvane");
    EXPECT_EQ (description.manufacturerName, "Velmora");
    EXPECT_EQ (description.version, "1.4.0");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_FALSE (description.isInstrument);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    // A fresh instance: chain 1's shifter (30 ms window, no feedback) fully
    // wet, its delay dry, sent to the filter at 11 kHz without resonance,
    // which rings for ln(31623) x 0.5 / (pi x 11000) = 0.15 ms more. The
    // host gets it in whole samples.
    const auto tail = 0.030 + std::log (1.0 / 3.1622776601683795e-5) * 0.5 / (juce::MathConstants<double>::pi * 11000.0);
    EXPECT_NEAR (plugin->getTailLengthSeconds(), tail, 1.0 / rate);
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
}

TEST_F (HostedPluginTest, OnlyStereoInAndOutIsAccepted)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };

    // A running VST3 cannot be asked; a host asks while it is stopped.
    plugin->releaseResources();

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST_F (HostedPluginTest, ParametersCarryTheirNamesDefaultsAndTexts)
{
    // Corvane's own parameters plus the bypass switch that the VST3 wrapper
    // adds; the wrapper also exposes MIDI controllers as hidden parameters.
    int count = 0;
    for (auto* p : plugin->getParameters())
        if (! p->getName (100).startsWith ("MIDI CC "))
            ++count;
    EXPECT_EQ (count, 333 + 1);

    struct Case { const char* id; const char* name; const char* defaultText; double value; const char* text; };
    const Case cases[] = {
        { "Global_Gain", "Amplitude", "+0.00 dB", 0.0, "+0.00 dB" },
        { "Dry_Wet", "Dry-Wet", "100.00 %", 50.0, "50.00 %" },
        { "Gainer_1_Gain", "Gainer_1 Gain", "-6.00 dB", -70.0, "-INF dB" },
        { "Panner_3_Pan", "Panner_3 Pan", "50.00 %", 100.0, "100.00 %" },
        { "Delay_2_Time", "Delay_2 Time", "120 Ms", 250.0, "250 Ms" },
        { "Delay_1_Synced_Time", "Delay_1 Synced Time", "1/8", 0.0, "8 BARS" },
        { "Pitch_Shifter_1_Feedback", "Pitch_Shifter_1 Feed", "0.00 %", 100.0, "100.00 %" },
        { "Pitch_Shifter_2_Pitch", "Pitch_Shifter_2 Pitch", "0 Semi", -12.0, "-12 Semi" },
        { "Filter_Mode", "Filter Mode", "LPF", 3.0, "NOTCH" },
        { "Filter_Cut", "Filter Cut", "11000 Hz", 80.0, "80 Hz" },
        { "LFO_1_Wave", "LFO_1 Wave", "SINE", 6.0, "SMOOTH RANDOM" },
        { "LFO_2_Rate", "LFO_2 Rate", "1.000 Hz", 20.0, "20.000 Hz" },
        { "LFO_3_Synced_Rate", "LFO_3 Synced Rate", "1 BAR", 17.0, "1/128" },
        { "Macro_1_Offset", "Macro_1 Offset", "0.00 %", 100.0, "100.00 %" },
        { "Matrix_LFO_1_to_Delay_1_Time", "Matrix_LFO_1_to_Delay_1_Time", "0.00 %", -100.0, "-100.00 %" },
        { "Modulations_Global_Scale", "Global Mod Scale", "100.00 %", 0.0, "0.00 %" },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        EXPECT_EQ (p.getName (100), juce::String (c.name)) << c.id;
        EXPECT_EQ (p.getText (p.getDefaultValue(), 100), juce::String (c.defaultText)) << c.id;
        set (c.id, c.value);
        EXPECT_EQ (p.getCurrentValueAsText(), juce::String (c.text)) << c.id;
    }
}

TEST_F (HostedPluginTest, FreshInstanceReportsChainOneAloneAtUnityGain)
{
    EXPECT_EQ (parameter ("Chain_Bypass_0").getValue(), 0.0f);
    EXPECT_EQ (parameter ("Chain_Bypass_1").getValue(), 1.0f);
    EXPECT_EQ (parameter ("Chain_Bypass_2").getValue(), 1.0f);
    EXPECT_EQ (parameter ("Gainer_1_Gain").getCurrentValueAsText(), "+0.00 dB");
    EXPECT_EQ (parameter ("Gainer_2_Gain").getCurrentValueAsText(), "-6.00 dB");
}

TEST_F (HostedPluginTest, AudioPassesThrough)
{
    // The fresh instance: chain 1 (its pitch shifter at pitch 0 passes a
    // steady tone at about 0.9) through the low-pass filter at 11 kHz.
    const auto gain = steadyGain (200.0);
    EXPECT_NEAR (gain / dcBlockerMagnitude (200.0), 0.9, 0.03);
}
