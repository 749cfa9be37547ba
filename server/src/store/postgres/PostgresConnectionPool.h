#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "PostgresConnection.h"

namespace ranking {

// Connections to one PostgreSQL database, named by a postgresql:// URI: one per concurrent caller,
// opened when first needed. A connection that broke, or was left inside a transaction, is closed
// instead of being handed out again, so the next call gets a fresh one once the server is back.
class PostgresConnectionPool {
 public:
  static constexpr std::string_view URI_SCHEMES[] = {"postgresql://", "postgres://"};

  // Throws StoreError when `uri` is not a PostgreSQL connection URI. Does not connect yet.
  explicit PostgresConnectionPool(std::string uri);

  static bool isUri(std::string_view location);
  // The URI names a password (user:password@ or ?password=): such a URI must not be given on a
  // command line.
  static bool carriesPassword(const std::string& uri);
  // The URI's user, server and database, never its password: for logs and messages.
  static std::string shownFormOf(const std::string& uri);
  const std::string& shownName() const { return shown; }
  // The same server and settings with another database as the URI's path: how tools make a
  // database of their own beside the service's.
  static std::string withDatabase(const std::string& uri, const std::string& database);

  // A connection taken from the pool for one call, given back when the call ends.
  class Lease {
   public:
    explicit Lease(PostgresConnectionPool& pool);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    PostgresConnection& operator*() { return *connection; }

   private:
    PostgresConnectionPool& pool;
    std::unique_ptr<PostgresConnection> connection;
  };

 private:
  std::string uri;
  std::string shown;
  std::mutex poolMutex;
  std::vector<std::unique_ptr<PostgresConnection>> idle;
};

}  // namespace ranking
