#include "host/support/HostedPlugin.h"
#include "support/ExpectedParameters.h"

#include <map>

namespace
{
using corvane::test::HostedPluginTest;

/** What a host should see of one kind of parameter. */
struct Kind
{
    const char* word;   // display name = owner + word ("" = the ID itself)
    const char* label;
    const char* defaultText; // nullptr: JUCE's plain number text
    const char* minText;
    const char* maxText;
};

// By ID suffix (owner prefixes vary).
const std::map<juce::String, Kind> moduleKinds {
    { "_Wave", { " Wave", "", "SINE", "SINE", "SMOOTH RANDOM" } },
    { "_Rate", { " Rate", "Hz", "1.000 Hz", "0.001 Hz", "20.000 Hz" } },
    { "_Sync", { " Sync", "", nullptr, nullptr, nullptr } },
    { "_Synced_Rate", { " Synced Rate", "", "1 BAR", "8 BARS", "1/128" } },
    { "_High_Rate_Enable", { " High Rate Enable", "", nullptr, nullptr, nullptr } },
    { "_High_Rate", { " High Rate", "Hz", "60 Hz", "20 Hz", "1000 Hz" } },
    { "_Offset", { " Offset", "%", "0.00 %", "0.00 %", "100.00 %" } },
    { "_Pitch", { " Pitch", "Semi", "0 Semi", "-24 Semi", "24 Semi" } },
    { "_Size", { " Size", "Ms", "30 Ms", "10 Ms", "200 Ms" } },
    { "_Feedback", { " Feed", "%", "0.00 %", "0.00 %", "100.00 %" } },
    { "_Time", { " Time", "Ms", "120 Ms", "1 Ms", "1000 Ms" } },
    { "_Synced_Time", { " Synced Time", "", "1/8", "8 BARS", "1/128" } },
    { "_Feed", { " Feed", "%", "0.00 %", "0.00 %", "100.00 %" } },
    { "_PingPong", { " Ping Pong", "", nullptr, nullptr, nullptr } },
    { "_Gain", { " Gain", "dB", "-6.00 dB", "-INF dB", "+0.00 dB" } },
    { "_Pan", { " Pan", "%", "50.00 %", "0.00 %", "100.00 %" } },
    { "_Mode", { " Mode", "", "LPF", "LPF", "NOTCH" } },
    { "_Cut", { " Cut", "Hz", "11000 Hz", "80 Hz", "18000 Hz" } },
    { "_Res", { " Res", "%", "0.00 %", "0.00 %", "100.00 %" } },
};

/** The expected name and texts of a parameter, from its ID alone. */
std::optional<std::pair<juce::String, Kind>> expectationFor (const juce::String& id)
{
    if (id.startsWith ("Matrix_"))
    {
        if (id.endsWith ("_Global_Scale"))
            return std::pair { id, Kind { "", "%", "100.00 %", "0.00 %", "100.00 %" } };
        return std::pair { id, Kind { "", "%", "0.00 %", "-100.00 %", "100.00 %" } };
    }
    if (id == "Modulations_Global_Scale")
        return std::pair { juce::String ("Global Mod Scale"), Kind { "", "%", "100.00 %", "0.00 %", "100.00 %" } };
    if (id == "Global_Gain")
        return std::pair { juce::String ("Amplitude"), Kind { "", "dB", "+0.00 dB", "-12.00 dB", "+12.00 dB" } };
    if (id == "Dry_Wet")
        return std::pair { juce::String ("Dry-Wet"), Kind { "", "%", "100.00 %", "0.00 %", "100.00 %" } };
    if (id.endsWith ("_Mix")) // the pitch shifter starts fully wet, the delay dry
        return std::pair { id.dropLastCharacters (4) + " Mix",
                           Kind { "", "%", id.startsWith ("Pitch_Shifter_") ? "100.00 %" : "0.00 %", "0.00 %", "100.00 %" } };
    if (id.startsWith ("Chain_Bypass_"))
        return std::pair { id, Kind { "", "", nullptr, nullptr, nullptr } };
    if (id.startsWith ("Chain_To_Filter_"))
        return std::pair { "Chain " + id.getLastCharacters (1) + " to Filter", Kind { "", "", nullptr, nullptr, nullptr } };
    if (id.endsWith ("_Serial_Mode"))
        return std::pair { "Chain " + id.substring (5, 6) + " Serial Mode", Kind { "", "", nullptr, nullptr, nullptr } };

    // Module and modulator parameters: owner name, then the kind's word. The
    // longest matching suffix wins ("_Synced_Rate" over "_Rate").
    const Kind* best = nullptr;
    juce::String bestSuffix;
    for (const auto& [suffix, kind] : moduleKinds)
        if (id.endsWith (suffix) && suffix.length() > bestSuffix.length())
        {
            best = &kind;
            bestSuffix = suffix;
        }
    if (best == nullptr)
        return std::nullopt;
    return std::pair { id.dropLastCharacters (bestSuffix.length()) + best->word, *best };
}
} // namespace

TEST_F (HostedPluginTest, EveryParameterShowsItsNameLabelDefaultAndRange)
{
    const auto ids = corvane::test::expectedParameterOrder();
    const auto& hosted = plugin->getParameters();
    ASSERT_GE (hosted.size(), ids.size());

    for (int i = 0; i < ids.size(); ++i)
    {
        const auto& id = ids[i];
        auto* p = corvane::hosting::findParameter (*plugin, id);
        ASSERT_NE (p, nullptr) << id;
        EXPECT_EQ (hosted[i], p) << "host order at " << i << ": " << id;

        const auto expected = expectationFor (id);
        ASSERT_TRUE (expected.has_value()) << id;
        const auto& [expectedName, kind] = *expected;

        EXPECT_EQ (p->getName (100), expectedName) << id;
        EXPECT_EQ (p->getLabel(), juce::String (kind.label)) << id;
        if (kind.defaultText != nullptr)
        {
            EXPECT_EQ (p->getText (p->getDefaultValue(), 100), juce::String (kind.defaultText)) << id;
            EXPECT_EQ (p->getText (0.0f, 100), juce::String (kind.minText)) << id;
            EXPECT_EQ (p->getText (1.0f, 100), juce::String (kind.maxText)) << id;
        }
        else
        {
            // Switches: off by default, except the sends to the filter.
            EXPECT_EQ (p->getDefaultValue(), id.startsWith ("Chain_To_Filter_") ? 1.0f : 0.0f) << id;
        }
    }
}

TEST_F (HostedPluginTest, SkewedRangesPutTheirMiddleWhereExpected)
{
    // The value at the middle of the knob: start + (end - start) * 0.5^(1 / skew),
    // snapped to the step.
    struct Case { const char* id; const char* text; };
    const Case cases[] = {
        { "Delay_1_Time", "251 Ms" },          // 1 + 999 * 0.25 = 250.75
        { "LFO_1_Rate", "5.001 Hz" },          // 0.001 + 19.999 * 0.25
        { "LFO_1_High_Rate", "265 Hz" },       // 20 + 980 * 0.25
        { "Pitch_Shifter_1_Size", "58 Ms" },   // 10 + 190 * 0.25 = 57.5, snapped up
        { "Filter_Cut", "4560 Hz" },           // 80 + 17920 * 0.25
        { "Global_Gain", "+3.12 dB" },         // -12 + 24 * 0.62996
        { "Gainer_1_Gain", "-25.90 dB" },      // -70 + 70 * 0.62996
        { "Dry_Wet", "50.00 %" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parameter (c.id).getText (0.5f, 100), juce::String (c.text)) << c.id;
}
