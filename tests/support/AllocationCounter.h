#pragma once

namespace corvane::test
{

/** Counts heap allocations made by the current thread while alive. The test
    binary replaces the global operator new to make this possible. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    long getCount() const;

private:
    bool previouslyCounting;
    long startCount;
};

} // namespace corvane::test
