#include "editor/widgets/MIDITarget.h"

namespace velm
{

MIDITarget::~MIDITarget() = default;

void MIDITarget::showMidiMenu()
{
    juce::PopupMenu menu;
    menu.addItem (assignItemID, "ASSIGN TO LAST CC");
    menu.addItem (clearItemID, "CLEAR CC MAPPING");

    // The control may be gone by the time the menu closes (the editor closed).
    juce::WeakReference<MIDITarget> target (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                        [target] (int result)
                        {
                            if (auto* t = target.get())
                                t->handleMidiMenuResult (result);
                        });
}

void MIDITarget::handleMidiMenuResult (int result)
{
    if (result == assignItemID)
        assignRequested = true;
    else if (result == clearItemID)
        clearRequested = true;
    else
        return;

    sendChangeMessage();
}

} // namespace velm
