#include "editor/CorvaneAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace corvane::test
{
namespace
{

/** A processor whose editor is opened and closed by the test; the stored
    scale goes back to 1 afterwards so no other test opens a scaled window. */
class EditorWindowTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        editor.reset();
        if (processor != nullptr)
            resetScale (*processor);
        processor.reset();
    }

    static void resetScale (CorvaneAudioProcessor& p)
    {
        p.uiScale = 1.0f;
        p.preferences.setProperty ("UI_Scale", 1.0, nullptr);
    }

    CorvaneAudioProcessorEditor& open()
    {
        editor.reset (static_cast<CorvaneAudioProcessorEditor*> (processor->createEditor()));
        return *editor;
    }

    std::unique_ptr<CorvaneAudioProcessor> processor = std::make_unique<CorvaneAudioProcessor>();
    std::unique_ptr<CorvaneAudioProcessorEditor> editor;
};

TEST_F (EditorWindowTest, OpensAtTheStoredScaleWithTruncatedSizes)
{
    struct Case
    {
        float scale;
        int width, height;
    };
    // 1.0009: 840.76 × 660.59, truncated, not rounded.
    for (const auto& c : { Case { 1.0f, 840, 660 }, Case { 1.5f, 1260, 990 }, Case { 0.5f, 420, 330 },
                           Case { 1.0009f, 840, 660 }, Case { 0.77f, 646, 508 } })
    {
        processor->uiScale = c.scale;
        auto& window = open();
        EXPECT_EQ (window.getWidth(), c.width) << c.scale;
        EXPECT_EQ (window.getHeight(), c.height) << c.scale;

        // The content always lays itself out at 840 × 660 and is scaled as a whole.
        auto& content = window.getContent();
        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 840, 660));
        const auto factor = (float) c.width / 840.0f;
        EXPECT_EQ (content.getTransform(), juce::AffineTransform::scale (factor));
        EXPECT_FLOAT_EQ (processor->uiScale, factor);
        EXPECT_DOUBLE_EQ ((double) processor->preferences["UI_Scale"], (double) factor);
    }
}

TEST_F (EditorWindowTest, ResizingKeepsTheAspectStopsAt210WideAndIsRemembered)
{
    auto& window = open();
    EXPECT_TRUE (window.isResizable());

    window.setBoundsConstrained ({ 0, 0, 100, 100 });
    EXPECT_EQ (window.getWidth(), 210);
    EXPECT_EQ (window.getHeight(), 165);
    EXPECT_FLOAT_EQ (processor->uiScale, 0.25f);

    window.setBoundsConstrained ({ 0, 0, 1260, 700 });
    EXPECT_NEAR ((double) window.getWidth() / window.getHeight(), 840.0 / 660.0, 0.01);
    EXPECT_EQ (window.getContent().getBounds(), juce::Rectangle<int> (0, 0, 840, 660));

    window.setSize (1050, 825);
    EXPECT_DOUBLE_EQ ((double) processor->preferences["UI_Scale"], 1.25);

    // Closed and opened again on the same instance, then after a restart of
    // the host: the preferences file brings the size back.
    const auto size = window.getBounds();
    auto& reopened = open();
    EXPECT_EQ (reopened.getBounds(), size);

    editor.reset();
    processor.reset();
    processor = std::make_unique<CorvaneAudioProcessor>();
    EXPECT_EQ (open().getBounds(), size);
}

TEST_F (EditorWindowTest, EditorsShareOneLookThatIsTheDesktopDefaultWhileAnyIsOpen)
{
    auto second = std::make_unique<CorvaneAudioProcessor>();
    auto& first = open();
    std::unique_ptr<juce::AudioProcessorEditor> other (second->createEditor());

    auto* shared = dynamic_cast<velm::VMLook*> (&juce::Desktop::getInstance().getDefaultLookAndFeel());
    ASSERT_NE (shared, nullptr);
    EXPECT_EQ (&first.getLookAndFeel(), shared);
    EXPECT_EQ (&other->getLookAndFeel(), shared);

    editor.reset();
    EXPECT_EQ (&juce::Desktop::getInstance().getDefaultLookAndFeel(), shared) << "one editor is still open";

    other.reset();
    EXPECT_EQ (dynamic_cast<velm::VMLook*> (&juce::Desktop::getInstance().getDefaultLookAndFeel()), nullptr);

    // And once more, so a look made after the last one went works as well.
    auto& again = open();
    EXPECT_NE (dynamic_cast<velm::VMLook*> (&again.getLookAndFeel()), nullptr);
    resetScale (*second);
}

TEST_F (EditorWindowTest, OpeningAndClosingAreLogged)
{
    struct Capture : juce::Logger
    {
        void logMessage (const juce::String& message) override { lines.add (message); }
        juce::StringArray lines;
    } capture;

    juce::Logger::setCurrentLogger (&capture);
    open();
    editor.reset();
    juce::Logger::setCurrentLogger (nullptr);

    EXPECT_EQ (capture.lines, juce::StringArray ({ "Plugin editor launched", "Plugin editor closed" }));
}

} // namespace
} // namespace corvane::test
