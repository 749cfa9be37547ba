/*
 * Keeps a password in the desktop keyring through libsecret's blocking calls. Reading, storing and
 * removing share one schema and pick the item by its account attribute, so they reach the same
 * item for the same account. load tries this store's own account first, then the legacy one, and
 * moves what it finds there. The libsecret calls report through a GError, which an ErrorHolder
 * takes over at once so that every return path frees it.
 */
#include "platform/storage/secret/SecretCredentialStore.h"

#include <libsecret/secret.h>

#include <memory>

#include "platform/system/Log.h"

namespace platform {

namespace {

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorHolder = std::unique_ptr<GError, ErrorFree>;

// Static, so the schema stays valid for as long as libsecret may refer to it. The entry with a
// null name ends the attribute list.
const SecretSchema& passwordSchema() {
  static const SecretSchema schema = {
      SecretCredentialStore::SCHEMA_NAME.data(),
      SECRET_SCHEMA_NONE,
      {
          {SecretCredentialStore::ACCOUNT_ATTRIBUTE.data(), SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return schema;
}

// Only borrows the error, which stays with the caller's holder; null is allowed and gives a
// fallback text.
void reportFailure(std::string_view what, GError* error) {
  debugLine("Keyring: " + std::string(what) + " failed: " + (error ? error->message : "no reason given"));
}

}  // namespace

SecretCredentialStore::SecretCredentialStore(std::string accountName, std::string legacyAccount)
    : account(std::move(accountName)), legacy(std::move(legacyAccount)) {}

std::string SecretCredentialStore::accountForStore(const std::filesystem::path& storeFile) {
  // Different spellings of one path should give one account: "/data/a/../quib.db" becomes
  // "store:/data/quib.db" when no links are involved. weakly_canonical also accepts a file that
  // does not exist yet; if it fails, the absolute path is used, and failing that the path as
  // given.
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::weakly_canonical(storeFile, error);
  if (error) absolute = std::filesystem::absolute(storeFile, error);
  return "store:" + (error ? storeFile : absolute).lexically_normal().string();
}

bool SecretCredentialStore::keyringAnswers(std::string& reason) {
  GError* rawError = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &rawError);
  ErrorHolder error(rawError);
  if (!service) {
    // The message is copied into the string here, before the holder frees the error on return.
    reason = error ? error->message : "no Secret Service";
    return false;
  }
  // GLib expects an error pointer to be null on entry, and the holder already owns the earlier
  // value.
  rawError = nullptr;
  SecretCollection* collection =
      secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &rawError);
  error.reset(rawError);
  g_object_unref(service);
  if (!collection) {
    reason = error ? error->message : "the keyring has no default collection";
    return false;
  }
  g_object_unref(collection);
  return true;
}

std::optional<std::string> SecretCredentialStore::load() {
  std::optional<std::string> own = lookup(account);
  // With the same name for both accounts the move below would store the item and then remove it
  // again, so that case stops here.
  if (own || legacy.empty() || legacy == account) return own;
  std::optional<std::string> old = lookup(legacy);
  if (!old) return old;
  // The shared item of an older version becomes this profile's; it is removed only once moved.
  if (store(*old)) clearItem(legacy);
  // Returned even when the move failed: the password still works now, and the legacy item stays
  // for the next load to try.
  return old;
}

std::optional<std::string> SecretCredentialStore::lookup(const std::string& itemAccount) {
  GError* rawError = nullptr;
  gchar* secret = secret_password_lookup_sync(&passwordSchema(), nullptr, &rawError, ACCOUNT_ATTRIBUTE.data(),
                                              itemAccount.c_str(), nullptr /* end of the attributes */);
  ErrorHolder error(rawError);
  if (error) {
    reportFailure("reading the password", error.get());
    return std::nullopt;
  }
  // Null without an error means no such item, so nothing is reported.
  if (!secret) return std::nullopt;
  std::string value(secret);
  secret_password_free(secret);  // wipes the keyring's copy before freeing it
  return value;
}

bool SecretCredentialStore::store(const std::string& secret) {
  GError* rawError = nullptr;
  // Storing again under the same account replaces the earlier item, so a changed password needs no
  // clear first.
  const gboolean stored =
      secret_password_store_sync(&passwordSchema(), SECRET_COLLECTION_DEFAULT, LABEL.data(), secret.c_str(), nullptr,
                                 &rawError, ACCOUNT_ATTRIBUTE.data(), account.c_str(),
                                 nullptr /* end of the attributes */);
  ErrorHolder error(rawError);
  if (!stored || error) {
    reportFailure("storing the password", error.get());
    return false;
  }
  return true;
}

bool SecretCredentialStore::clear() { return clearItem(account); }

bool SecretCredentialStore::clearItem(const std::string& itemAccount) {
  GError* rawError = nullptr;
  // False without an error only means there was nothing to remove.
  secret_password_clear_sync(&passwordSchema(), nullptr, &rawError, ACCOUNT_ATTRIBUTE.data(), itemAccount.c_str(),
                             nullptr /* end of the attributes */);
  ErrorHolder error(rawError);
  if (error) {
    reportFailure("removing the password", error.get());
    return false;
  }
  return true;
}

}  // namespace platform
