#include "modules/HostTempoInfo.h"

#include <gtest/gtest.h>

#include <limits>

TEST (HostTempoInfoTest, TempiOutsideTheUsableRangeAreBroughtIntoIt)
{
    struct Case { double reported; float bpm; float barLengthMs; };
    const Case cases[] = {
        { 120.0, 120.0f, 2000.0f },
        { 90.0, 90.0f, 60000.0f / 90.0f * 4.0f },
        { 0.5, 1.0f, 240000.0f },
        { 0.0, 1.0f, 240000.0f },
        { -60.0, 1.0f, 240000.0f },
        { 20000.0, 10000.0f, 24.0f },
        { 1e300, 10000.0f, 24.0f },
        { std::numeric_limits<double>::quiet_NaN(), 120.0f, 2000.0f },
        { std::numeric_limits<double>::infinity(), 120.0f, 2000.0f },
        { -std::numeric_limits<double>::infinity(), 120.0f, 2000.0f },
    };

    for (const auto& c : cases)
    {
        velm::HostTempoInfo tempo;
        tempo.setTempo (c.reported);
        EXPECT_EQ (tempo.bpm, c.bpm) << c.reported;
        EXPECT_FLOAT_EQ (tempo.barLengthMs, c.barLengthMs) << c.reported;
    }
}
