/*
 * Checks the platform layer's frame pacing and its message output: that flipFrame holds about
 * sixty frames a second, that message text is shown without being read as a format, that messages
 * print to standard output while the terminal switch is on, and that formatted messages are cut to
 * their buffer.
 */
#include "frame/platform/Platform.h"

#include "support/Display.h"
#include "support/Fixtures.h"

#include <chrono>
#include <gtest/gtest.h>

TEST(Platform, FlipHoldsTheRateAtSixtyFramesPerSecond)
{
    startTestDisplay();
    // This flip is left out of the timing, so the clock starts just after a frame has gone out.
    flipFrame();
    auto start = std::chrono::steady_clock::now();
    const int frames = 30;
    for (int i = 0; i < frames; ++i)
        flipFrame();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Without vertical sync the flip returns in well under a millisecond.
    EXPECT_GE(seconds, (frames - 1) / 60.0);
    EXPECT_LT(seconds, frames / 60.0 + 0.5);
}

TEST(Platform, MessageTextIsShownAsItStands)
{
    startTestDisplay();
    MessageLog boxes;
    showMessage("100% of %s %d");
    showMessagef("Error Loading Bitmap: %s", "./Art/50%d.bmp");
    EXPECT_EQ(boxes.lines(), (std::vector<std::string>{"100% of %s %d", "Error Loading Bitmap: ./Art/50%d.bmp"}));
}

TEST(Platform, MessagesGoToTheTerminalWhileAFullScreenModeHoldsTheInput)
{
    startTestDisplay();
    MessageLog boxes;
    setMessagesToTerminal(true);
    testing::internal::CaptureStdout();
    showMessage("Error initialising Sounds");
    std::string printed = testing::internal::GetCapturedStdout();
    setMessagesToTerminal(false);
    EXPECT_EQ(printed, "Error initialising Sounds\n");
    EXPECT_TRUE(boxes.lines().empty());
}

TEST(Platform, FormattedMessagesAreCutToTheirBuffer)
{
    startTestDisplay();
    MessageLog boxes;
    std::string longPath(2000, 'x');
    showMessagef("Error Loading Bitmap: %s", longPath.c_str());
    ASSERT_EQ(boxes.lines().size(), 1u);
    // 2000 characters of path are cut so that the line holds 511 characters in all, and the prefix
    // "Error Loading Bitmap: " takes 22 of them.
    EXPECT_EQ(boxes.lines()[0], "Error Loading Bitmap: " + longPath.substr(0, 511 - 22));
}
