#include "editor/widgets/AttachedParameter.h"

namespace velm
{

AttachedParameter::AttachedParameter (juce::RangedAudioParameter& p, std::function<void (float)> show, juce::UndoManager* um)
    : parameter (p), undoManager (um), showValue (std::move (show)), messageThread (juce::Thread::getCurrentThreadId())
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    parameter.addListener (this);
}

AttachedParameter::~AttachedParameter()
{
    // Once removed, no thread calls back in: the parameter holds its listener
    // lock while it notifies.
    parameter.removeListener (this);
}

void AttachedParameter::sendInitialUpdate() { parameterValueChanged ({}, parameter.getValue()); }

void AttachedParameter::parameterValueChanged (int, float newValue)
{
    lastValue.store (newValue, std::memory_order_relaxed);

    if (juce::Thread::getCurrentThreadId() == messageThread)
    {
        // Anything still pending from another thread is older than this.
        changePending.store (false, std::memory_order_relaxed);
        show();
    }
    else
    {
        changePending.store (true, std::memory_order_release);
    }
}

void AttachedParameter::applyPendingChange()
{
    if (changePending.exchange (false, std::memory_order_acquire))
        show();
}

void AttachedParameter::show()
{
    if (showValue != nullptr)
        showValue (parameter.convertFrom0to1 (lastValue.load (std::memory_order_relaxed)));
}

void AttachedParameter::setValueAsCompleteGesture (float denormalisedValue)
{
    const auto value = parameter.convertTo0to1 (denormalisedValue);
    if (parameter.getValue() == value)
        return;

    beginGesture();
    parameter.setValueNotifyingHost (value);
    endGesture();
}

void AttachedParameter::beginGesture()
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    parameter.beginChangeGesture();
}

void AttachedParameter::setValueAsPartOfGesture (float denormalisedValue)
{
    const auto value = parameter.convertTo0to1 (denormalisedValue);
    if (parameter.getValue() != value)
        parameter.setValueNotifyingHost (value);
}

void AttachedParameter::endGesture() { parameter.endChangeGesture(); }

} // namespace velm
