// The leaderboard service's request handling: a few form bodies, one a line, answered in turn by the
// service over a fresh SQLite database. Every answer is a form the game can read, with a success
// value it knows; a request the parser refuses is answered as invalid and changes nothing; an
// accepted send shows on the board that its account is shown afterwards.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FieldRules.h"
#include "FuzzSupport.h"
#include "PasswordHasher.h"
#include "RankingBackend.h"
#include "RankingReply.h"
#include "RankingRequestParser.h"
#include "RankingService.h"
#include "protocol/FormCodec.h"

namespace {

using fuzz_support::require;
using Outcome = ranking::RankingReply::Outcome;

// Each request may hash a password, so an input holds only a few.
constexpr std::size_t MAX_REQUESTS = 6;

fuzz_support::ScratchDir& scratch() {
  static fuzz_support::ScratchDir dir;
  return dir;
}

ranking::PasswordHasher& hasher() {
  static ranking::PasswordHasher instance;
  return instance;
}

std::vector<std::string_view> requestsOf(std::string_view text) {
  std::vector<std::string_view> bodies;
  while (!text.empty() && bodies.size() < MAX_REQUESTS) {
    const std::size_t end = text.find('\n');
    bodies.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return bodies;
}

std::string fieldOf(const platform::FormFields& fields, std::string_view name) {
  for (const auto& [key, value] : fields) {
    if (key == name) return value;
  }
  return {};
}

std::size_t listLength(const std::string& list) {
  if (list.empty()) return 0;
  std::size_t items = 1;
  for (char c : list) items += c == ',';
  return items;
}

bool knownSuccess(const std::string& value) {
  using R = ranking::RankingReply;
  for (std::string_view known : {R::SUCCESS_TRUE, R::SUCCESS_PASSWORD_FAILED, R::SUCCESS_TOO_MANY_ATTEMPTS,
                                 R::SUCCESS_INVALID, R::SUCCESS_BUSY, R::SUCCESS_ERROR}) {
    if (value == known) return true;
  }
  return false;
}

// What the game reads out of a reply: the form decodes, success is one of the known values, and a
// board's four lists have one entry per row.
platform::FormFields readAsTheGame(const ranking::RankingReply& reply) {
  const auto fields = platform::FormCodec::decode(platform::FormCodec::encode(reply.fields));
  require(fields.has_value(), "a reply is a readable form");
  require(knownSuccess(fieldOf(*fields, "success")), "a reply's success is a value the game knows");
  if (reply.outcome == Outcome::ACCEPTED && fields->size() > 1) {
    const std::size_t rows = listLength(fieldOf(*fields, "nick"));
    require(rows <= ranking::RankingService::TOP_ROWS + 1, "a board holds the top rows and the viewer's own");
    for (std::string_view list : {"score", "character", "ranking"}) {
      require(listLength(fieldOf(*fields, list)) == rows, "a board's lists have one entry per row");
    }
  }
  return *fields;
}

void requireOnBoard(ranking::RankingStore& store, const ranking::SendRanking& sent) {
  const ranking::Board board = store.board(ranking::RankingService::TOP_ROWS, sent.email);
  std::vector<ranking::BoardRow> rows = board.top;
  if (board.own) rows.push_back(*board.own);
  bool shown = false;
  for (const ranking::BoardRow& row : rows) shown = shown || (row.nick == sent.nick && row.score >= sent.score);
  require(shown, "an accepted send shows on the board its account sees");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  scratch().clear();
  ranking::RankingBackend backend((scratch().path() / "ranking.sqlite3").string());
  ranking::RankingService service(backend.store(), hasher(), backend.limiter());

  for (std::string_view body : requestsOf(std::string_view(reinterpret_cast<const char*>(bytes), size))) {
    const auto fields = platform::FormCodec::decode(body);
    if (!fields) continue;  // the HTTP layer answers those itself, without the service
    const auto parsed = ranking::RankingRequestParser::parse(*fields);
    const ranking::RankingReply reply = service.answer(*fields);
    readAsTheGame(reply);
    if (!parsed.request) {
      require(reply.outcome == Outcome::INVALID, "a refused request is answered as invalid");
      require(!parsed.refusedField.empty(), "a refusal names its field");
      continue;
    }
    require(reply.outcome != Outcome::INVALID, "a request the parser took is not answered as invalid");
    require(reply.outcome != Outcome::FAILED, "a request over a healthy database does not fail");
    if (const auto* send = std::get_if<ranking::SendRanking>(&*parsed.request)) {
      require(ranking::FieldRules::isNick(send->nick) && send->score <= ranking::FieldRules::MAX_SCORE,
              "a parsed send holds only fields within the rules");
      if (reply.outcome == Outcome::ACCEPTED) requireOnBoard(backend.store(), *send);
    }
  }
  return 0;
}
