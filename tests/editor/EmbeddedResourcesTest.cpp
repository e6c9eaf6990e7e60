#include <BinaryData.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace corvane::test
{
namespace
{

// Table order: both of the table's name lists follow it.
const char* const resourceFiles[] = {
    "VM_Typo_Light.svg", "VM_Logo_light.svg", "Corvane_Logo_Light.svg", "ConfigIco.svg", "FilterIco.svg",
    "FilterOffIco.svg", "Matrix_off.svg", "Matrix_on.svg", "Parallel_button.svg", "Serial_button.svg",
    "Roboto-Medium.ttf", "ActiveOff_button.svg", "ActiveOn_button.svg", "filter_bpf.svg", "filter_hpf.svg",
    "filter_lpf.svg", "filter_notch.svg", "knob_back.svg", "knob_front.svg", "lfo_rnd.svg", "lfo_saw_down.svg",
    "lfo_saw_up.svg", "lfo_sine.svg", "lfo_square.svg", "lfo_smooth_rnd.svg", "lfo_tri.svg",
};

TEST (EmbeddedResources, TheTableListsTheTwentySixFilesByBothNamesInOrder)
{
    ASSERT_EQ (BinaryData::namedResourceListSize, 26);

    for (int i = 0; i < 26; ++i)
    {
        const juce::String file (resourceFiles[i]);
        EXPECT_EQ (juce::String (BinaryData::originalFilenames[i]), file);
        EXPECT_EQ (juce::String (BinaryData::namedResourceList[i]), file.replace (".", "_").removeCharacters ("-")) << file;

        int size = 0;
        EXPECT_NE (BinaryData::getNamedResource (BinaryData::namedResourceList[i], size), nullptr);
        EXPECT_GT (size, 0);
    }

    EXPECT_STREQ (BinaryData::namedResourceList[10], "RobotoMedium_ttf");
}

TEST (EmbeddedResources, EveryPictureIsAnSvg11TextThatParses)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String file (BinaryData::originalFilenames[i]);
        if (! file.endsWith (".svg"))
            continue;

        SCOPED_TRACE (file.toStdString());
        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        const auto text = juce::String::fromUTF8 (data, size);

        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        EXPECT_TRUE (text.contains ("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\""));
        EXPECT_TRUE (text.endsWith ("\r\n"));
        EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends with CR LF";

        const auto picture = juce::Drawable::createFromImageData (data, (size_t) size);
        ASSERT_NE (picture, nullptr);
        EXPECT_FALSE (picture->getDrawableBounds().isEmpty());
    }
}

TEST (EmbeddedResources, WaveAndFilterPicturesShareOneDrawingConvention)
{
    const char* const curves[] = { "filter_bpf.svg", "filter_hpf.svg", "filter_lpf.svg", "filter_notch.svg",
                                   "lfo_rnd.svg", "lfo_saw_down.svg", "lfo_saw_up.svg", "lfo_sine.svg",
                                   "lfo_square.svg", "lfo_smooth_rnd.svg", "lfo_tri.svg" };

    for (const auto* file : curves)
    {
        SCOPED_TRACE (file);
        int size = 0;
        const auto* data = BinaryData::getNamedResource (juce::String (file).replace (".", "_").toRawUTF8(), size);
        ASSERT_NE (data, nullptr);
        const auto text = juce::String::fromUTF8 (data, size);

        // White strokes 16 wide, so a display can recolour them, and the
        // zero-length strokes at the canvas edge that belong to every picture.
        EXPECT_TRUE (text.contains ("stroke=\"#FFFFFF\""));
        EXPECT_TRUE (text.contains ("stroke-width=\"16\""));
        EXPECT_TRUE (text.contains ("M500.5 75.5"));

        const auto picture = juce::Drawable::createFromImageData (data, (size_t) size);
        ASSERT_NE (picture, nullptr);

        // The curves span x 75.5 to 425.5 and y 10.5 to 140.5; the stroke adds
        // half its width. JUCE leaves zero-size shapes out of a drawing's
        // bounds, so the edge strokes do not widen them here.
        const auto bounds = picture->getDrawableBounds();
        EXPECT_NEAR (bounds.getX(), 75.5f - 8.0f, 1.5f);
        EXPECT_NEAR (bounds.getRight(), 425.5f + 8.0f, 1.5f);
        EXPECT_NEAR (bounds.getY(), 10.5f - 8.0f, 1.5f);
        EXPECT_NEAR (bounds.getBottom(), 140.5f + 8.0f, 1.5f);
    }
}

TEST (EmbeddedResources, TheLogosLettersAreWhole)
{
    // Each picture drawn at the size of its canvas, one unit a pixel.
    const auto draw = [] (const char* data, int size, int width, int height)
    {
        const auto picture = juce::Drawable::createFromImageData (data, (size_t) size);
        juce::Image image (juce::Image::ARGB, width, height, true);
        if (picture != nullptr)
        {
            juce::Graphics g (image);
            picture->draw (g, 1.0f);
        }
        return image;
    };
    const auto product = draw (BinaryData::Corvane_Logo_Light_svg, BinaryData::Corvane_Logo_Light_svgSize, 400, 80);
    const auto maker = draw (BinaryData::VM_Typo_Light_svg, BinaryData::VM_Typo_Light_svgSize, 350, 108);

    const struct
    {
        const char* where;
        const juce::Image& image;
        int x, y;
        bool inked;
    } cases[] = {
        { "product: the tallest bar", product, 66, 5, true },
        { "product: the E's top arm meets its stem", product, 379, 37, true },
        { "product: the E's middle arm meets its stem", product, 379, 56, true },
        { "product: the E's bottom arm meets its stem", product, 379, 76, true },
        { "product: the two strokes of the V meet at its foot", product, 250, 74, true },
        { "product: the V is open above its foot", product, 247, 50, false },
        { "maker: the two strokes of the V meet above its foot", maker, 62, 70, true },
        { "maker: the V's foot is one piece", maker, 63, 73, true },
        { "maker: the V is open above its foot", maker, 61, 50, false },
    };
    for (const auto& c : cases)
    {
        const auto alpha = c.image.getPixelAt (c.x, c.y).getAlpha();
        if (c.inked)
            EXPECT_GT (alpha, 200) << c.where;
        else
            EXPECT_EQ (alpha, 0) << c.where;
    }
}

TEST (EmbeddedResources, TheFontIsRobotoMedium)
{
    const auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::RobotoMedium_ttf,
                                                                   (size_t) BinaryData::RobotoMedium_ttfSize);
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Roboto");
    EXPECT_EQ (typeface->getStyle(), "Medium");
}

} // namespace
} // namespace corvane::test
