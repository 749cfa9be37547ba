#include "ServerOptions.h"

#include <charconv>

namespace ranking {

namespace {

std::optional<unsigned> parseUnsigned(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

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
    if (option == "--help" || option == "-h") {
      options.helpWanted = true;
      continue;
    }
    if (i + 1 >= arguments.size()) return {std::nullopt, "option " + std::string(option) + " needs a value"};
    const std::string_view value = arguments[++i];
    if (option == "--listen") {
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
      if (!count || *count < 1 || *count > MAX_FALLBACK_FETCHES) {
        return {std::nullopt, "--fallback-fetches wants a number from 1 to " + std::to_string(MAX_FALLBACK_FETCHES)};
      }
      options.fallbackFetches = *count;
    } else if (option == "--tls-cert") {
      options.tlsCertificate = value;
    } else if (option == "--tls-key") {
      options.tlsKey = value;
    } else if (option == "--hash-cost") {
      const auto cost = PasswordHasher::costNamed(value);
      if (!cost) return {std::nullopt, "--hash-cost is one of interactive, moderate, sensitive"};
      options.hashCost = *cost;
    } else if (option == "--hash-threads") {
      const auto count = parseUnsigned(value);
      if (!count || *count < 1 || *count > PasswordHasher::MAX_PARALLEL_HASHES) {
        return {std::nullopt, "--hash-threads wants a number from 1 to " +
                                  std::to_string(PasswordHasher::MAX_PARALLEL_HASHES)};
      }
      options.parallelHashes = *count;
    } else {
      return {std::nullopt, "unknown option " + std::string(option) + " (see --help)"};
    }
  }
  if (!options.redisUrl.empty() && options.redisUrl.find('@') != std::string::npos) {
    return {std::nullopt, "--redis takes no password in the URL; set REDIS_PASSWORD or --redis-password-file"};
  }
  if (options.tlsCertificate.empty() != options.tlsKey.empty()) {
    return {std::nullopt, "--tls-cert and --tls-key go together"};
  }
  return {std::move(options), {}};
}

bool ServerOptions::parseListen(std::string_view text, std::string& host, int& port) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view address = text.substr(0, colon);
  if (address.front() == '[') {
    if (address.size() < 3 || address.back() != ']') return false;
    address = address.substr(1, address.size() - 2);
  } else if (address.find(':') != std::string_view::npos) {
    return false;  // a bare IPv6 address is ambiguous; it needs brackets
  }
  const auto number = parseUnsigned(text.substr(colon + 1));
  static constexpr unsigned MAX_PORT = 65535;
  if (!number || *number > MAX_PORT) return false;
  host = address;
  port = static_cast<int>(*number);
  return true;
}

std::string ServerOptions::usage() {
  return "usage: ranking-server [options]\n"
         "       ranking-server export --db PATH|URI [--out FILE]   the board as CSV (standard output by default)\n"
         "       ranking-server import --db PATH|URI < board.csv    load a CSV board (all rows or none)\n"
         "  --listen ADDRESS:PORT   where to listen (default 127.0.0.1:8765; [::1]:PORT for IPv6; port 0: any)\n"
         "  --db PATH|URI           SQLite database file, created when missing (default ranking.sqlite3),\n"
         "                          or a PostgreSQL database as postgresql://USER@HOST:PORT/DATABASE?PARAMETERS\n"
         "  --tls-cert FILE         serve HTTPS with this PEM certificate (chain) ...\n"
         "  --tls-key FILE          ... and this PEM private key\n"
         "  --hash-cost COST        argon2id cost of new password hashes: interactive, moderate (default),\n"
         "                          sensitive\n"
         "  --hash-threads N        password hashes computed at once (default 4; each takes the cost's memory)\n"
         "  --redis URL             scale mode, with --db postgresql://...: the rank index in Redis at\n"
         "                          redis://HOST[:PORT][/DB] or unix:PATH[?db=N]; its password from\n"
         "                          REDIS_PASSWORD or ...\n"
         "  --redis-password-file F ... the first line of this file\n"
         "  --fallback-fetches N    fetches answered by PostgreSQL at once while Redis is unusable (default 4);\n"
         "                          beyond it a fetch answers success=busy\n"
         "  --help                  this text\n";
}

}  // namespace ranking
