#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "protocol/AccountRules.h"
#include "protocol/LeaderboardFields.h"

class GameData;

namespace platform {
class HttpClient;
struct HttpReply;
}  // namespace platform

// The two leaderboard requests of the store: sending the best score with the account, and fetching the
// board into the store's rows. Both share one callback slot; replies are handled on the frame thread.
class RankingRequests {
 public:
  using Callback = std::function<void(bool success, const std::string& message)>;

  static constexpr const char* RANKING_PATH = protocol::LeaderboardFields::PATH;
  static constexpr const char* PLATAFORM = "android";  // what the service expects from every platform
  static constexpr unsigned MAX_CHAR_ID = protocol::AccountRules::MAX_HERO_ID;
  static inline const std::string MSG_NO_NETWORK =
      "There was a problem to retrieve ranking data: Check your internet connection";
  static inline const std::string MSG_SEND_START_FAILED =
      "There was a problem to retrieve ranking data: Check your internet connection : ";
  static inline const std::string MSG_FETCH_START_FAILED = "There was a problem to retrieve ranking data... report in ";
  static inline const std::string MSG_ERROR_CODE = " with the error code:";
  static inline const std::string MSG_WRONG_PASSWORD = "Wrong Password";
  static inline const std::string MSG_FETCH_FAILED = "There was a problem to retrieve ranking data:";
  // What follows that message when the request came to nothing, in place of the network library's text.
  static inline const std::string REASON_UNREACHABLE = "cannot reach the leaderboard";
  static inline const std::string REASON_TIMED_OUT = "no answer in time";
  static inline const std::string REASON_ERROR_STATUS = "the leaderboard answered with an error";
  static inline const std::string REASON_UNREADABLE = "an answer the game cannot read";

  // The plain reason for a request that brought no usable reply.
  static std::string failureReason(const platform::HttpReply& reply);

  explicit RankingRequests(GameData& store);
  ~RankingRequests();

  void sendNewRankingData(Callback doneCall);
  void loadRankingData(Callback doneCall);

  // The service's base address (build setting, or --ranking-url) and the support site named in errors.
  std::string serverAddress;
  std::string supportSite;

 private:
  using ReplyHandler = void (RankingRequests::*)(const platform::HttpReply&);
  // Shared by both requests: the callback slot, the network check, the flag and the start failure.
  void startRequest(Callback doneCall, const std::vector<std::pair<std::string, std::string>>& fields,
                    ReplyHandler onReply, const std::string& startFailurePrefix);
  void startSend(Callback doneCall);
  platform::HttpClient* client() const;
  std::string endpoint() const;
  void callSlot(bool success, const std::string& message);
  void onSendReply(const platform::HttpReply& reply);
  void onFetchReply(const platform::HttpReply& reply);

  GameData& data;
  Callback loadRankingCallback;
  // Replies that arrive after the store is gone find this expired and do nothing.
  std::shared_ptr<RankingRequests*> self;
};
