/*
 * Checks that fetches from many threads are gathered into shared calls and that a thread gets back
 * its own answer or none. FetchBatcher is handed a lambda that passes the batch to a FakeIndex,
 * which blocks inside the call until released. The concurrent tests keep one order: fill the
 * CALLS_AT_ONCE call slots, start further fetches, wait until those are queued, then release. An
 * earlier release could let fetches through singly and show nothing about batching.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "FetchBatcher.h"

namespace ranking {
namespace {

// A call that answers each fetch with a board naming that fetch's own viewer and top count, so a
// fetch handed another's answer shows. The first calls can be held until the test lets them go,
// so fetches pile up behind them; a viewer named "broken..." makes its whole call fail.
class FakeIndex {
 public:
  // Several threads may be in here at once, so the counters are touched under the lock. The entry
  // is counted before the wait, which lets a test see that a call is in progress while it is still
  // held.
  void operator()(const std::vector<FetchBatcher::Fetch*>& batch) {
    {
      std::unique_lock lock(guard);
      sizes.push_back(batch.size());
      ++entered;
      changed.notify_all();
      changed.wait(lock, [this] { return !holding; });
    }
    // The whole batch is looked through before any answer is written, so a failing call leaves all
    // its fetches without one, wherever the broken viewer stands in the batch.
    for (const FetchBatcher::Fetch* fetch : batch) {
      if (fetch->viewerEmail.starts_with("broken")) throw std::runtime_error("the index went away");
    }
    for (FetchBatcher::Fetch* fetch : batch) {
      Board board;
      board.own = BoardRow{fetch->viewerEmail, fetch->topCount, 0, 0};
      fetch->answer = board;
    }
  }

  void waitForCalls(std::size_t count) {
    std::unique_lock lock(guard);
    changed.wait(lock, [&] { return entered >= count; });
  }
  void release() {
    std::lock_guard lock(guard);
    holding = false;
    changed.notify_all();
  }
  std::vector<std::size_t> callSizes() {
    std::lock_guard lock(guard);
    return sizes;
  }

 private:
  std::mutex guard;
  std::condition_variable changed;
  bool holding = true;
  std::size_t entered = 0;
  std::vector<std::size_t> sizes;
};

// Returns once at least count fetches wait in the queue. There is no time limit, so count must be
// a number that the started fetches do reach.
void waitUntilQueued(const FetchBatcher& batcher, std::size_t count) {
  while (batcher.waiting() < count) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(FetchBatcherTest, ALoneFetchIsAnsweredByACallOfItsOwn) {
  FakeIndex index;
  // Released beforehand, because fetch() blocks this very thread and nobody else could let the
  // call go.
  index.release();
  FetchBatcher batcher([&](const std::vector<FetchBatcher::Fetch*>& batch) { index(batch); });
  const auto answer = batcher.fetch(10, "anna@example.com");
  ASSERT_TRUE(answer && answer->own);
  EXPECT_EQ(answer->own->nick, "anna@example.com");
  EXPECT_EQ(index.callSizes(), (std::vector<std::size_t>{1}));
}

TEST(FetchBatcherTest, FetchesQueuedBehindBusyCallsShareCallsAndEachGetsItsOwnAnswer) {
  struct Case {
    const char* name;
    std::size_t queuedFetches;
  };
  // The second case queues more than three full calls can carry: were MOST_PER_CALL 10, it would
  // be 37 fetches, needing at least four calls.
  for (const Case& c : {Case{"fewer than a call carries", 5}, Case{"more than one call carries", 3 * FetchBatcher::MOST_PER_CALL + 7}}) {
    FakeIndex index;
    FetchBatcher batcher([&](const std::vector<FetchBatcher::Fetch*>& batch) { index(batch); });
    const std::size_t total = FetchBatcher::CALLS_AT_ONCE + c.queuedFetches;
    // Sized up front and never resized, so each thread can write its own element without a lock.
    std::vector<std::optional<Board>> answers(total);
    {
      std::vector<std::jthread> fetching;
      const auto start = [&](std::size_t i) {
        fetching.emplace_back([&, i] { answers[i] = batcher.fetch(i % 7, "v" + std::to_string(i) + "@example.com"); });
      };
      for (std::size_t i = 0; i < FetchBatcher::CALLS_AT_ONCE; ++i) start(i);
      // As many calls entered as fetches started means each call carries one and no slot is left;
      // what starts next has to queue.
      index.waitForCalls(FetchBatcher::CALLS_AT_ONCE);
      for (std::size_t i = FetchBatcher::CALLS_AT_ONCE; i < total; ++i) start(i);
      waitUntilQueued(batcher, c.queuedFetches);
      // The closing brace below joins the threads, which would wait forever if the calls were
      // still held.
      index.release();
    }
    for (std::size_t i = 0; i < total; ++i) {
      ASSERT_TRUE(answers[i] && answers[i]->own) << c.name << ", fetch " << i;
      EXPECT_EQ(answers[i]->own->nick, "v" + std::to_string(i) + "@example.com") << c.name;
      EXPECT_EQ(answers[i]->own->position, i % 7) << c.name;
    }
    const std::vector<std::size_t> sizes = index.callSizes();
    std::size_t carried = 0, largest = 0;
    for (const std::size_t size : sizes) {
      EXPECT_LE(size, FetchBatcher::MOST_PER_CALL) << c.name;
      carried += size;
      largest = std::max(largest, size);
    }
    EXPECT_EQ(carried, total) << c.name << ": every fetch in exactly one call";
    EXPECT_GT(largest, 1u) << c.name << ": the queued fetches were gathered";
    EXPECT_LT(sizes.size(), total) << c.name;
  }
}

TEST(FetchBatcherTest, AFailedCallLeavesEachOfItsFetchesUnansweredAndTheOthersAreServed) {
  FakeIndex index;
  FetchBatcher batcher([&](const std::vector<FetchBatcher::Fetch*>& batch) { index(batch); });
  static constexpr std::size_t QUEUED = 20;
  const std::size_t total = FetchBatcher::CALLS_AT_ONCE + QUEUED;
  std::vector<std::optional<Board>> answers(total);
  // The first call carries a broken viewer alone; the others are healthy.
  const auto viewer = [](std::size_t i) { return (i == 0 ? "broken" : "v") + std::to_string(i) + "@example.com"; };
  {
    std::vector<std::jthread> fetching;
    // Started alone and awaited before the rest, so that no healthy fetch shares the call that
    // fails.
    fetching.emplace_back([&] { answers[0] = batcher.fetch(10, viewer(0)); });
    index.waitForCalls(1);
    for (std::size_t i = 1; i < FetchBatcher::CALLS_AT_ONCE; ++i) {
      fetching.emplace_back([&, i] { answers[i] = batcher.fetch(10, viewer(i)); });
    }
    index.waitForCalls(FetchBatcher::CALLS_AT_ONCE);
    for (std::size_t i = FetchBatcher::CALLS_AT_ONCE; i < total; ++i) {
      fetching.emplace_back([&, i] { answers[i] = batcher.fetch(10, viewer(i)); });
    }
    waitUntilQueued(batcher, QUEUED);
    index.release();
  }
  EXPECT_FALSE(answers[0]) << "a failed call answers nobody";
  for (std::size_t i = 1; i < total; ++i) {
    ASSERT_TRUE(answers[i] && answers[i]->own) << "fetch " << i;
    EXPECT_EQ(answers[i]->own->nick, viewer(i));
  }
  // After a failure the batcher goes on: a later fetch is served.
  const auto later = batcher.fetch(3, "later@example.com");
  ASSERT_TRUE(later && later->own);
  EXPECT_EQ(later->own->nick, "later@example.com");
}

TEST(FetchBatcherTest, ABrokenCallAmongQueuedFetchesFailsItsWholeBatchAndNoFetchIsLeftWaiting) {
  FakeIndex index;
  FetchBatcher batcher([&](const std::vector<FetchBatcher::Fetch*>& batch) { index(batch); });
  static constexpr std::size_t QUEUED = FetchBatcher::MOST_PER_CALL * 2;
  const std::size_t total = FetchBatcher::CALLS_AT_ONCE + QUEUED;
  std::vector<std::optional<Board>> answers(total);
  // Broken are the numbers that leave 4 when divided by 9: 4, 13, 22 and so on. Only queued
  // fetches take their name from here, so the first calls stay healthy even when 4 is among them.
  const auto viewer = [](std::size_t i) { return (i % 9 == 4 ? "broken" : "v") + std::to_string(i) + "@example.com"; };
  {
    std::vector<std::jthread> fetching;
    for (std::size_t i = 0; i < FetchBatcher::CALLS_AT_ONCE; ++i) {
      fetching.emplace_back([&, i] { answers[i] = batcher.fetch(10, "v" + std::to_string(i) + "@example.com"); });
    }
    index.waitForCalls(FetchBatcher::CALLS_AT_ONCE);
    for (std::size_t i = FetchBatcher::CALLS_AT_ONCE; i < total; ++i) {
      fetching.emplace_back([&, i] { answers[i] = batcher.fetch(10, viewer(i)); });
    }
    waitUntilQueued(batcher, QUEUED);
    // The join after this shows that no fetch is left waiting: one never woken would hang the test
    // here.
    index.release();
  }
  // Which fetches shared a call with a broken one depends on the order they queued in; what holds
  // for all: every fetch came back, none with another's answer, and no broken viewer was answered.
  for (std::size_t i = 0; i < total; ++i) {
    // A healthy viewer may go without an answer too, since a broken one can have shared its call.
    if (!answers[i]) continue;
    ASSERT_TRUE(answers[i]->own);
    EXPECT_EQ(answers[i]->own->nick, i < FetchBatcher::CALLS_AT_ONCE ? "v" + std::to_string(i) + "@example.com" : viewer(i));
    EXPECT_FALSE(answers[i]->own->nick.starts_with("broken"));
  }
  for (std::size_t i = 0; i < FetchBatcher::CALLS_AT_ONCE; ++i) EXPECT_TRUE(answers[i]) << "fetch " << i;
}

}  // namespace
}  // namespace ranking
