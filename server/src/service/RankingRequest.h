#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace ranking {

// "sendRanking": the player's best run, sent with the account it belongs to.
struct SendRanking {
  std::string email;  // canonical form, see FieldRules::canonicalEmail
  std::string password;
  std::string nick;
  std::uint32_t score = 0;
  std::uint32_t hero = 0;
  std::uint32_t heroLevel = 0;
  std::uint32_t pet = 0;
  std::uint32_t petLevel = 0;
  std::string platform;
};

// "requestRanking": the board, seen by the given account (empty when the player has none yet).
struct RequestRanking {
  std::string email;
};

using RankingRequest = std::variant<SendRanking, RequestRanking>;

}  // namespace ranking
