/*
 * Posts forms to the leaderboard service and turns the replies into store state. Both requests go
 * through startRequest, which fills the callback slot, checks the network and raises
 * requestInProgress; the reply comes back through the handler passed to it, which lowers that flag
 * first. A send may have to wait for the account, while a fetch starts at once. A fetch reports
 * its outcome through the slot; a send uses the slot only when it can't start, and its success
 * shows as rankingSended in the store.
 */
#include "GameData/RankingRequests.h"

#include <cmath>
#include <cstdlib>

#include "GameData/GameData.h"
#include "platform/Platform.h"
#include "platform/net/HttpClient.h"
#include "platform/system/Log.h"
#include "protocol/FormCodec.h"
#include "protocol/LeaderboardFields.h"

namespace {
using F = protocol::LeaderboardFields;

// Empty pieces are kept so that an index means the same row in each list: "a,,b" gives "a", "" and
// "b", and an empty text gives one empty piece.
std::vector<std::string> splitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    auto comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

// The first field of that name wins; a missing one reads as empty, just like a field sent without
// a value.
std::string fieldOf(const platform::FormFields& fields, const std::string& name) {
  for (const auto& [key, value] : fields) {
    if (key == name) return value;
  }
  return {};
}

// A hero id as the service sent it: a number with its fraction dropped; anything else, or an id
// outside the heroes, is hero 0.
unsigned heroIdOf(const std::string& text) {
  if (text.empty()) return 0;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it can't use, so "3x" is refused here, while "inf" and
  // "nan" parse in full and need the finite check. "3.7" passes and gives 3.
  if (end != text.c_str() + text.size() || !std::isfinite(value) || value < 0) return 0;
  double whole = std::floor(value);
  // Compared while still a double, because casting a value beyond the range of unsigned is
  // undefined.
  return whole > RankingRequests::MAX_CHAR_ID ? 0 : static_cast<unsigned>(whole);
}
}  // namespace

// self holds a pointer to this object, and pending work keeps only weak references to it, so they
// expire when the object is destroyed.
RankingRequests::RankingRequests(GameData& store)
    : serverAddress(QUIB_RANKING_SERVER), supportSite(QUIB_SUPPORT_SITE), data(store),
      self(std::make_shared<RankingRequests*>(this)) {}

RankingRequests::~RankingRequests() = default;

std::string RankingRequests::endpoint() const {
  std::string base = serverAddress;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + RANKING_PATH;
}

platform::HttpClient* RankingRequests::client() const { return platform::Platform::get().http(); }

void RankingRequests::callSlot(bool success, const std::string& message) {
  // The slot may be replaced by a request that the callback itself starts.
  Callback callback = loadRankingCallback;
  if (callback) callback(success, message);
}

void RankingRequests::startRequest(Callback doneCall, const std::vector<std::pair<std::string, std::string>>& fields,
                                   ReplyHandler onReply,
                                   const std::string& startFailurePrefix) {
  // Set before the network check so that an immediate failure reaches this caller rather than the
  // previous one.
  loadRankingCallback = std::move(doneCall);
  std::string url = endpoint();
  platform::HttpClient* http = client();
  if (!http || !http->hasNetworkAccess(url)) {
    data.requestInProgress = false;
    callSlot(false, MSG_NO_NETWORK);
    return;
  }
  data.requestInProgress = true;
  std::weak_ptr<RankingRequests*> alive = self;
  auto failed = http->postForm(url, platform::FormCodec::encode(fields), [alive, onReply](const platform::HttpReply& reply) {
    if (auto owner = alive.lock()) ((*owner)->*onReply)(reply);
  });
  if (failed) {
    // Lowered before the callback runs, so that the flag raised by a request started from there
    // stays up.
    data.requestInProgress = false;
    callSlot(false, startFailurePrefix + *failed);
  }
}

void RankingRequests::sendNewRankingData(Callback doneCall) {
  if (!data.accountKnown()) {
    // The password is still on its way from protected storage: the send waits for that read on the
    // keyring's worker (the frame goes on), then starts with the account as it is then.
    data.requestInProgress = true;
    std::weak_ptr<RankingRequests*> alive = self;
    data.whenAccountKnown([alive, doneCall = std::move(doneCall)]() mutable {
      if (auto owner = alive.lock()) (*owner)->startSend(std::move(doneCall));
    });
    return;
  }
  startSend(std::move(doneCall));
}

void RankingRequests::startSend(Callback doneCall) {
  // The account and the best score as they are when the request starts.
  const Score& best = data.getScore(0);
  startRequest(std::move(doneCall),
               {
                   {F::TYPE, F::SEND_RANKING},
                   {F::USER_ID, data.userId},
                   {F::USER_PASS, data.userPass},
                   {F::USER_NICK, data.userNick},
                   {F::SCORE, std::to_string(best.score)},
                   {F::PLATFORM, PLATAFORM},
                   {F::HERO, std::to_string(best.charId)},
                   {F::HERO_LEVEL, std::to_string(best.charLvl)},
                   {F::PET, std::to_string(best.petId)},
                   {F::PET_LEVEL, std::to_string(best.petLvl)},
               },
               &RankingRequests::onSendReply, MSG_SEND_START_FAILED);
}

std::string RankingRequests::failureReason(const platform::HttpReply& reply) {
  switch (reply.failure) {
    case platform::HttpFailure::TIMED_OUT:
      return REASON_TIMED_OUT;
    case platform::HttpFailure::ERROR_STATUS:
      return REASON_ERROR_STATUS + " (HTTP " + std::to_string(reply.status) + ")";
    case platform::HttpFailure::UNREADABLE:
      return REASON_UNREADABLE;
    case platform::HttpFailure::UNREACHABLE:
    // NONE shares the unreachable text, so an undelivered reply without a stated cause still gets
    // a reason.
    case platform::HttpFailure::NONE:
      break;
  }
  return REASON_UNREACHABLE;
}

void RankingRequests::onSendReply(const platform::HttpReply& reply) {
  data.requestInProgress = false;
  if (!reply.delivered) {
    platform::debugLine("ranking send failed: " + failureReason(reply) + " (" + reply.error + ")");
    return;
  }
  auto fields = platform::FormCodec::decode(reply.body);
  // A reply that can't be decoded or lacks the success value leaves rankingSended as it was.
  if (fields && fieldOf(*fields, F::SUCCESS) == F::SUCCESS_TRUE) data.rankingSended = true;
}

void RankingRequests::loadRankingData(Callback doneCall) {
  startRequest(std::move(doneCall), {{F::TYPE, F::REQUEST_RANKING}, {F::USER_ID, data.userId}}, &RankingRequests::onFetchReply,
               MSG_FETCH_START_FAILED + supportSite + MSG_ERROR_CODE);
}

void RankingRequests::onFetchReply(const platform::HttpReply& reply) {
  data.requestInProgress = false;
  if (!reply.delivered) {
    // The player reads the plain reason; the library's own words go to the debug output.
    platform::debugLine("ranking fetch failed: " + reply.error);
    callSlot(false, MSG_FETCH_FAILED + " " + failureReason(reply));
    return;
  }
  auto fields = platform::FormCodec::decode(reply.body);
  if (!fields) {
    callSlot(false, MSG_FETCH_FAILED + " " + REASON_UNREADABLE);
    return;
  }
  std::string success = fieldOf(*fields, F::SUCCESS);
  // Tested ahead of the general failure below, which would otherwise catch this value too.
  if (success == F::SUCCESS_WRONG_PASSWORD) {
    callSlot(false, MSG_WRONG_PASSWORD);
    return;
  }
  if (success != F::SUCCESS_TRUE) {
    callSlot(false, MSG_FETCH_FAILED);
    return;
  }
  // An empty board sends an empty list, which is no rows rather than one row without a nick.
  std::string nickList = fieldOf(*fields, F::BOARD_NICK);
  auto nicks = nickList.empty() ? std::vector<std::string>{} : splitAtCommas(nickList);
  auto scores = splitAtCommas(fieldOf(*fields, F::BOARD_SCORE));
  auto heroes = splitAtCommas(fieldOf(*fields, F::BOARD_HERO));
  auto positions = splitAtCommas(fieldOf(*fields, F::BOARD_PLACE));
  auto at = [](const std::vector<std::string>& list, std::size_t i) { return i < list.size() ? list[i] : std::string(); };
  std::vector<Ranking> rows;
  // The nick list sets the number of rows. Missing entries in the other lists read as empty: nicks
  // "a,b" with scores "90" and heroes "2" give b an empty score and hero 0. Surplus entries are
  // ignored.
  for (std::size_t i = 0; i < nicks.size(); ++i) {
    rows.emplace_back(nicks[i], at(positions, i), at(scores, i), heroIdOf(at(heroes, i)));
  }
  // Replaced only once the rows are complete and before the callback, so a failed fetch keeps the
  // old board and the callback sees the new one.
  data.ranking = std::move(rows);
  callSlot(true, "");
}
