/*
 * Turns the server's command line into a filled set of options, or into one message about the
 * mistake it meets first. The parser settles the command word, then walks the arguments as options
 * with their values: it tries two tables first, whose member pointers say which limit to fill, and
 * then a chain of comparisons. Small readers convert the text of numbers, durations, origins and
 * listen addresses, and give nothing when the text as a whole does not fit. Rules that join two
 * options wait until the loop is over, because options may come in any order.
 */
#include "ServerOptions.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <iterator>

#include "SourceAddress.h"

namespace ranking {

namespace {

// Accepts decimal digits only: from_chars skips no spaces and takes no sign for an unsigned type.
// Empty text and a number too large for the type set the error code.
std::optional<unsigned> parseUnsigned(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops quietly at the first character it cannot use, so the end has to be compared
  // too: "80x" reads as 80 with the end at the x, and is refused.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

namespace {

// The same strict reading as parseUnsigned, for the wider type that the limits and byte counts are
// kept in.
std::optional<std::size_t> parseCount(std::string_view text) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Seconds, with up to three decimals ("2.5"); more than a day is surely a mistake.
std::optional<std::chrono::milliseconds> parseSeconds(std::string_view text) {
  // Without a dot, find gives npos and substr takes the whole text. With one, both sides need
  // digits, so ".5" and "2." are refused.
  const std::size_t dot = text.find('.');
  const auto whole = parseCount(text.substr(0, dot));
  if (!whole) return std::nullopt;
  std::size_t thousandths = 0;
  if (dot != std::string_view::npos) {
    std::string fraction(text.substr(dot + 1));
    // A fourth decimal is refused, not rounded, so the value used is exactly the one typed.
    if (fraction.empty() || fraction.size() > 3) return std::nullopt;
    // Padding on the right makes the digits thousandths: "5" becomes "500" and "05" becomes "050",
    // so "2.5" ends as 2 * 1000 + 500 = 2500 milliseconds.
    fraction.resize(3, '0');
    const auto parsed = parseCount(fraction);
    if (!parsed) return std::nullopt;
    thousandths = *parsed;
  }
  static constexpr std::size_t DAY_SECONDS = 86'400;
  // Has to come before the multiplication below, which could otherwise overflow for a huge count.
  if (*whole > DAY_SECONDS) return std::nullopt;
  const auto total = std::chrono::milliseconds(static_cast<std::int64_t>(*whole * 1000 + thousandths));
  // "0" and "0.000" are both refused, so the shortest time that can be set is 0.001 seconds.
  if (total.count() == 0) return std::nullopt;
  return total;
}

// Options that take a count: where it goes and the least it may be.
struct CountOption {
  std::string_view name;
  // A row sets one of the two member pointers and leaves the other null; the parser writes through
  // whichever is set.
  std::size_t HttpLimits::*http = nullptr;
  std::size_t AttemptLimits::*attempts = nullptr;
  // Smallest value accepted, itself included; 0 here lets the option be given as 0.
  std::size_t minimum = 1;
};

// A count option added here is parsed and range-checked with no change to the parser, but its line
// in the usage text has to be written separately.
constexpr CountOption COUNT_OPTIONS[] = {
    {"--conns", &HttpLimits::connections, nullptr, 0},
    {"--conns-per-source", &HttpLimits::connectionsPerSource, nullptr, 0},
    {"--max-header-bytes", &HttpLimits::maxHeaderBytes, nullptr, 256},
    {"--max-header-lines", &HttpLimits::maxHeaderLines, nullptr, 4},
    {"--max-body-bytes", &HttpLimits::maxBodyBytes, nullptr, 1024},
    {"--fetch-threads", &HttpLimits::fetchThreads, nullptr, 1},
    {"--fetch-queue", &HttpLimits::fetchQueue, nullptr, 0},
    {"--send-threads", &HttpLimits::sendThreads, nullptr, 1},
    {"--send-queue", &HttpLimits::sendQueue, nullptr, 0},
    {"--limit-source-checks", nullptr, &AttemptLimits::sourceChecks, 1},
    {"--limit-source-wrong", nullptr, &AttemptLimits::sourceWrong, 1},
    {"--limit-source-accounts", nullptr, &AttemptLimits::sourceNewAccounts, 1},
    {"--limit-account-source-wrong", nullptr, &AttemptLimits::accountSourceWrong, 1},
    {"--limit-account-wrong", nullptr, &AttemptLimits::accountWrong, 1},
};

// Needs no minimum of its own, since parseSeconds already refuses zero and anything beyond its
// upper bound.
struct TimeOption {
  std::string_view name;
  std::chrono::milliseconds HttpLimits::*field;
};

constexpr TimeOption TIME_OPTIONS[] = {
    {"--request-timeout", &HttpLimits::requestDeadline},
    {"--idle-timeout", &HttpLimits::idleTimeout},
    {"--stop-grace", &HttpLimits::stopGrace},
};

}  // namespace

// The command word counts only as the very first argument; anywhere else "export" is read as an
// option. Later options overwrite earlier ones, so of two --db values the last one holds. Any
// mistake returns at once without options, so a caller never gets a half-filled set.
ServerOptions::Parsed ServerOptions::parse(const std::vector<std::string_view>& arguments) {
  ServerOptions options;
  std::size_t first = 0;
  if (!arguments.empty() && arguments[0] == "export") {
    options.command = Command::EXPORT;
    first = 1;
  } else if (!arguments.empty() && arguments[0] == "import") {
    options.command = Command::IMPORT;
    first = 1;
  }
  for (std::size_t i = first; i < arguments.size(); ++i) {
    const std::string_view option = arguments[i];
    // Takes no value, so it must be handled before the next argument is consumed. The loop goes
    // on, and a mistake in a later option is still reported instead of the help request.
    if (option == "--help" || option == "-h") {
      options.helpWanted = true;
      continue;
    }
    // Runs before the name is looked up, so an unknown option at the very end is reported as
    // needing a value.
    if (i + 1 >= arguments.size()) return {std::nullopt, "option " + std::string(option) + " needs a value"};
    // Moves the index past the value, whatever it looks like: after --db, even a text starting
    // with dashes is taken as the database.
    const std::string_view value = arguments[++i];
    const auto counted = std::find_if(std::begin(COUNT_OPTIONS), std::end(COUNT_OPTIONS),
                                      [&](const CountOption& known) { return known.name == option; });
    if (counted != std::end(COUNT_OPTIONS)) {
      const auto count = parseCount(value);
      // The count is tested for presence first, so a valid 0 is still compared with the row's
      // minimum: --conns 0 passes, --fetch-threads 0 does not.
      if (!count || *count < counted->minimum) {
        return {std::nullopt, std::string(option) + " wants a whole number from " + std::to_string(counted->minimum)};
      }
      // Applies the row's member pointer to this options object; for --conns this line writes
      // options.http.connections and the next one does nothing.
      if (counted->http) options.http.*(counted->http) = *count;
      if (counted->attempts) options.attempts.*(counted->attempts) = *count;
      continue;
    }
    const auto timed = std::find_if(std::begin(TIME_OPTIONS), std::end(TIME_OPTIONS),
                                    [&](const TimeOption& known) { return known.name == option; });
    if (timed != std::end(TIME_OPTIONS)) {
      const auto seconds = parseSeconds(value);
      if (!seconds) return {std::nullopt, std::string(option) + " wants seconds above 0, such as 5 or 0.5"};
      options.http.*(timed->field) = *seconds;
      continue;
    }
    if (option == "--listen") {
      // Host and port are written only when the whole text is valid.
      if (!parseListen(value, options.host, options.port)) {
        return {std::nullopt, "--listen wants ADDRESS:PORT, not " + std::string(value)};
      }
    } else if (option == "--db") {
      if (value.empty()) return {std::nullopt, "--db wants a file path or a postgresql:// URI"};
      options.database = value;
    } else if (option == "--out" && options.command == Command::EXPORT) {
      if (value.empty() || value == "-") return {std::nullopt, "--out wants a file name"};
      options.exportFile = value;
    } else if (option == "--redis") {
      if (value.empty()) return {std::nullopt, "--redis wants redis://HOST[:PORT][/DB] or unix:PATH"};
      options.redisUrl = value;
    } else if (option == "--redis-password-file") {
      options.redisPasswordFile = value;
    } else if (option == "--fallback-fetches") {
      const auto count = parseUnsigned(value);
      // The count has to be at least 1, as with 0 no fetch could be answered from PostgreSQL while
      // Redis is unusable.
      if (!count || *count < 1 || *count > MAX_FALLBACK_FETCHES) {
        return {std::nullopt, "--fallback-fetches wants a number from 1 to " + std::to_string(MAX_FALLBACK_FETCHES)};
      }
      options.fallbackFetches = *count;
    } else if (option == "--tls-cert") {
      options.tlsCertificate = value;
    } else if (option == "--tls-key") {
      options.tlsKey = value;
    } else if (option == "--trusted-proxy") {
      // The canonical form serves only as a test here; the address is stored as it was typed.
      if (!SourceAddress::canonical(value)) return {std::nullopt, "--trusted-proxy wants an IP address"};
      options.http.trustedProxy = value;
    } else if (option == "--web-root") {
      if (value.empty()) return {std::nullopt, "--web-root wants a folder"};
      options.webRoot = value;
    } else if (option == "--allow-origin") {
      if (!isOrigin(value)) {
        return {std::nullopt, "--allow-origin wants one origin like https://games.example, not " + std::string(value)};
      }
      options.allowOrigin = value;
    } else if (option == "--hash-cost") {
      // Gives nothing for a name it does not know, so the default cost stays in force only when
      // the option is absent.
      const auto cost = PasswordHasher::costNamed(value);
      if (!cost) return {std::nullopt, "--hash-cost is one of standard, interactive, moderate, sensitive"};
      options.hashCost = *cost;
    } else if (option == "--hash-threads") {
      const auto count = parseUnsigned(value);
      if (!count || *count < 1 || *count > PasswordHasher::MAX_PARALLEL_HASHES) {
        return {std::nullopt, "--hash-threads wants a number from 1 to " +
                                  std::to_string(PasswordHasher::MAX_PARALLEL_HASHES)};
      }
      options.parallelHashes = *count;
    } else if (option == "--hash-memory") {
      const auto mebibytes = parseCount(value);
      // 2^20 MiB is 2^40 bytes, so with a 64-bit size_t the conversion below cannot overflow. The
      // default of 512 would come to 536870912 bytes.
      static constexpr std::size_t MAX_MEBIBYTES = std::size_t{1} << 20;
      if (!mebibytes || *mebibytes < 1 || *mebibytes > MAX_MEBIBYTES) {
        return {std::nullopt, "--hash-memory wants mebibytes from 1"};
      }
      options.hashMemoryBudget = *mebibytes * 1024 * 1024;
    } else {
      return {std::nullopt, "unknown option " + std::string(option) + " (see --help)"};
    }
  }
  // Refuses an @ anywhere in the value, the sign that sets user and password apart from the host
  // in a URL; this covers unix: paths as well.
  if (!options.redisUrl.empty() && options.redisUrl.find('@') != std::string::npos) {
    return {std::nullopt, "--redis takes no password in the URL; set REDIS_PASSWORD or --redis-password-file"};
  }
  // Compares the two emptiness flags, so both files or neither pass and one alone is refused. It
  // has to follow the loop, since either option may come first.
  if (options.tlsCertificate.empty() != options.tlsKey.empty()) {
    return {std::nullopt, "--tls-cert and --tls-key go together"};
  }
  return {std::move(options), {}};
}

bool ServerOptions::isOrigin(std::string_view text) {
  std::string_view rest;
  if (text.starts_with("https://")) {
    rest = text.substr(8);
  } else if (text.starts_with("http://")) {
    rest = text.substr(7);
  } else {
    return false;
  }
  // A leading colon would mean a port with no host before it.
  if (rest.empty() || rest.front() == ':') return false;
  for (char c : rest) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':' ||
                         c == '[' || c == ']';
    if (!allowed) return false;  // no path, user, query, wildcard or upper case: browsers send none
  }
  return true;
}

// Splits at the last colon, because an IPv6 address has colons of its own: "[::1]:8765" gives
// "[::1]" and "8765", and the host is stored without brackets as "::1". On failure host and port
// keep what they held, which leaves the caller's defaults untouched.
bool ServerOptions::parseListen(std::string_view text, std::string& host, int& port) {
  const std::size_t colon = text.rfind(':');
  // Refusing a colon at position 0 also guarantees that the address is not empty, which front()
  // below relies on.
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view address = text.substr(0, colon);
  if (address.front() == '[') {
    // Three characters are the least that leave something between the brackets, so "[]" is refused
    // and the substr below cannot come out empty.
    if (address.size() < 3 || address.back() != ']') return false;
    address = address.substr(1, address.size() - 2);
  } else if (address.find(':') != std::string_view::npos) {
    return false;  // a bare IPv6 address is ambiguous; it needs brackets
  }
  const auto number = parseUnsigned(text.substr(colon + 1));
  static constexpr unsigned MAX_PORT = 65535;
  if (!number || *number > MAX_PORT) return false;
  host = address;
  // The bound above keeps the number within the range of int.
  port = static_cast<int>(*number);
  return true;
}

// The names, defaults and minimums here are plain text, not taken from the tables or the option
// structs, so a change there has to be repeated here by hand. The adjacent literals join into one
// string, and each line carries its own newline.
std::string ServerOptions::usage() {
  return "usage: ranking-server [options]\n"
         "       ranking-server export --db PATH|URI [--out FILE]   the board as CSV (standard output by default)\n"
         "       ranking-server import --db PATH|URI < board.csv    load a CSV board (all rows or none)\n"
         "  --listen ADDRESS:PORT   where to listen (default 127.0.0.1:8765; [::1]:PORT for IPv6; port 0: any)\n"
         "  --db PATH|URI           SQLite database file, created when missing (default ranking.sqlite3),\n"
         "                          or a PostgreSQL database as postgresql://USER@HOST:PORT/DATABASE?PARAMETERS\n"
         "  --tls-cert FILE         serve HTTPS with this PEM certificate (chain) ...\n"
         "  --tls-key FILE          ... and this PEM private key\n"
         "  --web-root DIR          also serve the files of DIR (the web build) for GET and HEAD\n"
         "  --allow-origin ORIGIN   let pages from ORIGIN (https://host[:port]) call the service\n"
         "  --trusted-proxy ADDR    believe this proxy's X-Forwarded-For (its rightmost entry is the client)\n"
         "connections:\n"
         "  --conns N               open connections in all (default 4096; 0: no bound)\n"
         "  --conns-per-source N    open connections per client address, IPv6 per /64 (default 256; 0: no bound)\n"
         "  --request-timeout S     a request must arrive whole within S seconds of its first byte (default 10)\n"
         "  --idle-timeout S        a kept-alive connection may wait S seconds for its next request (default 5)\n"
         "  --max-header-bytes N    largest header block (default 8192)\n"
         "  --max-header-lines N    most header lines (default 64)\n"
         "  --max-body-bytes N      largest body, also after unpacking (default 8192)\n"
         "  --fetch-threads N       threads answering fetches (default: the cores, at least 4)\n"
         "  --fetch-queue N         fetches that may wait for them (default 1024; beyond: 503 busy)\n"
         "  --send-threads N        threads answering sends (default: twice --hash-threads)\n"
         "  --send-queue N          sends that may wait for them (default 64; beyond: 503 busy)\n"
         "  --stop-grace S          on SIGTERM, time for replies under way (default 4)\n"
         "attempt limits, per minute:\n"
         "  --limit-source-checks N         password checks from one address (default 600)\n"
         "  --limit-source-wrong N          wrong passwords from one address (default 60)\n"
         "  --limit-source-accounts N       new accounts from one address (default 60)\n"
         "  --limit-account-source-wrong N  wrong passwords for one account from one address (default 10)\n"
         "  --limit-account-wrong N         wrong passwords for one account from addresses it was never\n"
         "                                  used from (default 200)\n"
         "scale mode (with --db postgresql://...):\n"
         "  --redis URL             the rank index in Redis at redis://HOST[:PORT][/DB] or unix:PATH[?db=N];\n"
         "                          its password from REDIS_PASSWORD or ...\n"
         "  --redis-password-file F ... the first line of this file\n"
         "  --fallback-fetches N    fetches answered by PostgreSQL at once while Redis is unusable (default 4);\n"
         "                          beyond it a fetch answers success=busy\n"
         "password hashing:\n"
         "  --hash-cost COST        argon2id cost of new hashes: standard (default: 19 MiB, 2 passes),\n"
         "                          interactive, moderate, sensitive\n"
         "  --hash-threads N        hashes computed at once (default: the cores)\n"
         "  --hash-memory MIB       memory all hashes at once may take (default 512)\n"
         "  --help                  this text\n";
}

}  // namespace ranking
