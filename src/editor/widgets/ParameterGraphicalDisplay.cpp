#include "editor/widgets/ParameterGraphicalDisplay.h"

#include "editor/look/Palette.h"
#include "modules/TempoDivisions.h"

#include <BinaryData.h>

namespace velm
{

ParameterGraphicalDisplay::~ParameterGraphicalDisplay() = default;

void ParameterGraphicalDisplay::parameterChanged (const juce::String&, float newValue)
{
    const auto index = roundToIndex (newValue);
    if (index != currentIndex.load (std::memory_order_relaxed))
        currentIndex.store (index, std::memory_order_relaxed);
}

void ParameterGraphicalDisplay::buildPictures (const std::initializer_list<std::pair<const char*, int>>& resources,
                                               float value, juce::Colour colour)
{
    pictures.clear();

    for (const auto& [data, size] : resources)
    {
        auto picture = juce::Drawable::createFromImageData (data, (size_t) size);
        // Only the white strokes take the colour; the invisible strokes that
        // just widen a picture's bounds keep theirs.
        if (picture != nullptr)
            picture->replaceColour (juce::Colours::white, colour);
        pictures.add (std::move (picture));
    }

    currentIndex.store (roundToIndex (value), std::memory_order_relaxed);
    repaint();
}

void ParameterGraphicalDisplay::paint (juce::Graphics& g)
{
    const auto width = getWidth(), height = getHeight();

    const auto a = height / 8;
    if (active)
    {
        g.setColour (paletteGreen.withAlpha ((juce::uint8) 128));
        g.fillEllipse (juce::Rectangle<int> (a - 2, a - 2, juce::jmax (width - 2 * a + 4, 0), juce::jmax (height - 2 * a + 4, 0)).toFloat());
    }

    g.setColour (palettePanel);
    g.fillEllipse (juce::Rectangle<int> (a, a, juce::jmax (width - 2 * a, 0), juce::jmax (height - 2 * a, 0)).toFloat());

    const auto s = height / 6;
    const auto screen = juce::Rectangle<int> (s, s, juce::jmax (width - 2 * s, 0), juce::jmax (height - 2 * s, 0)).toFloat();
    g.setColour (paletteDark.withMultipliedBrightness (0.3f));
    g.fillEllipse (screen);

    const auto index = getCurrentIndex();
    if (index >= 0 && index < pictures.size() && pictures[index] != nullptr)
    {
        const auto q = height / 4;
        const auto box = juce::Rectangle<int> (q + 2, q + 2, juce::jmax (width - 2 * q - 4, 0), juce::jmax (height - 2 * q - 4, 0));
        pictures[index]->drawWithin (g, box.toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 38), 0.0f, 0.0f,
                                             juce::Colours::white.withAlpha (0.0f), 0.0f, 0.75f * (float) height, false));
    g.fillEllipse (screen);
}

//==============================================================================
LFODisplay::~LFODisplay() = default;

void LFODisplay::initialise (float value, juce::Colour colour)
{
    buildPictures ({ { BinaryData::lfo_sine_svg, BinaryData::lfo_sine_svgSize },
                     { BinaryData::lfo_square_svg, BinaryData::lfo_square_svgSize },
                     { BinaryData::lfo_saw_up_svg, BinaryData::lfo_saw_up_svgSize },
                     { BinaryData::lfo_saw_down_svg, BinaryData::lfo_saw_down_svgSize },
                     { BinaryData::lfo_tri_svg, BinaryData::lfo_tri_svgSize },
                     { BinaryData::lfo_rnd_svg, BinaryData::lfo_rnd_svgSize },
                     { BinaryData::lfo_smooth_rnd_svg, BinaryData::lfo_smooth_rnd_svgSize } },
                   value, colour);
}

FilterModeDisplay::~FilterModeDisplay() = default;

void FilterModeDisplay::initialise (float value, juce::Colour colour)
{
    buildPictures ({ { BinaryData::filter_lpf_svg, BinaryData::filter_lpf_svgSize },
                     { BinaryData::filter_hpf_svg, BinaryData::filter_hpf_svgSize },
                     { BinaryData::filter_bpf_svg, BinaryData::filter_bpf_svgSize },
                     { BinaryData::filter_notch_svg, BinaryData::filter_notch_svgSize } },
                   value, colour);
}

} // namespace velm
