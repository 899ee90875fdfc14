/*
 * Runs fatal() in a child process and expects SIGABRT, with just the message and one newline on
 * stderr.
 */
#include <kavel/fatal.h>

#include <csignal>

#include <gtest/gtest.h>

namespace kavel {
namespace {

TEST(FatalDeathTest, WritesTheMessageAsOneLineAndAborts) {
    EXPECT_EXIT(fatal("veneer: no random bytes for the IPC key"), testing::KilledBySignal(SIGABRT),
                "^veneer: no random bytes for the IPC key\n$");
}

}  // namespace
}  // namespace kavel
