#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/storage/secret/SecretCredentialStore.h"

namespace keyring_test {

// A test that needs the real keyring (scripts/run-tests starts a throwaway one). Each test keeps its
// secret in an item of its own, so tests running side by side never see each other's secrets.
class KeyringTest : public ::testing::Test {
 protected:
  static std::string uniqueAccount() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("test-") + test->test_suite_name() + "." + test->name() + "-" + std::to_string(getpid());
  }

  void SetUp() override {
    std::string reason;
    if (!platform::SecretCredentialStore::keyringAnswers(reason))
      GTEST_SKIP() << "no keyring answers (" << reason << "); run the suite through scripts/run-tests";
    // A service can answer and still refuse to keep anything (a locked keyring without a prompt).
    if (!keyring.store("probe") || !keyring.clear())
      GTEST_SKIP() << "the keyring answers but does not keep secrets; run the suite through scripts/run-tests";
    usable = true;
  }

  void TearDown() override {
    if (usable) keyring.clear();
  }

  std::string account = uniqueAccount();
  platform::SecretCredentialStore keyring{account};
  bool usable = false;
};

}  // namespace keyring_test
