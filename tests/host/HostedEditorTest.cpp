#include "host/support/BuiltPlugin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::test
{
namespace
{

/** The built plug-in's editors opened in real windows, as a DAW opens them. */
class HostedEditorTest : public ::testing::Test
{
protected:
    struct OpenEditor
    {
        explicit OpenEditor (juce::AudioPluginInstance& plugin) : editor (plugin.createEditorIfNeeded())
        {
            if (editor != nullptr)
            {
                editor->setVisible (true);
                editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            }
        }

        ~OpenEditor()
        {
            if (editor != nullptr)
                editor->removeFromDesktop();
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    static void settle (int ms = 300) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    /** Opens an editor, lets the window appear, and checks it did. */
    static std::unique_ptr<OpenEditor> open (juce::AudioPluginInstance& plugin)
    {
        auto window = std::make_unique<OpenEditor> (plugin);
        settle();
        EXPECT_NE (window->editor, nullptr);
        if (window->editor != nullptr)
        {
            EXPECT_TRUE (window->editor->isOnDesktop());
        }
        return window;
    }

    /** Asks the plug-in's window for a size, as a host's resize does. */
    static void resize (OpenEditor& window, int width, int height)
    {
        window.editor->setSize (width, height);
        settle();
    }
};

TEST_F (HostedEditorTest, TheWindowComesBackAtTheSizeItWasLeftAt)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);

    {
        auto window = open (*plugin);
        ASSERT_NE (window->editor, nullptr);
        EXPECT_EQ (window->editor->getWidth(), 840);
        EXPECT_EQ (window->editor->getHeight(), 660);
        resize (*window, 1050, 825);
        EXPECT_EQ (window->editor->getWidth(), 1050);
    }

    {
        auto window = open (*plugin);
        ASSERT_NE (window->editor, nullptr);
        EXPECT_EQ (window->editor->getWidth(), 1050) << "reopened on the same instance";
        EXPECT_EQ (window->editor->getHeight(), 825);
    }

    // A new instance (the host restarted) reads the size from the preferences file.
    plugin.reset();
    plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    {
        auto window = open (*plugin);
        ASSERT_NE (window->editor, nullptr);
        EXPECT_EQ (window->editor->getWidth(), 1050) << "after a restart";
        EXPECT_EQ (window->editor->getHeight(), 825);
        resize (*window, 840, 660); // leave the default for the tests that follow
    }
}

TEST_F (HostedEditorTest, SeveralEditorsOpenAndCloseInAnyOrder)
{
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
    for (int i = 0; i < 3; ++i)
    {
        plugins.push_back (loadBuiltPlugin());
        ASSERT_NE (plugins.back(), nullptr);
    }

    std::vector<std::unique_ptr<OpenEditor>> windows;
    for (auto& plugin : plugins)
        windows.push_back (open (*plugin));

    // Audio keeps running while the windows come and go.
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    const auto process = [&]
    {
        for (auto& plugin : plugins)
        {
            audio.clear();
            audio.setSample (0, 0, 1.0f);
            plugin->processBlock (audio, midi);
        }
    };

    process();
    windows[1].reset();
    settle();
    process();
    windows[0].reset();
    settle();
    windows.push_back (open (*plugins[1]));
    process();
    windows[2].reset();
    windows[3].reset();
    settle();

    windows.clear();
    auto last = open (*plugins[0]);
    ASSERT_NE (last->editor, nullptr);
    process();
}

} // namespace
} // namespace corvane::test
