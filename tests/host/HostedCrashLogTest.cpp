// The crash handler as a DAW meets it: the built VST3, loaded through JUCE's
// VST3 hosting into a process whose own crash handlers were there first.

#include "host/support/BuiltPlugin.h"
#include "support/CrashTesting.h"

#include <thread>

using namespace corvane::test;
using namespace corvane::test::crash;

namespace
{
class HostedCrashLogTest : public ::testing::Test
{
protected:
    void SetUp() override { removeLog(); }
    void TearDown() override { removeLog(); }
};
} // namespace

TEST_F (HostedCrashLogTest, AHostCrashIsLoggedAndReachesTheHostsHandler)
{
    const StandInHostHandlers host;
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    for (auto signal : fatalSignals)
        EXPECT_FALSE (StandInHostHandlers::isInstalledFor (signal)) << "the plug-in's handler is not installed for " << signal;

    const std::pair<const char*, void (*)()> crashes[] = {
        { "segmentation fault", segmentationFault },
        { "segmentation fault on another thread", [] { std::thread (segmentationFault).join(); } },
        { "abort", abortProcess },
    };
    for (const auto& [name, crash] : crashes)
    {
        SCOPED_TRACE (name);
        removeLog();

        const auto outcome = runInChild (crash);

        EXPECT_TRUE (outcome.exitedWith (StandInHostHandlers::exitCode)) << outcome.describe();
        EXPECT_LT (outcome.seconds, 5.0);
        EXPECT_TRUE (outcome.markerRead);

        // The first frames are the plug-in's own handler.
        const auto frames = expectOneCrashEntry (readLog()).joinIntoString ("\n");
        EXPECT_TRUE (frames.contains ("Corvane.so")) << frames;
    }

    // Unloading the instance gives the host its handlers back.
    plugin.reset();
    for (auto signal : fatalSignals)
        EXPECT_TRUE (StandInHostHandlers::isInstalledFor (signal)) << signal;

    removeLog();
    const auto outcome = runInChild (segmentationFault);
    EXPECT_TRUE (outcome.exitedWith (StandInHostHandlers::exitCode)) << outcome.describe();
    EXPECT_FALSE (logFile().exists());
}
