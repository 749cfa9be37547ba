#pragma once
#include "AttemptLimiter.h"
#include "PasswordHasher.h"
#include "RankingReply.h"
#include "RankingRequest.h"
#include "RankingStore.h"
#include "protocol/FormCodec.h"

namespace ranking {

// The leaderboard's rules, free of HTTP: request fields in, reply fields out.
class RankingService {
 public:
  static constexpr std::size_t TOP_ROWS = 10;

  RankingService(RankingStore& store, PasswordHasher& hasher, AttemptLimiter& limiter);

  // Safe to call from many threads at once. `source` is who the attempt limits count the request
  // against (the client's address, see SourceAddress).
  RankingReply answer(const platform::FormFields& fields, const std::string& source = {});

 private:
  RankingReply send(const SendRanking& request, const std::string& source);
  RankingReply fetch(const RequestRanking& request);

  RankingStore& store;
  PasswordHasher& hasher;
  AttemptLimiter& limiter;
};

}  // namespace ranking
