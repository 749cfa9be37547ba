#pragma once
#include <string>
#include <string_view>
#include <utility>

#include "protocol/FormCodec.h"

namespace ranking {

// What the service answers: the reply's form fields, and what became of the request (for the
// HTTP status and the log line).
struct RankingReply {
  enum class Outcome { ACCEPTED, PASSWORD_REFUSED, TOO_MANY_ATTEMPTS, INVALID, BUSY, FAILED };

  // Values of the reply's `success` field. The game takes "true" as done and "passFailed" as a
  // wrong password; every other value is a failure to it.
  static constexpr std::string_view SUCCESS_TRUE = "true";
  static constexpr std::string_view SUCCESS_PASSWORD_FAILED = "passFailed";
  static constexpr std::string_view SUCCESS_TOO_MANY_ATTEMPTS = "tooManyAttempts";
  static constexpr std::string_view SUCCESS_INVALID = "invalid";
  static constexpr std::string_view SUCCESS_ERROR = "error";
  // Too much work waiting (or the service stopping): nothing was done, try again shortly.
  static constexpr std::string_view SUCCESS_BUSY = "busy";

  Outcome outcome = Outcome::INVALID;
  platform::FormFields fields;
  std::string note;  // the refused field or the failure, for the log; never a secret

  static RankingReply only(Outcome outcome, std::string note = {}) {
    return {outcome, {{"success", std::string(successOf(outcome))}}, std::move(note)};
  }

  static std::string_view successOf(Outcome outcome) {
    switch (outcome) {
      case Outcome::ACCEPTED:
        return SUCCESS_TRUE;
      case Outcome::PASSWORD_REFUSED:
        return SUCCESS_PASSWORD_FAILED;
      case Outcome::TOO_MANY_ATTEMPTS:
        return SUCCESS_TOO_MANY_ATTEMPTS;
      case Outcome::INVALID:
        return SUCCESS_INVALID;
      case Outcome::BUSY:
        return SUCCESS_BUSY;
      case Outcome::FAILED:
        break;
    }
    return SUCCESS_ERROR;
  }
};

}  // namespace ranking
