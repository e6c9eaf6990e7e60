#include "editor/look/VMLook.h"

#include "editor/look/Palette.h"

#include <BinaryData.h>

#include <cmath>

namespace velm
{

namespace
{
    // Alpha byte of a colour drawn at `alpha` (0..1), halves to even.
    int alphaByte (float alpha) { return (int) std::nearbyint (alpha * 255.0f); }

    juce::Rectangle<float> insetSquare (float left, float top, float side, float inset)
    {
        const auto insetSide = juce::jmax (side - 2.0f * inset, 0.0f);
        return { left + inset, top + inset, insetSide, insetSide };
    }
} // namespace

VMLook::VMLook()
{
    typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::RobotoMedium_ttf,
                                                        (size_t) BinaryData::RobotoMedium_ttfSize);

    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffbdbdbd));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffbdbdbd));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff272727));
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xffbdbdbd));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xff272727));
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xff000000));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff272727));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffbdbdbd));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff303030));
    setColour (juce::ComboBox::arrowColourId, juce::Colour (0xffbdbdbd));
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff272727));
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, juce::Colour (0xffbdbdbd));
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, juce::Colour (0xff1c91ab));
    setColour (juce::TreeView::backgroundColourId, juce::Colour (0xff272727));
    setColour (juce::TreeView::linesColourId, juce::Colour (0xffbdbdbd));
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00ffffff));
    setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00ffffff));

    // The value shown beside a dragged knob reads like a tooltip (its text
    // already takes the tooltip text colour), not in the stock pale yellow.
    setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xffbdbdbd));
    setColour (juce::BubbleComponent::outlineColourId, juce::Colour (0xff000000));

    // Parsed once here: a knob paint only transforms and draws them.
    knobBack = juce::Drawable::createFromImageData (BinaryData::knob_back_svg, (size_t) BinaryData::knob_back_svgSize);
    knobFront = juce::Drawable::createFromImageData (BinaryData::knob_front_svg, (size_t) BinaryData::knob_front_svgSize);
}

VMLook::~VMLook()
{
    // Fonts resolve through the Desktop default look; a host's windows must
    // not keep using (or asserting on) a look that is about to go.
    if (&juce::Desktop::getInstance().getDefaultLookAndFeel() == this)
    {
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }
}

//==============================================================================
void VMLook::SliderLabelComp::paint (juce::Graphics& g)
{
    g.fillAll (paletteDark.withMultipliedBrightness (0.3f));
    getLookAndFeel().drawLabel (g, *this);
}

//==============================================================================
void VMLook::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                            bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    g.fillAll (paletteDark);

    const auto indent = juce::jmin (width, height) >= 16 ? 1.0f : 0.0f;
    const auto thumbIndent = indent + 1.0f;

    const auto slot = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (indent);

    g.setColour (paletteLight);
    g.fillRoundedRectangle (slot, juce::jmin (slot.getWidth(), slot.getHeight()) * 0.5f);

    if (thumbSize > 0)
    {
        const auto thumb = (isScrollbarVertical ? juce::Rectangle<int> (x, thumbStartPosition, width, thumbSize)
                                                : juce::Rectangle<int> (thumbStartPosition, y, thumbSize, height))
                               .toFloat()
                               .reduced (thumbIndent);
        const auto corner = juce::jmax (juce::jmin (thumb.getWidth(), thumb.getHeight()) * 0.5f, 0.0f);

        juce::Path thumbPath;
        thumbPath.addRoundedRectangle (thumb, corner);
        g.setColour (paletteDark);
        g.fillPath (thumbPath);
        g.setColour (juce::Colour (0x4c000000));
        g.strokePath (thumbPath, juce::PathStrokeType (0.4f));
    }
}

//==============================================================================
void VMLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                   bool, bool isDown)
{
    const auto bounds = button.getLocalBounds();

    if (button.getToggleState() || isDown)
    {
        g.fillAll (juce::Colours::black);
        g.setColour (palettePanel);
        g.fillRect (bounds.reduced (1));
        g.setColour (background.withMultipliedBrightness (0.8f));
        g.fillRect (bounds.reduced (2));
    }
    else
    {
        g.fillAll (palettePanel);
        g.setColour (background);
        g.fillRect (bounds.reduced (1));
    }
}

void VMLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
{
    const juce::Font font (getTextButtonFont (button, button.getHeight()));
    g.setFont (font);

    // A pressed button shows its on-colour at once, before the click toggles it.
    const auto colourId = (button.getToggleState() || isDown) ? juce::TextButton::textColourOnId
                                                               : juce::TextButton::textColourOffId;
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    const auto yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const auto cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const auto textWidth = button.getWidth() - leftIndent - rightIndent;

    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth,
                          button.getHeight() - yIndent * 2, juce::Justification::centred, 2);
}

//==============================================================================
void VMLook::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area,
                                       juce::Colour, bool isOpen, bool)
{
    const auto areaX = (int) area.getX(), areaY = (int) area.getY();
    const auto areaW = (int) area.getWidth(), areaH = (int) area.getHeight();

    const auto side = juce::roundToInt ((float) juce::jmin (16, areaW, areaH) * 0.7f) | 1;
    const auto boxX = areaX + (areaW - side) / 2;
    const auto boxY = areaY + (areaH - side) / 2;

    g.setColour (paletteLight);
    g.fillRect (boxX, boxY, side, side);

    g.setColour (paletteDark);
    g.drawRect (boxX, boxY, side, side);

    const auto barLength = side / 2 + 1;
    g.fillRect (boxX + (side - barLength) / 2, boxY + side / 2, barLength, 1);

    if (! isOpen)
        g.fillRect (boxX + side / 2, boxY + (side - barLength) / 2, 1, barLength);
}

//==============================================================================
void VMLook::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (paletteDark);
    g.setColour (palettePanel);
    g.drawRect (0, 0, width, height, 2);
}

juce::Font VMLook::getPopupMenuFont()
{
    return juce::Font (14.0f * *menuScalePointer);
}

void VMLook::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    const auto w = (float) width, h = (float) height;

    g.setGradientFill (juce::ColourGradient (paletteDark, 0.0f, h * 0.5f,
                                             paletteDark.withAlpha (0.0f), 0.0f, isScrollUpArrow ? h : 0.0f,
                                             false));
    g.fillRect (1.0f, 1.0f, w - 2.0f, h - 2.0f);

    const auto halfWidth = 0.3f * h;
    const auto baseY = (isScrollUpArrow ? 0.6f : 0.3f) * h;
    const auto tipY = (isScrollUpArrow ? 0.3f : 0.6f) * h;

    juce::Path arrow;
    arrow.addTriangle (w * 0.5f - halfWidth, baseY, w * 0.5f + halfWidth, baseY, w * 0.5f, tipY);
    g.setColour (paletteLight);
    g.fillPath (arrow);
}

void VMLook::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                        int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    if (standardMenuItemHeight <= 0)
    {
        idealHeight = juce::roundToInt (font.getHeight() * 1.3f);
    }
    else
    {
        idealHeight = standardMenuItemHeight;

        if (font.getHeight() > (float) standardMenuItemHeight / 1.3f)
            font.setHeight ((float) standardMenuItemHeight / 1.3f * *menuScalePointer);
    }

    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + idealHeight * 2;
}

//==============================================================================
void VMLook::drawComboBox (juce::Graphics& g, int width, int height, bool,
                           int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    const auto w = (float) width, h = (float) height;

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRect (0, 0, width, height);

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 3), 0.25f * w, 0.0f,
                                             juce::Colours::white.withAlpha (0.0f), 0.75f * w, h, false));
    g.fillRect (0, 0, width, height);

    g.setColour (juce::Colours::black);
    g.drawRect (0, 0, width, height, 1);
    g.fillRect (0, height - 2, width, 2);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (2, 2, juce::jmax (width - 4, 0), juce::jmax (height - 4, 0), 1);

    if (box.isEnabled())
    {
        const auto bx = (float) buttonX, by = (float) buttonY, bw = (float) buttonW, bh = (float) buttonH;
        juce::Path arrow;
        arrow.addTriangle (bx + 0.5f * bw, by + 0.7f * bh,
                           bx + 0.7f * bw, by + 0.4f * bh,
                           bx + 0.3f * bw, by + 0.4f * bh);
        g.setColour (box.findColour (juce::ComboBox::arrowColourId));
        g.fillPath (arrow);
    }
}

juce::Font VMLook::getComboBoxFont (juce::ComboBox& box)
{
    return juce::Font (0.7f * (float) box.getHeight() * *menuScalePointer);
}

//==============================================================================
void VMLook::fillLinearTrack (juce::Graphics& g, juce::Rectangle<float> area, juce::Slider& slider)
{
    g.setColour (slider.findColour (juce::Slider::trackColourId).withBrightness (0.1f));
    g.fillRect (area);
}

void VMLook::drawLinearGlossAndOutline (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 26), area.getX(), area.getY(),
                                             juce::Colours::white.withAlpha (0.0f), area.getX(), area.getBottom(), false));
    g.fillRect (area);

    g.setColour (palettePanel);
    g.drawRect (area, 2.0f);
}

void VMLook::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                               float sliderPos, float minSliderPos, float maxSliderPos,
                               juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style != juce::Slider::LinearHorizontal && style != juce::Slider::LinearVertical)
    {
        LookAndFeel_V2::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    // No thumb: the filled bar is the indicator.
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));
    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void VMLook::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPos, float, float,
                                         juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat();
    fillLinearTrack (g, area, slider);

    g.setColour (slider.findColour (juce::Slider::thumbColourId));

    if (style == juce::Slider::LinearVertical)
    {
        // The vertical bar rises from the bottom, in the horizontal bar's manner.
        const auto top = juce::jmax (sliderPos, (float) y + 2.0f);
        g.fillRect (juce::Rectangle<float> ((float) x + 2.0f, top, juce::jmax ((float) width - 4.0f, 0.0f),
                                            juce::jmax ((float) (y + height) - 2.0f - top, 0.0f)));
    }
    else
    {
        g.fillRect (juce::Rectangle<float> ((float) x + 2.0f, (float) y + 2.0f,
                                            juce::jmax (sliderPos - (float) x - 4.0f, 0.0f),
                                            (float) juce::jmax (height - 4, 0)));
    }

    drawLinearGlossAndOutline (g, area);
}

void VMLook::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPos, float minSliderPos, float maxSliderPos,
                                    juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The bar styles this editor uses have no thumb; other styles keep the stock one.
    if (style != juce::Slider::LinearHorizontal && style != juce::Slider::LinearVertical)
        LookAndFeel_V2::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

//==============================================================================
void VMLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                               float sliderPos, float startAngle, float endAngle, juce::Slider& slider)
{
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);
    drawKnob (g, x, y, width, height, angle, { startAngle, angle }, 0.2f, slider);
}

void VMLook::drawKnob (juce::Graphics& g, int x, int y, int width, int height,
                       float angle, ArcAngles arc, float pointerInner, juce::Slider& slider)
{
    const auto radius = (float) (juce::jmin (width / 2, height / 2) - 2);
    const auto diameter = radius * 2.0f;
    const auto centreX = (float) x + (float) width * 0.5f;
    const auto centreY = (float) y + (float) height * 0.5f;
    const auto left = centreX - radius, top = centreY - radius;

    const auto alpha = slider.isEnabled() ? 1.0f : 0.5f;
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const auto a = alphaByte (alpha);
    const auto wedgeAlpha = juce::jmin (255, (int) std::nearbyint (0.8f * (float) a));

    if (diameter > 0.0f && knobBack != nullptr)
        knobBack->drawWithin (g, { left, top, diameter, diameter }, juce::RectanglePlacement::fillDestination, 1.0f);

    const auto wedgeArea = insetSquare (left, top, diameter, 0.1f * radius);
    juce::Path wedge;
    wedge.addPieSegment (wedgeArea, arc.from, arc.to, 0.0f);
    g.setColour (fill.withAlpha ((juce::uint8) wedgeAlpha));
    g.fillPath (wedge);

    const auto capArea = insetSquare (left, top, diameter, 0.25f * radius);
    if (! capArea.isEmpty() && knobFront != nullptr)
        knobFront->drawWithin (g, capArea, juce::RectanglePlacement::fillDestination, 1.0f);

    juce::Path pointer;
    pointer.addLineSegment ({ 0.0f, -pointerInner * radius, 0.0f, -0.45f * radius }, 0.05f * diameter);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centreX, centreY));
    g.setColour (fill.withAlpha ((juce::uint8) a));
    g.fillPath (pointer);
}

juce::Label* VMLook::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new SliderLabelComp();

    label->setJustificationType (juce::Justification::centred);
    label->setFont (juce::Font (10.0f));
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);

    label->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::Label::backgroundColourId, slider.findColour (juce::Slider::textBoxBackgroundColourId));
    label->setColour (juce::Label::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::TextEditor::backgroundColourId, slider.findColour (juce::Slider::textBoxBackgroundColourId));
    label->setColour (juce::TextEditor::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    label->setColour (juce::TextEditor::highlightColourId, slider.findColour (juce::Slider::textBoxHighlightColourId));

    // While the value is typed in, the stock black selected text, black caret
    // and lilac frame would vanish on (or clash with) the dark box: all three
    // take the value's own colour.
    const auto textColour = slider.findColour (juce::Slider::textBoxTextColourId);
    label->setColour (juce::TextEditor::highlightedTextColourId, textColour);
    label->setColour (juce::TextEditor::focusedOutlineColourId, textColour);
    label->setColour (juce::CaretComponent::caretColourId, textColour);

    return label;
}

} // namespace velm
