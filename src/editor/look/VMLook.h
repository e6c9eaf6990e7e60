#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace velm
{

/** The editor's main look: flat dark greys, Roboto Medium for every font, and
    rotary knobs drawn from the two knob pictures.

    One instance per process, shared by every open editor through a
    SharedResourcePointer. An editor makes it the Desktop default so popup
    menus, tooltips and file choosers match; it takes itself out of that role
    when it is destroyed, so nothing in the host's process is ever left
    pointing at a deleted look. */
class VMLook : public juce::LookAndFeel_V2
{
public:
    VMLook();
    ~VMLook() override;

    /** The text box of sliders: the wheel over it does nothing (it would
        otherwise scroll the knob while the user reads the value). */
    class SliderLabelComp : public juce::Label
    {
    public:
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
        void paint (juce::Graphics& g) override;
    };

    // Scroll bars and fonts
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;
    int getDefaultScrollbarWidth() override { return 8; }
    int getScrollbarButtonSize (juce::ScrollBar&) override { return 0; }
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override { return typeface; }

    // Buttons
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Trees
    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area,
                                   juce::Colour backgroundColour, bool isOpen, bool isMouseOver) override;

    // Popup menus
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    // Combo boxes
    void drawComboBox (juce::Graphics&, int width, int height, bool isMouseButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    // Labels are drawn as LookAndFeel_V2 draws them, in this look's colours and font.

    // Sliders
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height,
                                     float sliderPos, float minSliderPos, float maxSliderPos,
                                     juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height,
                                float sliderPos, float minSliderPos, float maxSliderPos,
                                juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    /** The one typeface every font of the editor resolves to. */
    juce::Typeface::Ptr getTypeface() const noexcept { return typeface; }

protected:
    /** Where the value wedge of a knob runs, given the pointer's angle. */
    struct ArcAngles
    {
        float from, to;
    };

    /** Draws a knob: body, value wedge, cap and pointer. The pointer runs
        from pointerInner × radius to 0.45 × radius out from the centre. */
    void drawKnob (juce::Graphics&, int x, int y, int width, int height,
                   float angle, ArcAngles arc, float pointerInner, juce::Slider&);

    /** The track, gloss and outline shared by the horizontal bar styles. */
    static void fillLinearTrack (juce::Graphics&, juce::Rectangle<float> area, juce::Slider&);
    static void drawLinearGlossAndOutline (juce::Graphics&, juce::Rectangle<float> area);

private:
    juce::Typeface::Ptr typeface;
    std::unique_ptr<juce::Drawable> knobBack;
    std::unique_ptr<juce::Drawable> knobFront;

    // Popup-menu and combo-box fonts scale by *menuScalePointer; nothing
    // redirects it, so the factor stays 1.
    float menuScale = 1.0f;
    float* menuScalePointer = &menuScale;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VMLook)
};

} // namespace velm
