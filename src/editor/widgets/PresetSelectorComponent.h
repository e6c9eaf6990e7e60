#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm
{

/** A small floating panel showing the presets folder as a tree of folders
    and preset files, scanned on a background thread. The owner listens to
    the tree and loads what is picked; "X" hides the panel. */
class PresetSelectorComponent : public juce::Component, public juce::Button::Listener
{
public:
    /** Lists `folder` (the presets folder, when none is given). */
    explicit PresetSelectorComponent (const juce::File& folder = {});
    ~PresetSelectorComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::FileTreeComponent& getTree() noexcept { return *tree; }
    juce::DirectoryContentsList& getContents() noexcept { return *contents; }
    juce::TextButton& getCloseButton() noexcept { return *closeButton; }

    /** Rescans the folder and selects `file` in the tree, which tells the
        tree's listeners as a click would. The selection is made once the
        rescan has ended: the tree rebuilds its rows then, and a row selected
        earlier would be dropped with them. */
    void refreshAndSelect (const juce::File& file);

private:
    /** Hears the end of a scan of the folder. */
    struct ScanListener : juce::ChangeListener
    {
        explicit ScanListener (PresetSelectorComponent& o) : owner (o) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { owner.scanChanged(); }
        PresetSelectorComponent& owner;
    };

    void scanChanged();
    void selectPendingFile();

    juce::TimeSliceThread scanThread { "files" };
    std::unique_ptr<juce::DirectoryContentsList> contents;
    std::unique_ptr<juce::FileTreeComponent> tree;
    std::unique_ptr<juce::TextButton> closeButton;
    ScanListener scanListener { *this };
    juce::File fileToSelect;

    JUCE_DECLARE_NON_COPYABLE (PresetSelectorComponent)
};

} // namespace velm
