#include "processor/MessageThreadHold.h"

namespace corvane
{
namespace
{
// Far longer than building an instance takes even under a sanitizer on a
// loaded machine; a bound all the same, so that no fault of the building
// thread can freeze the host's interface for good.
constexpr int longestHoldMs = 10000;
} // namespace

MessageThreadHold::MessageThreadHold()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
        return;

    gate = new Gate();
    if (! juce::MessageManager::callAsync ([heldGate = gate] { heldGate->opened.wait (longestHoldMs); }))
        gate = nullptr;
}

MessageThreadHold::~MessageThreadHold()
{
    release();
}

void MessageThreadHold::release() noexcept
{
    if (gate != nullptr)
    {
        gate->opened.signal();
        gate = nullptr;
    }
}

} // namespace corvane
