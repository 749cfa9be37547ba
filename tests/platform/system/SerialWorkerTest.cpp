/*
 * Holds the worker inside a first job, queues twenty more and a closing one behind it, then checks
 * the order and that no two recorded jobs overlapped; promises do the timing, so nothing sleeps.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

#include "platform/system/SerialWorker.h"

namespace {

// Jobs run one at a time, in the order given, even when they are posted while another one runs.
TEST(SerialWorker, RunsJobsOneAtATimeInTheOrderGiven) {
  std::vector<int> ran;
  std::mutex ranLock;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::promise<void> firstStarted;
  std::promise<void> releaseFirst;
  std::promise<void> allDone;
  platform::SerialWorker worker;
  auto record = [&](int job) {
    // fetch_add returns the earlier value, so anything but 0 means another job is between its add
    // and its subtract.
    if (running.fetch_add(1) != 0) overlapped = true;
    {
      std::lock_guard hold(ranLock);
      ran.push_back(job);
    }
    running.fetch_sub(1);
  };
  worker.post([&, gate = releaseFirst.get_future().share()] {
    firstStarted.set_value();
    gate.wait();
    record(0);
  });
  // From here job 0 is known to be running, so the next posts really arrive during a job.
  firstStarted.get_future().wait();
  for (int job = 1; job <= 20; ++job) worker.post([&, job] { record(job); });
  worker.post([&] { allDone.set_value(); });
  releaseFirst.set_value();
  allDone.get_future().wait();
  std::vector<int> expected(21);
  for (int job = 0; job <= 20; ++job) expected[static_cast<std::size_t>(job)] = job;
  EXPECT_EQ(ran, expected);
  EXPECT_FALSE(overlapped);
}

}  // namespace
