/*
 * Turns the text of --redis into an address and back into text for logs, then talks to Redis over
 * one hiredis context. parse cuts the query off first and gives it to takeQuery, then reads what
 * is left as a socket path or as host, port and database. The connection's constructor opens the
 * context and sends AUTH and SELECT through command, which script uses as well. command copies
 * each reply into a RedisValue tree and sets failed when no reply came; from then on every call
 * throws.
 */
#include "RedisConnection.h"

#include <hiredis/hiredis.h>

#include <charconv>

namespace ranking {

namespace {

// The whole text must be one int of zero or more: "12" passes, while "", "12a", "-3" and a number
// too big for int give nothing. Comparing end with the end of the text is what refuses "12a".
std::optional<int> number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// Splits into whole seconds and the remaining microseconds: 1500 ms becomes 1 s and 500000 us.
timeval timevalOf(std::chrono::milliseconds span) {
  const auto count = span.count();
  return timeval{static_cast<time_t>(count / 1000), static_cast<suseconds_t>((count % 1000) * 1000)};
}

// Copies everything, nested arrays by recursion, so the result outlives the hiredis reply that
// command frees. Reply types without a case, nil among them, keep the default Kind::NIL.
RedisValue valueOf(const redisReply* reply) {
  RedisValue value;
  switch (reply->type) {
    case REDIS_REPLY_INTEGER:
      value.kind = RedisValue::Kind::INTEGER;
      value.integer = reply->integer;
      break;
    case REDIS_REPLY_STRING:
      value.kind = RedisValue::Kind::TEXT;
      // The length comes from the reply, so bytes after a zero byte are kept.
      value.text.assign(reply->str, reply->len);
      break;
    case REDIS_REPLY_STATUS:
      value.kind = RedisValue::Kind::STATUS;
      value.text.assign(reply->str, reply->len);
      break;
    case REDIS_REPLY_ARRAY:
      value.kind = RedisValue::Kind::ARRAY;
      for (std::size_t i = 0; i < reply->elements; ++i) value.elements.push_back(valueOf(reply->element[i]));
      break;
    default:
      break;
  }
  return value;
}

}  // namespace

namespace {

// "db=N" and "prefix=NAME", joined by "&".
bool takeQuery(std::string_view query, bool allowDatabase, RedisAddress& address, std::string& error) {
  while (!query.empty()) {
    // Without an "&" both the position and the cut run to the end, so the last parameter is taken
    // whole and the loop stops. "db=2&prefix=a" gives "db=2", then "prefix=a"; a repeated
    // parameter overwrites the earlier one.
    const std::size_t amp = query.find('&');
    const std::string_view parameter = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (allowDatabase && parameter.starts_with("db=")) {
      const auto db = number(parameter.substr(3));
      if (!db) {
        error = "--redis: db= wants a number";
        return false;
      }
      address.database = *db;
    } else if (parameter.starts_with("prefix=")) {
      const std::string_view prefix = parameter.substr(7);
      const bool plain = !prefix.empty() && prefix.size() <= RedisAddress::MAX_PREFIX_LENGTH &&
                         prefix.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") ==
                             std::string_view::npos;
      if (!plain) {
        error = "--redis: prefix= wants 1 to 64 letters, digits, '-' or '_'";
        return false;
      }
      address.prefix = prefix;
    } else {
      error = "--redis: unknown parameter " + std::string(parameter);
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<RedisAddress> RedisAddress::parse(std::string_view url, std::string& error) {
  RedisAddress address;
  static constexpr std::string_view TCP = "redis://";
  static constexpr std::string_view UNIX = "unix:";
  if (url.starts_with(UNIX)) {
    std::string_view rest = url.substr(UNIX.size());
    // The query goes before the path is checked, so a socket path cannot contain "?".
    if (const std::size_t query = rest.find('?'); query != std::string_view::npos) {
      if (!takeQuery(rest.substr(query + 1), true, address, error)) return std::nullopt;
      rest = rest.substr(0, query);
    }
    if (rest.starts_with("//")) rest.remove_prefix(2);
    if (rest.empty() || rest.front() != '/') {
      error = "--redis unix:PATH wants an absolute socket path";
      return std::nullopt;
    }
    address.socketPath = rest;
    return address;
  }
  if (!url.starts_with(TCP)) {
    error = "--redis wants redis://HOST[:PORT][/DB] or unix:PATH";
    return std::nullopt;
  }
  std::string_view rest = url.substr(TCP.size());
  if (const std::size_t query = rest.find('?'); query != std::string_view::npos) {
    if (!takeQuery(rest.substr(query + 1), false, address, error)) return std::nullopt;
    rest = rest.substr(0, query);
  }
  const std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  // The message doesn't repeat the URL, so a password typed into it is not echoed in the error.
  if (authority.find('@') != std::string_view::npos) {
    error = "--redis takes no user or password in the URL; set REDIS_PASSWORD or --redis-password-file";
    return std::nullopt;
  }
  if (slash != std::string_view::npos && slash + 1 < rest.size()) {
    const auto db = number(rest.substr(slash + 1));
    if (!db) {
      error = "--redis: the database after the slash is a number";
      return std::nullopt;
    }
    address.database = *db;
  }
  std::string_view host = authority;
  // An IPv6 address has colons of its own, so brackets are handled before any search for the
  // port's colon: "[::1]:6380" gives host "::1" and port 6380.
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) {
      error = "--redis: unclosed [ in the address";
      return std::nullopt;
    }
    host = authority.substr(1, close - 1);
    authority.remove_prefix(close + 1);
    if (authority.starts_with(':')) {
      const auto port = number(authority.substr(1));
      if (!port || *port == 0 || *port > 65535) {
        error = "--redis: bad port";
        return std::nullopt;
      }
      address.port = *port;
    }
  } else if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    const auto port = number(authority.substr(colon + 1));
    if (!port || *port == 0 || *port > 65535) {
      error = "--redis: bad port";
      return std::nullopt;
    }
    address.port = *port;
  }
  if (host.empty()) {
    error = "--redis: no host";
    return std::nullopt;
  }
  address.host = host;
  return address;
}

// Leaves out the default prefix and database 0 but always shows the port. Socket "/run/r.sock"
// with database 2 and prefix "a" reads "unix:/run/r.sock?db=2&prefix=a".
std::string RedisAddress::shown() const {
  const std::string keys = prefix == DEFAULT_PREFIX ? "" : "prefix=" + prefix;
  if (!socketPath.empty()) {
    std::string query = database ? "db=" + std::to_string(database) : "";
    if (!keys.empty()) query += (query.empty() ? "" : "&") + keys;
    return "unix:" + socketPath + (query.empty() ? "" : "?" + query);
  }
  // parse stored the host without brackets; they are put back so the port can be told from the
  // address.
  const bool ipv6 = host.find(':') != std::string::npos;
  return "redis://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port) +
         (database ? "/" + std::to_string(database) : "") + (keys.empty() ? "" : "?" + keys);
}

// Defined here because the header only declares redisContext and does not include hiredis.
void RedisConnection::Freer::operator()(redisContext* connection) const { redisFree(connection); }

RedisConnection::RedisConnection(const RedisAddress& address) {
  const timeval connectTimeout = timevalOf(CONNECT_TIMEOUT);
  context.reset(address.socketPath.empty()
                    ? redisConnectWithTimeout(address.host.c_str(), address.port, connectTimeout)
                    : redisConnectUnixWithTimeout(address.socketPath.c_str(), connectTimeout));
  // hiredis returns null only when it could not allocate a context; other connect failures arrive
  // in err, and the unique_ptr frees that context when the throw leaves the constructor.
  if (!context) throw RedisError("Redis: out of memory while connecting");
  if (context->err) throw RedisError(std::string("Redis: ") + context->errstr);
  // Set before the first command, so AUTH and SELECT are bounded by it too.
  redisSetTimeout(context.get(), timevalOf(COMMAND_TIMEOUT));
  // AUTH comes first, since a Redis that wants a password refuses SELECT before it. An error from
  // either leaves the constructor, so no connection exists on the wrong database.
  if (!address.password.empty()) command({"AUTH", address.password});
  if (address.database != 0) command({"SELECT", std::to_string(address.database)});
}

RedisValue RedisConnection::command(const std::vector<std::string_view>& arguments) {
  if (failed) throw RedisError("Redis: connection lost");
  std::vector<const char*> pointers;
  std::vector<std::size_t> lengths;
  for (const std::string_view argument : arguments) {
    // The views need no terminating zero, as the lengths travel beside the pointers. The bytes
    // still belong to the caller and must live until the call returns.
    pointers.push_back(argument.data());
    lengths.push_back(argument.size());
  }
  auto* raw = static_cast<redisReply*>(
      redisCommandArgv(context.get(), static_cast<int>(arguments.size()), pointers.data(), lengths.data()));
  // No reply means the connection itself failed, a timeout included. It must not be used again: a
  // late answer could be taken for the reply to the next command.
  if (!raw) {
    failed = true;
    throw RedisError(std::string("Redis: ") + (context->err ? context->errstr : "no reply"));
  }
  std::unique_ptr<redisReply, decltype(&freeReplyObject)> reply(raw, freeReplyObject);
  // An error reply leaves failed unset, because the connection still works; script depends on this
  // for its second try.
  if (reply->type == REDIS_REPLY_ERROR) throw RedisError("Redis: " + std::string(reply->str, reply->len));
  return valueOf(reply.get());
}

RedisValue RedisConnection::script(const std::string& body, const std::vector<std::string_view>& keys,
                                   const std::vector<std::string_view>& arguments) {
  // Empty on the first use of this body. The reference stays valid because map entries do not
  // move.
  std::string& digest = digests[body];
  const std::string keyCount = std::to_string(keys.size());
  for (int pass = 0;; ++pass) {
    // Redis names a loaded script by its digest; a restarted Redis has forgotten it.
    if (digest.empty()) digest = command({"SCRIPT", "LOAD", body}).text;
    // Built anew on each pass, since it views digest, which a reload changes. The key count tells
    // Redis where keys end: two keys and one argument become EVALSHA, digest, "2", key, key,
    // argument.
    std::vector<std::string_view> call{"EVALSHA", digest, keyCount};
    call.insert(call.end(), keys.begin(), keys.end());
    call.insert(call.end(), arguments.begin(), arguments.end());
    try {
      return command(call);
    } catch (const RedisError& error) {
      // Only a first NOSCRIPT is retried; in that case the script did not run, so nothing happens
      // twice. The match includes the "Redis: " that command puts before the error text, so both
      // must change together.
      if (failed || pass > 0 || !std::string_view(error.what()).starts_with("Redis: NOSCRIPT")) throw;
      digest.clear();
    }
  }
}

}  // namespace ranking
