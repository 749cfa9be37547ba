/*
 * Lends database connections to concurrent callers and handles the URI that names the database. A
 * Lease takes an idle connection or opens a new one, and its destructor returns it only if it is
 * still reusable. The mutex guards the idle list alone; the URI and its shown form are set in the
 * constructor and then only read. A pool must outlive its leases.
 */
#include "PostgresConnectionPool.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "RankingStore.h"

namespace ranking {

namespace {

// Percent-encodes all but the characters a URI part may hold as they are.
std::string uriEncoded(std::string_view text) {
  static constexpr std::string_view KEPT = "-._~!$&'()*+,;=";
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char character : text) {
    const auto c = static_cast<unsigned char>(character);
    if (std::isalnum(c) || KEPT.find(static_cast<char>(c)) != std::string_view::npos) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      // High half first, then low: '@' is 0x40 and becomes "%40".
      encoded += HEX[c >> 4];
      encoded += HEX[c & 0xF];
    }
  }
  return encoded;
}

// libpq's reading of a connection string, keyword to value, for the keywords it sets.
std::optional<std::map<std::string, std::string>> parsedConnectionString(const std::string& uri) {
  char* error = nullptr;
  // Reports only what the URI itself sets, so a password from the environment or a password file
  // does not make carriesPassword true.
  PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
  // The message may quote a part of the URI, the password too: it is dropped, never shown.
  if (error) PQfreemem(error);
  if (!options) return std::nullopt;
  std::map<std::string, std::string> values;
  for (const PQconninfoOption* option = options; option->keyword; ++option) {
    if (option->val) values.emplace(option->keyword, option->val);
  }
  PQconninfoFree(options);
  return values;
}

}  // namespace

PostgresConnectionPool::PostgresConnectionPool(std::string givenUri) : uri(std::move(givenUri)) {
  // Both tests are needed: libpq's parser also accepts the "host=... dbname=..." form, which isUri
  // rejects.
  if (!isUri(this->uri) || !parsedConnectionString(this->uri)) {
    throw StoreError("not a valid PostgreSQL connection URI (postgresql://USER@HOST:PORT/DATABASE?PARAMETERS)");
  }
  shown = shownFormOf(this->uri);
}

bool PostgresConnectionPool::isUri(std::string_view location) {
  for (const auto scheme : URI_SCHEMES) {
    if (location.starts_with(scheme)) return true;
  }
  return false;
}

bool PostgresConnectionPool::carriesPassword(const std::string& uri) {
  const auto values = parsedConnectionString(uri);
  return values && values->contains("password");
}

// Builds the text from chosen parts instead of cutting the password out, so a setting not named
// here can't appear in it.
std::string PostgresConnectionPool::shownFormOf(const std::string& uri) {
  const auto values = parsedConnectionString(uri);
  if (!values) return "postgresql://(invalid)";
  const auto valueOf = [&values](const char* keyword) {
    const auto found = values->find(keyword);
    return found == values->end() ? std::string() : found->second;
  };
  std::string shownUri = "postgresql://";
  if (const auto user = valueOf("user"); !user.empty()) shownUri += uriEncoded(user) + "@";
  const auto host = valueOf("host");
  shownUri += uriEncoded(host.empty() ? valueOf("hostaddr") : host);
  // Several hosts without ports leave a port list of commas only.
  if (const auto port = valueOf("port"); port.find_first_of("0123456789") != std::string::npos) {
    shownUri += ":" + uriEncoded(port);
  }
  if (const auto database = valueOf("dbname"); !database.empty()) shownUri += "/" + uriEncoded(database);
  return shownUri;
}

std::string PostgresConnectionPool::withDatabase(const std::string& uri, const std::string& database) {
  const std::size_t authority = uri.find("://") + 3;
  const std::size_t pathOrQuery = std::min(uri.find_first_of("/?", authority), uri.size());
  const std::size_t query = uri.find('?', authority);
  return uri.substr(0, pathOrQuery) + "/" + uriEncoded(database) +
         (query == std::string::npos ? "" : uri.substr(query));
}

PostgresConnectionPool::Lease::Lease(PostgresConnectionPool& givenPool) : pool(givenPool) {
  {
    // Held just for the list, so a slow connection attempt below does not block other callers.
    std::lock_guard lock(pool.poolMutex);
    if (!pool.idle.empty()) {
      connection = std::move(pool.idle.back());
      pool.idle.pop_back();
    }
  }
  // There is no upper bound or wait: with the list empty, each further caller opens its own
  // connection.
  if (!connection) connection = std::make_unique<PostgresConnection>(pool.uri);
}

PostgresConnectionPool::Lease::~Lease() {
  // Returning here leaves the connection to its unique_ptr, which closes it.
  if (!connection->reusable()) return;
  std::lock_guard lock(pool.poolMutex);
  pool.idle.push_back(std::move(connection));
}

}  // namespace ranking
