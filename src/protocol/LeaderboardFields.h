#pragma once

namespace protocol {

// The leaderboard's form fields and their fixed values, spelt once for the game and the service.
struct LeaderboardFields {
  static constexpr const char* PATH = "/ranking.php";

  // Requests: TYPE says which; the account is USER_ID (the e-mail address) and USER_PASS.
  static constexpr const char* TYPE = "type";
  static constexpr const char* SEND_RANKING = "sendRanking";
  static constexpr const char* REQUEST_RANKING = "requestRanking";
  static constexpr const char* USER_ID = "userId";
  static constexpr const char* USER_PASS = "userPass";
  static constexpr const char* USER_NICK = "userNick";
  static constexpr const char* SCORE = "score";
  static constexpr const char* PLATFORM = "plataform";
  static constexpr const char* HERO = "charName";
  static constexpr const char* HERO_LEVEL = "charLvl";
  static constexpr const char* PET = "petName";
  static constexpr const char* PET_LEVEL = "petLvl";

  // Replies: SUCCESS, and for a board its rows as comma-separated lists of equal length.
  static constexpr const char* SUCCESS = "success";
  static constexpr const char* SUCCESS_TRUE = "true";
  static constexpr const char* SUCCESS_WRONG_PASSWORD = "passFailed";
  static constexpr const char* BOARD_NICK = "nick";
  static constexpr const char* BOARD_SCORE = "score";
  static constexpr const char* BOARD_HERO = "character";
  static constexpr const char* BOARD_PLACE = "ranking";
};

}  // namespace protocol
