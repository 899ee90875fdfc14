#include <veneer/runtime.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace veneer {
namespace {

TEST(Runtime, BlockingJobResultsReachTheTaskOnTheTaskPool) {
    Runtime runtime(2, 2);
    std::promise<void> done;
    auto result = done.get_future();
    runtime.spawn([&]() -> Task<void> {
        std::thread::id job_thread;
        auto number = co_await runtime.blocking([&] {
            job_thread = std::this_thread::get_id();
            return 42;
        });
        EXPECT_TRUE(number.ok());
        EXPECT_EQ(number.value(), 42);
        EXPECT_NE(std::this_thread::get_id(), job_thread);  // the pools have no thread in common

        auto move_only = [p = std::make_unique<int>(7)] { return *p; };
        auto owned = co_await runtime.blocking(std::move(move_only));
        EXPECT_EQ(owned.value(), 7);

        bool ran = false;
        auto nothing = co_await runtime.blocking([&] { ran = true; });
        EXPECT_TRUE(nothing.ok());
        EXPECT_TRUE(ran);

        auto thrown = co_await runtime.blocking([]() -> int { throw std::runtime_error("disk gone"); });
        EXPECT_FALSE(thrown.ok());
        EXPECT_EQ(thrown.error().text, "blocking job failed: disk gone");
        done.set_value();
    });
    result.get();
}

// One blocking thread, held by job A: B's job is still queued (or not yet
// submitted) when shutdown begins, so B resumes with JoinError while A runs
// on to its end and its task gets the value. C asks for a job while the
// shutdown waits for A, and is failed at once rather than queued.
TEST(Runtime, ShutdownFailsQueuedJobsAndFinishesRunningOnes) {
    Runtime runtime(2, 1);
    std::promise<void> a_started, release_a;
    std::promise<kavel::Result<int, JoinError>> a_outcome, b_outcome, c_outcome;
    auto release = release_a.get_future().share();

    runtime.spawn([&]() -> Task<void> {
        a_outcome.set_value(co_await runtime.blocking([&] {
            a_started.set_value();
            release.wait();
            return 1;
        }));
    });
    a_started.get_future().wait();
    runtime.spawn([&]() -> Task<void> { b_outcome.set_value(co_await runtime.blocking([] { return 2; })); });

    std::thread stopper([&] { runtime.shutdown(); });
    auto b = b_outcome.get_future().get();  // arrives while A still holds the only blocking thread
    runtime.spawn([&]() -> Task<void> { c_outcome.set_value(co_await runtime.blocking([] { return 3; })); });
    auto c = c_outcome.get_future().get();  // likewise
    release_a.set_value();
    stopper.join();

    for (const auto* failed : {&b, &c}) {
        ASSERT_FALSE(failed->ok());
        EXPECT_EQ(failed->error().text, "blocking job cancelled: the run time is shutting down");
    }
    auto a = a_outcome.get_future().get();
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.value(), 1);
}

std::size_t thread_count() {
    auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return static_cast<std::size_t>(std::distance(tasks, std::filesystem::directory_iterator()));
}

// A program that never runs a task or a blocking job pays no thread for them:
// each pool starts with its first use, and a shutdown before that is quick.
TEST(Runtime, PoolsStartOnFirstUse) {
    const std::size_t before = thread_count();
    {
        Runtime unused(4, 8);
        EXPECT_EQ(thread_count(), before);
    }
    Runtime runtime(4, 8);
    std::promise<void> ran;
    runtime.post([&] { ran.set_value(); });
    ran.get_future().wait();
    EXPECT_EQ(thread_count(), before + 4);

    std::promise<int> blocked;
    runtime.spawn([&]() -> Task<void> { blocked.set_value((co_await runtime.blocking([] { return 5; })).value()); });
    EXPECT_EQ(blocked.get_future().get(), 5);
    EXPECT_EQ(thread_count(), before + 4 + 8);
}

constexpr int kTasks = 2000;

TEST(Runtime, ManyTasksEachGetTheirOwnResult) {
    Runtime runtime(4, 3);
    std::atomic<int> left{kTasks};
    std::atomic<long> sum{0};
    std::promise<void> all_done;
    for (int i = 0; i < kTasks; ++i) {
        runtime.spawn([&, i]() -> Task<void> {
            auto doubled = co_await runtime.blocking([i] { return 2L * i; });
            sum += doubled.value();
            if (--left == 0) all_done.set_value();
        });
    }
    all_done.get_future().wait();
    EXPECT_EQ(sum.load(), long(kTasks) * (kTasks - 1));
}

TEST(Runtime, ShutdownWithManyTasksInFlightResumesEachOnce) {
    std::atomic<int> values{0}, join_errors{0};
    Runtime runtime(4, 3);
    for (int i = 0; i < kTasks; ++i) {
        runtime.spawn([&runtime, &values, &join_errors, i]() -> Task<void> {
            auto doubled = co_await runtime.blocking([i] { return 2L * i; });
            ++(doubled.ok() ? values : join_errors);
        });
    }
    runtime.shutdown();
    EXPECT_EQ(values + join_errors, kTasks);
}

TEST(RuntimeDeathTest, ShutdownFromItsOwnTaskIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Runtime runtime(1, 1);
            std::promise<void> never;
            runtime.post([&] { runtime.shutdown(); });
            never.get_future().wait();
        },
        "veneer: the run time was shut down from one of its own threads");
}

TEST(Runtime, TaskSpawnedAfterShutdownIsDestroyedUnrun) {
    Runtime runtime(1, 1);
    runtime.shutdown();
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    bool ran = false;
    runtime.spawn([held = std::move(held), &ran]() -> Task<void> {
        ran = true;
        co_return;
    });
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(ran);
}

TEST(Runtime, EscapingExceptionsAreReportedAndThePoolGoesOn) {
    Runtime runtime(1, 1);
    testing::internal::CaptureStderr();
    runtime.spawn([]() -> Task<void> {
        throw std::runtime_error("task broke");
        co_return;
    });
    runtime.post([] { throw std::logic_error("function broke"); });
    bool went_on = false;
    runtime.post([&] { went_on = true; });
    runtime.shutdown();
    std::string text = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(went_on);
    // The two reports may come in either order; one line each.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    EXPECT_NE(text.find("veneer: a task ended with an exception: task broke\n"), std::string::npos) << text;
    EXPECT_NE(text.find("veneer: a posted function ended with an exception: function broke\n"), std::string::npos)
        << text;
}

}  // namespace
}  // namespace veneer
