#pragma once
#include <chrono>
#include <map>
#include <stdexcept>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct redisContext;
struct redisReply;

namespace ranking {

// Where Redis is, as --redis names it: redis://HOST[:PORT][/DB][?prefix=NAME] or
// unix:PATH[?db=N][&prefix=NAME]. A URL never carries the password: it comes from REDIS_PASSWORD
// or a file. `prefix` names the keys, so several boards can share one Redis.
struct RedisAddress {
  static constexpr int DEFAULT_PORT = 6379;
  static constexpr std::string_view DEFAULT_PREFIX = "quib-ranking";
  static constexpr std::size_t MAX_PREFIX_LENGTH = 64;

  std::string host;
  int port = DEFAULT_PORT;
  std::string socketPath;  // set for unix:
  int database = 0;
  std::string prefix{DEFAULT_PREFIX};
  std::string password;  // never shown

  // Nothing, with `error` set to one line, when the text is not such a URL.
  static std::optional<RedisAddress> parse(std::string_view url, std::string& error);
  // For logs: the URL without any secret.
  std::string shown() const;
};

// What Redis answered, as a tree of plain values.
struct RedisValue {
  enum class Kind { NIL, INTEGER, TEXT, ARRAY, STATUS };
  Kind kind = Kind::NIL;
  long long integer = 0;
  std::string text;
  std::vector<RedisValue> elements;
};

class RedisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One connection, used by one thread at a time. Arguments travel as separate binary-safe strings,
// so no value is ever read as part of a command. Throws RedisError when the connection fails or
// Redis answers with an error; a failed connection stays unusable.
class RedisConnection {
 public:
  static constexpr std::chrono::milliseconds CONNECT_TIMEOUT{1000};
  // A Redis that stops answering must not hold requests for long: they go to PostgreSQL instead.
  static constexpr std::chrono::milliseconds COMMAND_TIMEOUT{2000};

  explicit RedisConnection(const RedisAddress& address);

  RedisValue command(const std::vector<std::string_view>& arguments);
  // Runs a Lua script by its digest, loading it first when Redis does not know it (a restart).
  RedisValue script(const std::string& body, const std::vector<std::string_view>& keys,
                    const std::vector<std::string_view>& arguments);

  bool broken() const { return failed; }

 private:
  struct Freer {
    void operator()(redisContext* context) const;
  };
  std::unique_ptr<redisContext, Freer> context;
  bool failed = false;
  std::map<std::string, std::string, std::less<>> digests;  // script body -> its digest
};

}  // namespace ranking
