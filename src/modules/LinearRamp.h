#pragma once

namespace velm
{

/** A value that walks towards a target in a fixed number of equal steps.
    Owners re-aim it every block with the full step count, so a moving target is
    approached geometrically rather than along one straight line. */
template <typename T>
struct LinearRamp
{
    T current {};
    T step {};
    int remainingSteps = 0;

    LinearRamp() = default;
    explicit LinearRamp (T initial) : current (initial) {}

    void setTarget (T target, int numSteps) noexcept
    {
        if (numSteps <= 0)
        {
            // No time to glide: land on the target at once.
            current = target;
            step = T {};
            remainingSteps = 0;
            return;
        }

        step = (target - current) / static_cast<T> (numSteps);
        remainingSteps = numSteps;
    }

    void advance() noexcept
    {
        if (remainingSteps > 0)
        {
            current += step;
            --remainingSteps;
        }
    }

    void advance (int numSteps) noexcept
    {
        const auto n = numSteps < remainingSteps ? numSteps : remainingSteps;
        if (n <= 0)
            return;

        // A step too small to move the value (or none) leaves only the count.
        if (current + step == current)
        {
            remainingSteps -= n;
            return;
        }

        // Repeated one-step advances, so the float result is exactly that of
        // advancing sample by sample.
        for (int i = 0; i < n; ++i)
            current += step;
        remainingSteps -= n;
    }

    /** True when advancing cannot change the value any more. */
    bool isSettled() const noexcept { return remainingSteps <= 0 || current + step == current; }
};

using LinearRampF = LinearRamp<float>;
using LinearRampD = LinearRamp<double>;

} // namespace velm
