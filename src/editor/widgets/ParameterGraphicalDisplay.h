#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace velm
{

/** A small round screen showing the picture of a choice parameter's current
    choice in its section's colour, with a green halo while active.

    It repaints nothing itself when the parameter moves: the transparent
    selector slider laid over it repaints the area. */
class ParameterGraphicalDisplay : public juce::Component,
                                  public juce::AudioProcessorValueTreeState::Listener
{
public:
    ~ParameterGraphicalDisplay() override;

    void paint (juce::Graphics&) override;

    /** Builds the pictures in the section colour and shows `value`'s choice. */
    virtual void initialise (float value, juce::Colour colour) = 0;

    /** May arrive on the audio thread: it only stores the index. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    int getCurrentIndex() const noexcept { return currentIndex.load (std::memory_order_relaxed); }
    int getNumPictures() const noexcept { return pictures.size(); }

    bool active = false;

protected:
    /** Makes the pictures from resources, recolours their white strokes and
        selects the value's choice. */
    void buildPictures (const std::initializer_list<std::pair<const char*, int>>& resources, float value, juce::Colour colour);

    juce::OwnedArray<juce::Drawable> pictures;
    std::atomic<int> currentIndex { 0 };
};

/** The LFO wave shape: sine, square, saw up, saw down, triangle, random, smooth random. */
class LFODisplay : public ParameterGraphicalDisplay
{
public:
    ~LFODisplay() override;
    void initialise (float value, juce::Colour colour) override;
};

/** The filter mode: low-pass, high-pass, band-pass, notch. */
class FilterModeDisplay : public ParameterGraphicalDisplay
{
public:
    ~FilterModeDisplay() override;
    void initialise (float value, juce::Colour colour) override;
};

} // namespace velm
