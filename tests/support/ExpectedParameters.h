/*
 * Builds two lists of parameter IDs by hand, as plain strings, so a test can compare them with
 * what the plug-in really creates. The second function calls the first for its matrix part, so a
 * change to the target rows also moves the matrix IDs. Order matters in both lists, not just
 * content.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace corvane::test
{

/** The modulation targets in row order, written out independently of the
    plug-in's construction code. */
inline juce::StringArray expectedTargetRows()
{
    juce::StringArray rows;
    // Rate comes before wave here, while the full parameter list puts wave first.
    for (int n = 1; n <= 4; ++n)
        rows.addArray ({ "LFO_" + juce::String (n) + "_Rate", "LFO_" + juce::String (n) + "_Wave" });
    for (int n = 1; n <= 3; ++n)
        rows.add ("Macro_" + juce::String (n) + "_Offset");
    for (int n = 1; n <= 3; ++n)
    {
        const auto c = juce::String (n);
        rows.addArray ({ "Pitch_Shifter_" + c + "_Pitch", "Pitch_Shifter_" + c + "_Mix", "Delay_" + c + "_Time",
                         "Delay_" + c + "_Mix", "Gainer_" + c + "_Gain", "Panner_" + c + "_Pan" });
    }
    rows.addArray ({ "Filter_Cut", "Filter_Res", "Dry_Wet" });
    return rows;
}

/** Every parameter ID in the order the host sees them. */
inline juce::StringArray expectedParameterOrder()
{
    // The total is 333: 24 LFO, 3 macro, 41 chain, 8 global, 32 x 8 = 256 matrix IDs and one
    // overall scale.
    juce::StringArray ids;
    for (int n = 1; n <= 4; ++n)
        for (auto* suffix : { "_Wave", "_Rate", "_Sync", "_Synced_Rate", "_High_Rate_Enable", "_High_Rate" })
            ids.add ("LFO_" + juce::String (n) + suffix);
    for (int n = 1; n <= 3; ++n)
        ids.add ("Macro_" + juce::String (n) + "_Offset");
    for (int n = 1; n <= 3; ++n)
    {
        const auto c = juce::String (n);
        for (auto* suffix : { "_Pitch", "_Size", "_Feedback", "_Mix" })
            ids.add ("Pitch_Shifter_" + c + suffix);
        for (auto* suffix : { "_Time", "_Sync", "_Synced_Time", "_Feed", "_Mix", "_PingPong" })
            ids.add ("Delay_" + c + suffix);
        // The bypass index counts from zero, unlike its neighbours: chain 1 has Chain_Bypass_0.
        ids.addArray ({ "Gainer_" + c + "_Gain", "Panner_" + c + "_Pan", "Chain_Bypass_" + juce::String (n - 1) });
        // Chain 1 has no serial switch, so it adds 13 IDs and the others 14.
        if (n > 1)
            ids.add ("Chain" + c + "_Serial_Mode");
    }
    ids.addArray ({ "Filter_Mode", "Filter_Cut", "Filter_Res", "Global_Gain", "Dry_Wet",
                    "Chain_To_Filter_1", "Chain_To_Filter_2", "Chain_To_Filter_3" });

    const juce::StringArray sources { "LFO_1", "LFO_2", "LFO_3", "LFO_4", "Macro_1", "Macro_2", "Macro_3" };
    for (const auto& target : expectedTargetRows())
    {
        // Each target row gives seven source amounts, then its own scale.
        for (const auto& source : sources)
            ids.add ("Matrix_" + source + "_to_" + target);
        ids.add ("Matrix_" + target + "_Global_Scale");
    }
    ids.add ("Modulations_Global_Scale");
    return ids;
}

} // namespace corvane::test
