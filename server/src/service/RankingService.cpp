#include "RankingService.h"

#include "RankingRequestParser.h"

namespace ranking {

namespace {

// Keeps the reservation of a password check until its outcome is known, also on an exception.
class ReservedCheck {
 public:
  ReservedCheck(AttemptLimiter& givenLimiter, const std::string& givenAccount, const std::string& givenSource)
      : limiter(givenLimiter), account(givenAccount), source(givenSource) {}
  ~ReservedCheck() {
    // A reservation that cannot be settled (the database went away) keeps counting until it
    // expires: the safe side, and no reason to fail a request whose answer is already known.
    try {
      limiter.settle(account, source, wrong);
    } catch (const std::exception&) {
    }
  }
  ReservedCheck(const ReservedCheck&) = delete;
  ReservedCheck& operator=(const ReservedCheck&) = delete;
  void markWrong() { wrong = true; }

 private:
  AttemptLimiter& limiter;
  const std::string& account;
  const std::string& source;
  bool wrong = false;
};

std::string joined(const std::vector<BoardRow>& rows, auto&& field) {
  std::string list;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) list += ',';
    list += field(rows[i]);
  }
  return list;
}

}  // namespace

RankingService::RankingService(RankingStore& givenStore, PasswordHasher& givenHasher, AttemptLimiter& givenLimiter)
    : store(givenStore), hasher(givenHasher), limiter(givenLimiter) {}

RankingReply RankingService::answer(const platform::FormFields& fields, const std::string& source) {
  const auto parsed = RankingRequestParser::parse(fields);
  if (!parsed.request) return RankingReply::only(RankingReply::Outcome::INVALID, std::string(parsed.refusedField));
  try {
    if (const auto* sending = std::get_if<SendRanking>(&*parsed.request)) return send(*sending, source);
    return fetch(std::get<RequestRanking>(*parsed.request));
  } catch (const HasherBusy& busy) {
    return RankingReply::only(RankingReply::Outcome::BUSY, busy.what());
  } catch (const BusyError& error) {
    return RankingReply::only(RankingReply::Outcome::BUSY, error.what());
  } catch (const std::exception& error) {
    return RankingReply::only(RankingReply::Outcome::FAILED, error.what());
  }
}

RankingReply RankingService::send(const SendRanking& request, const std::string& source) {
  const ScoreRecord record{request.email,     request.nick, request.score,   request.hero,
                           request.heroLevel, request.pet,  request.petLevel, request.platform};
  // Two passes at most: a first send for a new address can lose the race to create the account
  // to another first send, and then has to pass that one's password.
  static constexpr int PASSES = 2;
  for (int pass = 0; pass < PASSES; ++pass) {
    std::string hash;
    bool created = false;
    if (auto stored = store.findPasswordHash(request.email)) {
      if (!limiter.reserve(request.email, source)) {
        return RankingReply::only(RankingReply::Outcome::TOO_MANY_ATTEMPTS);
      }
      ReservedCheck check(limiter, request.email, source);
      if (!hasher.verify(*stored, request.password)) {
        check.markWrong();
        return RankingReply::only(RankingReply::Outcome::PASSWORD_REFUSED);
      }
      if (hasher.needsRehash(*stored)) {
        // A hash from older parameters: replaced now that the password is known. The score below
        // is saved under whichever hash the account holds afterwards.
        std::string renewed = hasher.hash(request.password);
        if (store.replacePasswordHash(request.email, *stored, renewed)) *stored = std::move(renewed);
      }
      hash = std::move(*stored);
    } else {
      if (!limiter.admitNewAccount(source)) {
        return RankingReply::only(RankingReply::Outcome::TOO_MANY_ATTEMPTS, "new accounts from this source");
      }
      hash = hasher.hash(request.password);
      created = true;
    }
    if (store.saveScore(record, hash) == RankingStore::SaveResult::SAVED) {
      if (created) limiter.knownFrom(request.email, source);
      return RankingReply::only(RankingReply::Outcome::ACCEPTED);
    }
  }
  return RankingReply::only(RankingReply::Outcome::FAILED, "account changed during the send");
}

RankingReply RankingService::fetch(const RequestRanking& request) {
  Board board = store.board(TOP_ROWS, request.email);
  std::vector<BoardRow> rows = std::move(board.top);
  if (board.own) rows.push_back(std::move(*board.own));

  RankingReply reply = RankingReply::only(RankingReply::Outcome::ACCEPTED);
  reply.fields.emplace_back("nick", joined(rows, [](const BoardRow& row) { return row.nick; }));
  reply.fields.emplace_back("score", joined(rows, [](const BoardRow& row) { return std::to_string(row.score); }));
  reply.fields.emplace_back("character",
                            joined(rows, [](const BoardRow& row) { return std::to_string(row.hero); }));
  reply.fields.emplace_back("ranking",
                            joined(rows, [](const BoardRow& row) { return std::to_string(row.position); }));
  return reply;
}

}  // namespace ranking
