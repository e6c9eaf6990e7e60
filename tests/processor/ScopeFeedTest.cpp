#include "processor/ScopeFeed.h"

#include <gtest/gtest.h>

TEST (ScopeFeedTest, KeepsEverySixteenthValueNewestFirst)
{
    corvane::ScopeFeed scope;
    for (int i = 0; i < 16 * 300; ++i)
        scope.offer ((float) i);

    std::array<float, corvane::ScopeFeed::size> points {};
    scope.copyNewestFirst (points);

    // Points were taken at frames 0, 16, 32 ...; the newest is frame 16 * 299.
    for (int k = 0; k < corvane::ScopeFeed::size; ++k)
        EXPECT_EQ (points[(size_t) k], (float) (16 * (299 - k))) << k;
}

TEST (ScopeFeedTest, StartsSilentAndCountsFrames)
{
    corvane::ScopeFeed scope;
    std::array<float, corvane::ScopeFeed::size> points {};
    points.fill (1.0f);
    scope.copyNewestFirst (points);
    for (auto p : points)
        EXPECT_EQ (p, 0.0f);

    for (int i = 0; i < 17; ++i)
        scope.offer (0.5f);
    EXPECT_EQ (scope.getCounter(), 1);
}
