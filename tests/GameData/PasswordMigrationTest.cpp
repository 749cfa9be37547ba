/*
 * Checks where the account password is kept as GameData moves it from the plain user_pass key of
 * an older store into a credential store. Tests seed the old key or set a password, save, call
 * settleCredentials(), and then inspect both places; a second instance on the same directory plays
 * the next launch. The plain copy goes away once a store that lasts across launches has taken the
 * password, or when the player types a new one. Until then it has to stay, since it is the only
 * copy that outlives the process.
 */
#include <gtest/gtest.h>

#include "GameData/StoreTestSupport.h"
#include "platform/storage/KeyringTestSupport.h"

namespace {

// Holds = and &, the separators of form encoding, while the new password holds quotes and a
// semicolon, which mean something in SQL; both must survive unchanged.
constexpr const char* OLD_PASSWORD = "c0rrect-h0rse=battery&staple";
constexpr const char* NEW_PASSWORD = "n3w secret; 'quoted'";

// Refuses every write, as a keyring does when it is locked and no prompt can be shown.
class RefusingCredentialStore final : public platform::CredentialStore {
 public:
  // Having nothing to offer makes GameData fall back on the plain copy in the table.
  std::optional<std::string> load() override { return std::nullopt; }
  bool store(const std::string&) override { return false; }
  bool clear() override { return false; }
  // Claims to be lasting, so in these tests it is the refused write, not a short-lived store, that
  // keeps the plain copy in place.
  bool keepsAcrossLaunches() const override { return true; }
};

// Reads the table directly through a store of its own; nullopt means that the plain copy is gone.
std::optional<platform::KeyValueStore::Value> plainPassword(const std::filesystem::path& dataDir) {
  return platform::SqliteKeyValueStore(dataDir, GameData::APP_STORE_NAME).get("user_pass");
}

// Writes user_pass directly, because saveNativeData() does not write that key. A failed ASSERT
// leaves only this helper, not the test that called it.
void seedOldVersionStore(const std::filesystem::path& dataDir) {
  platform::SqliteKeyValueStore store(dataDir, GameData::APP_STORE_NAME);
  ASSERT_TRUE(store.write({{"user_id", store_test::Value(std::string("old@example.org"))},
                           {"user_pass", store_test::Value(std::string(OLD_PASSWORD))}}));
}

void expectNowhereInTheTable(const std::filesystem::path& dataDir, const std::string& secret) {
  for (const auto& [key, value] : store_test::snapshot(dataDir)) {
    EXPECT_NE(key, "user_pass");
    // Searches inside each value, so a password embedded in longer text is found too.
    EXPECT_EQ(value.find(secret), std::string::npos) << key;
  }
}

class PasswordMigrationTest : public keyring_test::KeyringTest {
 protected:
  testing_support::TempDir dir;
};

TEST_F(PasswordMigrationTest, PlainPasswordOfAnOlderVersionMovesIntoTheKeyring) {
  seedOldVersionStore(dir.path());
  // The capture spans both launches and ends after the second has settled, so a password printed
  // by either would be found.
  testing::internal::CaptureStderr();
  {
    GameData first(dir.path(), keyring);
    EXPECT_EQ(first.userPass, OLD_PASSWORD);
    EXPECT_EQ(first.userId, "old@example.org");
    EXPECT_TRUE(first.saveNativeData());
    first.settleCredentials();
    EXPECT_TRUE(first.passwordKept());
  }
  EXPECT_EQ(plainPassword(dir.path()), std::nullopt);
  EXPECT_EQ(keyring.load(), OLD_PASSWORD);
  // A second store object for the same account shows that the password is in the keyring itself
  // and not just remembered by the first object.
  platform::SecretCredentialStore sameItem(account);
  GameData second(dir.path(), sameItem);
  second.settleCredentials();
  const std::string debugOutput = testing::internal::GetCapturedStderr();

  EXPECT_EQ(second.userPass, OLD_PASSWORD);
  expectNowhereInTheTable(dir.path(), OLD_PASSWORD);
  EXPECT_EQ(debugOutput.find(OLD_PASSWORD), std::string::npos);
}

TEST_F(PasswordMigrationTest, RefusedKeyringWriteKeepsThePlainPasswordUntilALaterLaunch) {
  seedOldVersionStore(dir.path());
  {
    RefusingCredentialStore refusing;
    testing::internal::CaptureStderr();
    GameData first(dir.path(), refusing);
    EXPECT_EQ(first.userPass, OLD_PASSWORD) << "the password still serves this launch";
    first.saveNativeData();
    first.settleCredentials();
    EXPECT_FALSE(first.passwordKept());
    const std::string debugOutput = testing::internal::GetCapturedStderr();
    EXPECT_EQ(debugOutput.find(OLD_PASSWORD), std::string::npos);
  }
  EXPECT_EQ(plainPassword(dir.path()), store_test::Value(std::string(OLD_PASSWORD)));

  // The same directory with a working keyring: the move that was refused before is now completed
  // from the plain copy that stayed.
  GameData second(dir.path(), keyring);
  second.settleCredentials();
  EXPECT_EQ(second.userPass, OLD_PASSWORD);
  EXPECT_EQ(keyring.load(), OLD_PASSWORD);
  EXPECT_EQ(plainPassword(dir.path()), std::nullopt);
}

TEST_F(PasswordMigrationTest, SavedPasswordLivesOnlyInTheKeyring) {
  {
    GameData first(dir.path(), keyring);
    first.settleCredentials();
    first.userPass = NEW_PASSWORD;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(first.saveNativeData());
    first.settleCredentials();
    EXPECT_TRUE(first.passwordKept());
    EXPECT_EQ(testing::internal::GetCapturedStderr().find(NEW_PASSWORD), std::string::npos);
  }
  EXPECT_EQ(keyring.load(), NEW_PASSWORD);
  expectNowhereInTheTable(dir.path(), NEW_PASSWORD);

  GameData second(dir.path(), keyring);
  second.settleCredentials();
  EXPECT_EQ(second.userPass, NEW_PASSWORD);
  // Saving an empty password has to remove the keyring item rather than store an empty one.
  second.userPass.clear();
  EXPECT_TRUE(second.saveNativeData());
  second.settleCredentials();
  EXPECT_EQ(keyring.load(), std::nullopt) << "an emptied password leaves no item behind";
}

// Without a keyring the password only lives in memory, so the plain copy must survive for the next
// launch; the same holds when the keyring refuses the write.
TEST(PasswordWithoutKeyringTest, PlainPasswordStaysWhenNothingKeepsItAcrossLaunches) {
  platform::MemoryCredentialStore memoryOnly;
  RefusingCredentialStore refusing;
  // The first store accepts the password but forgets it at exit; the second would last but takes
  // nothing. Neither is reason enough to drop the plain copy.
  const std::vector<std::pair<const char*, platform::CredentialStore*>> stores = {{"memory only", &memoryOnly},
                                                                                   {"refusing keyring", &refusing}};
  for (const auto& [name, credentials] : stores) {
    SCOPED_TRACE(name);
    testing_support::TempDir dir;
    seedOldVersionStore(dir.path());
    {
      GameData launch(dir.path(), *credentials);
      EXPECT_EQ(launch.userPass, OLD_PASSWORD);
      launch.saveNativeData();
      launch.settleCredentials();
    }
    EXPECT_EQ(plainPassword(dir.path()), store_test::Value(std::string(OLD_PASSWORD)));
    // A new, empty memory store stands for the restarted process, so the password can only come
    // from the table.
    platform::MemoryCredentialStore nextLaunch;
    EXPECT_EQ(GameData(dir.path(), nextLaunch).userPass, OLD_PASSWORD);
  }
}

}  // namespace

namespace {

// Without a keyring, a password typed in the sign-in is the one this session sends, and the next
// launch asks again: an older version's plain copy never comes back in its place.
TEST(PasswordWithoutKeyringTest, APasswordTypedInTheSignInDropsThePlainCopyAndLastsTheSession) {
  testing_support::TempDir dir;
  seedOldVersionStore(dir.path());
  {
    platform::MemoryCredentialStore memoryOnly;
    GameData launch(dir.path(), memoryOnly);
    launch.settleCredentials();
    ASSERT_EQ(launch.userPass, OLD_PASSWORD);
    launch.passwordEntered(NEW_PASSWORD);
    // Checked before any save, so passwordEntered() itself must have removed the key.
    EXPECT_EQ(plainPassword(dir.path()), std::nullopt) << "the typed password drops the plain copy at once";
    EXPECT_TRUE(launch.saveNativeData());
    launch.settleCredentials();
    EXPECT_EQ(launch.userPass, NEW_PASSWORD);
    EXPECT_EQ(memoryOnly.load(), NEW_PASSWORD) << "kept for this session";
    expectNowhereInTheTable(dir.path(), NEW_PASSWORD);
  }
  platform::MemoryCredentialStore nextLaunch;
  GameData next(dir.path(), nextLaunch);
  next.settleCredentials();
  // The account still counts as known with an empty password, because the user id is kept in the
  // table.
  EXPECT_TRUE(next.accountKnown());
  EXPECT_EQ(next.userPass, "") << "asked for again, not the old one";
  EXPECT_EQ(next.userId, "old@example.org");
}

}  // namespace
