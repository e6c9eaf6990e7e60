#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace velm
{

/** One parameter seen from one control: listens to the parameter and turns the
    control's edits into host gestures and undo transactions.

    A change made on the message thread reaches the control at once. A change
    from any other thread (the host automating on the audio thread) is only
    noted in an atomic flag, since posting a message from there would lock,
    allocate and write to a socket; the editor's refresh timer then calls
    applyPendingChange() to bring the control up to date. */
class AttachedParameter : private juce::AudioProcessorParameter::Listener
{
public:
    /** Built on the message thread; `showValue` gets the parameter's own
        (denormalised) value and is only called there. */
    AttachedParameter (juce::RangedAudioParameter&, std::function<void (float)> showValue, juce::UndoManager*);
    ~AttachedParameter() override;

    /** Shows the parameter's current value; the control calls it once set up. */
    void sendInitialUpdate();

    /** Message thread: shows what another thread changed since the last call. */
    void applyPendingChange();

    void setValueAsCompleteGesture (float denormalisedValue);
    void beginGesture();
    void setValueAsPartOfGesture (float denormalisedValue);
    void endGesture();

private:
    void parameterValueChanged (int, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void show();

    juce::RangedAudioParameter& parameter;
    juce::UndoManager* undoManager;
    std::function<void (float)> showValue;

    // Asking the message manager which thread is its own takes a mutex, so the
    // thread that built this (always the message thread) is remembered instead.
    const juce::Thread::ThreadID messageThread;

    std::atomic<float> lastValue { 0.0f };
    std::atomic<bool> changePending { false };
    static_assert (std::atomic<float>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE (AttachedParameter)
};

} // namespace velm
