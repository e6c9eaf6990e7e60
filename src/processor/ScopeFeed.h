#pragma once

#include <array>
#include <atomic>

namespace corvane
{

/** The oscilloscope's points: the audio thread pushes one point per 16 frames,
    the editor copies the latest 256 points, newest first.

    A ring with an atomic head replaces shifting a shared array on every
    point: the audio thread never waits, and a reader that races with a push
    sees each point either before or after it was written, never torn. */
class ScopeFeed
{
public:
    static constexpr int size = 256;
    static constexpr int decimation = 16;

    /** Offers one output frame's mono value; every sixteenth becomes a point. */
    void offer (float monoValue) noexcept
    {
        if (counter == 0)
            push (monoValue);

        if (++counter == decimation)
            counter = 0;
    }

    /** offer() for every frame of a stereo block, visiting only the frames
        that become points. */
    void offerBlock (const float* left, const float* right, int numFrames) noexcept
    {
        for (auto s = (decimation - counter) % decimation; s < numFrames; s += decimation)
            push ((right[s] + left[s]) * 0.5f);

        counter = (counter + numFrames) % decimation;
    }

    void push (float point) noexcept
    {
        const auto next = (head.load (std::memory_order_relaxed) + 1) & (size - 1);
        points[(size_t) next].store (point, std::memory_order_relaxed);
        head.store (next, std::memory_order_release);
    }

    /** Fills dest with the latest points, newest first (entry 0). */
    void copyNewestFirst (std::array<float, size>& dest) const noexcept
    {
        const auto newest = head.load (std::memory_order_acquire);
        for (int i = 0; i < size; ++i)
            dest[(size_t) i] = points[(size_t) ((newest - i) & (size - 1))].load (std::memory_order_relaxed);
    }

    int getCounter() const noexcept { return counter; }

private:
    std::array<std::atomic<float>, size> points {};
    std::atomic<int> head { 0 };
    int counter = 0; // audio thread only
};

} // namespace corvane
