// The page's credential worker and store: no thread, yet callers see what the desktop gives them
// (answers on the frame, in order), and the password lives for the session only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/storage/CredentialStoreFactory.h"
#include "platform/storage/CredentialWorker.h"

namespace {

using platform::CredentialWorker;

TEST(PageCredentialWorker, AnswersWaitForTheFrameAndComeInTheOrderAsked) {
  int opened = 0;
  CredentialWorker worker([&opened] {
    ++opened;
    return platform::openCredentialStore("/page/quib_tavlin_v1.0.7.sqlite3", true);
  });
  EXPECT_EQ(opened, 0) << "nothing is opened before the first call";
  std::vector<std::string> heard;
  worker.load([&](std::optional<std::string> secret, bool keeps) {
    heard.push_back("load:" + secret.value_or("none") + (keeps ? ":kept" : ":session"));
  });
  worker.store("zqx-Secret", [&](bool kept) { heard.push_back(std::string("store:") + (kept ? "ok" : "refused")); });
  worker.load([&](std::optional<std::string> secret, bool) {
    heard.push_back("load:" + secret.value_or("none"));
    // An answer that asks again hears back at a later delivery, behind what was asked before it.
    worker.clear([&](bool cleared) { heard.push_back(std::string("clear:") + (cleared ? "ok" : "refused")); });
  });
  worker.afterPending([&] { heard.push_back("after"); });
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(heard.empty()) << "no answer runs inside the call that asked for it";
  EXPECT_TRUE(worker.busy());

  worker.deliverAnswers();
  EXPECT_EQ(heard, (std::vector<std::string>{"load:none:session", "store:ok", "load:zqx-Secret", "after", "clear:ok"}));
  EXPECT_FALSE(worker.busy());

  worker.load([&](std::optional<std::string> secret, bool) { heard.push_back("load:" + secret.value_or("none")); });
  worker.settle();
  EXPECT_EQ(heard.back(), "load:none") << "cleared";
  EXPECT_EQ(opened, 1) << "opened once";
}

TEST(PageCredentialWorker, ThePasswordIsKeptForTheSessionOnlyWhateverTheFolder) {
  for (bool defaultFolder : {true, false}) {
    SCOPED_TRACE(defaultFolder ? "default folder" : "another folder");
    auto session = platform::openCredentialStore("/page/quib_tavlin_v1.0.7.sqlite3", defaultFolder);
    ASSERT_TRUE(session);
    EXPECT_FALSE(session->keepsAcrossLaunches()) << "the game must keep asking for it at the next launch";
    EXPECT_TRUE(session->store("zqx-Secret"));
    EXPECT_EQ(session->load(), "zqx-Secret");
    // The next launch opens its store afresh: nothing was written anywhere it could read back.
    auto nextLaunch = platform::openCredentialStore("/page/quib_tavlin_v1.0.7.sqlite3", defaultFolder);
    EXPECT_EQ(nextLaunch->load(), std::nullopt);
    EXPECT_TRUE(session->clear());
    EXPECT_EQ(session->load(), std::nullopt);
  }
}

}  // namespace
