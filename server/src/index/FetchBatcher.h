#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "RankingStore.h"

namespace ranking {

// Lets fetches that arrive together share one call to the index: the first fetch to find a call
// slot free answers itself and up to MOST_PER_CALL - 1 fetches already waiting with one call, and
// on its way out hands the slot to the next waiting fetch. A lone fetch never waits for company;
// only fetches that queue behind calls under way are gathered, so a call costs nothing extra
// when the index is idle and carries many fetches when it is busy.
class FetchBatcher {
 public:
  static constexpr std::size_t MOST_PER_CALL = 32;
  // One call at a time per instance: the fetches that arrive meanwhile all ride the next one. With
  // two, the calls were smaller and Redis's per-call cost came back when several instances share it
  // (three one-core instances gave 2.4 x one, against 3.1 x with one call at a time).
  static constexpr unsigned CALLS_AT_ONCE = 1;

  struct Fetch {
    std::size_t topCount = 0;
    std::string viewerEmail;
    // Set by the call when it answered this fetch; left empty when the call failed.
    std::optional<Board> answer;
  };
  // Answers every fetch of the batch from one view, or none of them. A call that throws
  // counts as failed: none of its fetches is answered.
  using Call = std::function<void(const std::vector<Fetch*>& batch)>;

  explicit FetchBatcher(Call answerTogether) : call(std::move(answerTogether)) {}
  FetchBatcher(const FetchBatcher&) = delete;
  FetchBatcher& operator=(const FetchBatcher&) = delete;

  // The fetch's board, or nothing when the call that carried it failed.
  std::optional<Board> fetch(std::size_t topCount, const std::string& viewerEmail);

  // Fetches queued behind calls under way, for tests that hold a call.
  std::size_t waiting() const;

 private:
  // A waiting fetch. Each has a lock of its own, so handing out a call's answers wakes each of
  // its fetches once and never makes them queue for the batcher's lock on their way out.
  struct Waiter {
    Fetch fetch;
    std::mutex guard;
    std::condition_variable turn;
    bool answered = false;
    bool leads = false;  // handed a call slot
    void wake(bool handedSlot);
  };
  void lead(Waiter& self);

  Call call;
  mutable std::mutex guard;
  std::deque<Waiter*> queued;
  unsigned callsUnderWay = 0;
};

}  // namespace ranking
