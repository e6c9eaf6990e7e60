#include "processor/MessageThreadHold.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
void dispatchUntil (const std::atomic<bool>& done)
{
    for (int i = 0; i < 500 && ! done.load(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}
} // namespace

// What an instance built on a host's thread relies on: the parameter tree's
// timer, started partway through, cannot fire until the instance is built.
TEST (MessageThreadHold, AMessagePostedWhileHeldOffTheMessageThreadWaitsForTheRelease)
{
    std::atomic<bool> released { false }, ran { false }, ranWhileHeld { false };
    juce::WaitableEvent posted;

    std::thread builder ([&]
    {
        corvane::MessageThreadHold hold;
        EXPECT_TRUE (hold.isHolding());
        juce::MessageManager::callAsync ([&]
        {
            ranWhileHeld = ! released.load();
            ran = true;
        });
        posted.signal();

        // Time enough for an unheld message thread to dispatch the message.
        std::this_thread::sleep_for (std::chrono::milliseconds (150));
        released = true;
        hold.release();
        hold.release();
        EXPECT_FALSE (hold.isHolding());
    });

    posted.wait();
    dispatchUntil (ran);
    builder.join();

    EXPECT_TRUE (ran.load());
    EXPECT_FALSE (ranWhileHeld.load());
}

TEST (MessageThreadHold, OnTheMessageThreadHoldsNothing)
{
    std::atomic<bool> ran { false };
    corvane::MessageThreadHold hold;
    EXPECT_FALSE (hold.isHolding());

    juce::MessageManager::callAsync ([&] { ran = true; });
    dispatchUntil (ran);
    EXPECT_TRUE (ran.load());
}
