#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

#if defined(__SSE__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

namespace velm
{

/** One note division of a tempo-synced time or rate. */
struct TempoDivision
{
    const char* name;
    float notesPerBar;
};

inline constexpr int numTempoDivisions = 18;

inline constexpr std::array<TempoDivision, numTempoDivisions> tempoDivisions {{
    { "8 BARS", 0.125f },
    { "4 BARS", 0.25f },
    { "2 BARS", 0.5f },
    { "1 BAR", 1.0f },
    { "1/2d", 4.0f / 3.0f },
    { "1/2", 2.0f },
    { "1/4d", 8.0f / 3.0f },
    { "1/4", 4.0f },
    { "1/8d", 16.0f / 3.0f },
    { "1/8", 8.0f },
    { "1/16d", 32.0f / 3.0f },
    { "1/16", 16.0f },
    { "1/32d", 64.0f / 3.0f },
    { "1/32", 32.0f },
    { "1/64d", 128.0f / 3.0f },
    { "1/64", 64.0f },
    { "1/128d", 256.0f / 3.0f },
    { "1/128", 128.0f },
}};

/** Rounds an index-like parameter value to the nearest integer, halves to even. */
inline int roundToIndex (float value) noexcept
{
   #if defined(__SSE__) || defined(_M_X64)
    // The conversion instruction rounds in the current mode, as nearbyint
    // does, without a library call: this runs per sample while modulated.
    return _mm_cvtss_si32 (_mm_set_ss (value));
   #else
    return static_cast<int> (std::nearbyint (value));
   #endif
}

/** Notes per bar of the division that a synced parameter value selects,
    with the index kept inside the table. */
inline float notesPerBarForIndex (int index) noexcept
{
    return tempoDivisions[(size_t) juce::jlimit (0, numTempoDivisions - 1, index)].notesPerBar;
}

/** The 18 division names, "8 BARS" to "1/128": the synced boxes' items and the
    names a host may choose a synced value by. */
inline juce::StringArray tempoDivisionNames()
{
    juce::StringArray names;
    for (const auto& division : tempoDivisions)
        names.add (division.name);
    return names;
}

/** Value text of every synced parameter: the division's name, or an empty
    string outside the table. */
inline juce::String tempoDivisionName (float value)
{
    const auto index = roundToIndex (value);
    if (index < 0 || index >= numTempoDivisions)
        return {};
    return tempoDivisions[(size_t) index].name;
}

} // namespace velm
