#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/storage/CredentialWorker.h"

namespace {

// Held calls wait here until the test opens it; shared, since a call left behind may outlive the worker.
struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  bool open = false;
  void letGo() {
    {
      std::lock_guard hold(lock);
      open = true;
    }
    changed.notify_all();
  }
  void pass() {
    std::unique_lock hold(lock);
    changed.wait(hold, [this] { return open; });
  }
};

// A store whose calls wait at the gate, as a keyring behind an unlock prompt does.
class GatedStore final : public platform::CredentialStore {
 public:
  explicit GatedStore(std::shared_ptr<Gate> shared) : gate(std::move(shared)) {}
  std::optional<std::string> load() override {
    gate->pass();
    return secret;
  }
  bool store(const std::string& value) override {
    gate->pass();
    secret = value;
    return true;
  }
  bool clear() override {
    gate->pass();
    secret.reset();
    return true;
  }

  std::optional<std::string> secret = std::string("kept");

 private:
  std::shared_ptr<Gate> gate;
};

}  // namespace

TEST(CredentialWorker, AnswersArriveOnTheCallersThreadInOrderAndNeverBeforeTheStoreAnswered) {
  auto gate = std::make_shared<Gate>();
  GatedStore gated(gate);
  std::vector<std::string> order;
  {
    platform::CredentialWorker worker(gated);
    worker.load([&](std::optional<std::string> secret, bool) { order.push_back("load:" + secret.value_or("none")); });
    worker.afterPending([&] { order.push_back("after the load"); });
    worker.store("typed", [&](bool kept) { order.push_back(kept ? "stored" : "refused"); });

    // The store holds every call: the caller's thread is never kept waiting, and nothing is answered.
    worker.deliverAnswers();
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(worker.busy());

    gate->letGo();
    worker.settle();
    EXPECT_FALSE(worker.busy());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"load:kept", "after the load", "stored"}));
  EXPECT_EQ(gated.secret, "typed");
}

TEST(CredentialWorker, AWorkerWhoseStoreNeverAnswersCanStillGo) {
  auto gate = std::make_shared<Gate>();
  auto answered = std::make_shared<bool>(false);
  {
    platform::CredentialWorker worker([gate] { return std::unique_ptr<platform::CredentialStore>(std::make_unique<GatedStore>(gate)); });
    worker.load([answered](std::optional<std::string>, bool) { *answered = true; });
    worker.deliverAnswers();
  }  // the end of the game does not wait for the held call
  EXPECT_FALSE(*answered);
  gate->letGo();  // the call left behind finishes on its own, with the store its thread owns
}
