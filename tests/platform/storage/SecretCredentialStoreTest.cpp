/*
 * Checks that a secret written through one keyring store can be read through another made for the
 * same account, that accounts do not share secrets, and which store the factory returns with and
 * without a keyring. The first three tests use the shared fixture, which skips them when no
 * keyring answers and clears the account's item afterwards. The last one needs no keyring and does
 * its work in a child process.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/storage/CredentialStoreFactory.h"
#include "platform/storage/KeyringTestSupport.h"

namespace {

using keyring_test::KeyringTest;
using SecretCredentialStoreTest = KeyringTest;

TEST_F(SecretCredentialStoreTest, SecretOutlivesTheStoreObjectUntilCleared) {
  const std::string secret = "pässwörd with spaces & symbols =%;";
  ASSERT_TRUE(keyring.store(secret));
  // Reading through a second object shows that the secret is found by account and not merely
  // remembered by the object that stored it.
  EXPECT_EQ(platform::SecretCredentialStore(account).load(), secret);

  ASSERT_TRUE(keyring.store("second"));
  EXPECT_EQ(platform::SecretCredentialStore(account).load(), "second") << "a store replaces the item";

  EXPECT_TRUE(keyring.clear());
  EXPECT_EQ(platform::SecretCredentialStore(account).load(), std::nullopt);
  EXPECT_TRUE(keyring.clear()) << "clearing nothing is not a failure";
  EXPECT_TRUE(keyring.keepsAcrossLaunches());
}

TEST_F(SecretCredentialStoreTest, AccountsKeepSeparateItems) {
  platform::SecretCredentialStore other(account + "-other");
  ASSERT_TRUE(keyring.store("mine"));
  EXPECT_EQ(other.load(), std::nullopt);
  ASSERT_TRUE(other.store("theirs"));
  EXPECT_EQ(keyring.load(), "mine");
  // The fixture clears only its own account, so this second item has to be removed here.
  other.clear();
}

TEST_F(SecretCredentialStoreTest, FactoryPicksTheKeyringWhenOneAnswers) {
  std::unique_ptr<platform::CredentialStore> chosen = platform::makeCredentialStore(account);
  EXPECT_TRUE(chosen->keepsAcrossLaunches());
  ASSERT_TRUE(chosen->store("via the factory"));
  EXPECT_EQ(platform::makeCredentialStore(account)->load(), "via the factory");
}

// Runs in a fresh process (the session bus connection is made once per process) that sees no bus.
TEST(CredentialStoreFactoryTest, FallsBackToMemoryWithOneLineWhenNoKeyringAnswers) {
  // In this style the child starts the test program again instead of going on from a fork, so it
  // inherits no bus connection from an earlier test.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quib-test-bus", 1);
        std::unique_ptr<platform::CredentialStore> chosen = platform::makeCredentialStore("test-fallback");
        const bool memoryOnly = dynamic_cast<platform::MemoryCredentialStore*>(chosen.get()) != nullptr;
        const bool keeps = chosen->store("kept for now") && chosen->load() == "kept for now";
        std::exit(memoryOnly && keeps ? 0 : 1);
      },
      testing::ExitedWithCode(0),
      "^Your leaderboard password will be forgotten when the game closes, so you will type it again next time: "
      "no keyring \\(the desktop's safe for passwords\\) is open\\. To have it remembered, start the game from "
      "a desktop session that unlocks a keyring at login, such as GNOME or KDE\\. \\(Detail: [^\n]+\\)\n$");
}

}  // namespace
