// Leaderboard replies as a hostile or broken network may deliver them: any body, delivered or not,
// handed to the store's send and fetch handlers through a client that answers at once. The form
// codec is checked on the way: whatever decodes must survive encoding and decoding again unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "GameData/GameData.h"
#include "platform/Platform.h"
#include "protocol/FormCodec.h"
#include "platform/net/HttpClient.h"
#include "platform/storage/CredentialStore.h"

namespace {

using fuzz_support::require;

// Keeps the one request in flight and completes it with whatever reply the input makes up.
class ReplayingHttpClient final : public platform::HttpClient {
 public:
  bool hasNetworkAccess(const std::string&) override { return true; }
  // Stores the completion instead of calling it, so the state between request and reply can be
  // checked. A second request before complete() would replace the first.
  std::optional<std::string> postForm(const std::string&, const std::string&, Completion done) override {
    pending = std::move(done);
    return std::nullopt;
  }
  void deliverCompletions() override {}

  bool hasPending() const { return static_cast<bool>(pending); }
  void complete(const platform::HttpReply& reply) {
    // The completion is moved out and the slot emptied before the call, so a handler that posts
    // again fills a free slot and its request is not wiped afterwards.
    Completion done = std::move(pending);
    pending = nullptr;
    done(reply);
  }

 private:
  Completion pending;
};

struct Harness {
  Harness() {
    // The platform takes ownership of the client, so the plain pointer is kept before the move.
    auto replaying = std::make_unique<ReplayingHttpClient>();
    client = replaying.get();
    platform::Platform::get().setHttp(std::move(replaying));
    data = std::make_unique<GameData>(scratch.path(), credentials);
    data->settleCredentials();
  }

  // Members are destroyed in reverse order: the game data goes first, while the credentials it was
  // given and its folder still exist.
  fuzz_support::ScratchDir scratch;
  platform::MemoryCredentialStore credentials;
  ReplayingHttpClient* client = nullptr;
  std::unique_ptr<GameData> data;
};

Harness& harness() {
  // One instance serves every input of the process, so what a run changes carries over unless it
  // is reset.
  static Harness instance;
  return instance;
}

void checkCodecRoundTrip(const std::string& body) {
  const auto fields = platform::FormCodec::decode(body);
  if (!fields) return;
  // Fields are compared, not text, because one value has several spellings: "%41" and "A" both
  // stand for A.
  const auto again = platform::FormCodec::decode(platform::FormCodec::encode(*fields));
  require(again.has_value(), "an encoded form decodes");
  require(*again == *fields, "decode(encode(fields)) == fields");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  Harness& h = harness();
  GameData& data = *h.data;
  FuzzedDataProvider input(bytes, size);
  const bool fetching = input.ConsumeBool();
  platform::HttpReply reply;
  reply.delivered = input.ConsumeBool();
  // An undelivered reply may still carry status 200 and a body that claims success, so the
  // handlers have to go by the delivered flag.
  reply.status = reply.delivered ? 200 : input.ConsumeIntegralInRange<long>(0, 599);
  reply.error = reply.delivered ? "" : "connection reset";
  reply.body = input.ConsumeRemainingBytesAsString();
  checkCodecRoundTrip(reply.body);

  // Cleared first, so rows or a sent mark found after the reply come from this run.
  data.ranking.clear();
  data.rankingSended = false;
  int callbacks = 0;
  bool succeeded = false;
  auto done = [&](bool success, const std::string&) {
    ++callbacks;
    succeeded = success;
  };
  if (fetching) {
    data.loadRankingData(done);
  } else {
    data.sendNewRankingData(done);
  }
  require(data.requestInProgress && h.client->hasPending(), "a request is under way");
  h.client->complete(reply);
  require(!data.requestInProgress, "a reply ends the request");

  if (fetching) {
    require(callbacks == 1, "a fetch reply is answered exactly once");
    require(succeeded || data.ranking.empty(), "a failed fetch leaves no rows");
    for (const Ranking& row : data.ranking) {
      require(row.getCharId() <= RankingRequests::MAX_CHAR_ID, "every row names a hero that exists");
    }
  } else {
    require(callbacks == 0, "a send reply calls nobody back");
    // This holds in one direction: a delivered reply may still leave the score unsent.
    require(!data.rankingSended || reply.delivered, "only a delivered reply marks the score as sent");
  }
  return 0;
}
