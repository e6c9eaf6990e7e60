#pragma once

#include <array>
#include <utility>
#include <vector>

namespace corvane::presets
{

/** One preset of the factory bank, with what the preset guide says about it. */
struct FactoryPreset
{
    const char* folder;  // sub-folder of the presets folder, "" for the top level
    const char* name;
    const char* purpose; // one sentence: what a musician reaches for it for
    std::array<const char*, 3> macros; // what macros 1 to 3 do
    bool pictured;       // the guide shows its render
    std::vector<std::pair<const char*, float>> values; // on top of a fresh instance
};

/** The folders in the order the guide presents them, with a line on each. */
struct FactoryFolder
{
    const char* folder;
    const char* title;
    const char* introduction;
};

const std::vector<FactoryFolder>& factoryFolders();
const std::vector<FactoryPreset>& factoryBank();

} // namespace corvane::presets
