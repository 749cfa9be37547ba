#pragma once
#include <optional>
#include <string_view>

#include "RankingRequest.h"
#include "protocol/FormCodec.h"

namespace ranking {

// Turns a decoded form into a checked request, or names the first field that is missing or out of
// bounds. Nothing that fails here is ever looked up or stored.
class RankingRequestParser {
 public:
  struct Result {
    std::optional<RankingRequest> request;
    std::string_view refusedField;  // set when request is empty
  };

  static constexpr std::string_view SEND_TYPE = "sendRanking";
  static constexpr std::string_view FETCH_TYPE = "requestRanking";

  static Result parse(const platform::FormFields& fields);

 private:
  class FieldReader;
  static Result parseSend(FieldReader& reader);
  static Result parseFetch(FieldReader& reader);
};

}  // namespace ranking
