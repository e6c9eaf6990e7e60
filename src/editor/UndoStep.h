#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace velm
{

/** Runs a command that changes many parameters as one step of the undo
    history. The tree records parameter changes there on its own timer, and a
    control's edit opens a step only when it starts: recording what is pending
    on both sides of the command keeps its changes apart, so UNDO takes back
    the command and not the edit before it. */
template <typename Command>
void asOneUndoStep (juce::AudioProcessorValueTreeState& tree, Command&& command)
{
    tree.copyState();
    if (tree.undoManager != nullptr)
        tree.undoManager->beginNewTransaction();
    command();
    tree.copyState();
}

} // namespace velm
