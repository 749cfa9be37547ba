// The service on loopback against clients that hold connections, drip, flood or guess. Several
// loopback addresses stand for different clients.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "LoopbackClient.h"
#include "RankingHttpServer.h"
#include "SourceAddress.h"
#include "TestSupport.h"

namespace ranking {
namespace {

using test::exchange;
using test::LoopbackClient;
using test::RawReply;

// The service with its HTTP front on a free loopback port.
struct FrontRig {
  // Members are built in the order they are declared further down, so rig and log exist before the
  // server is made from them, and the server is destroyed before either.
  explicit FrontRig(test::Backend backend, const HttpLimits& http = {}, const AttemptLimits& attempts = {})
      : rig(backend, attempts), server(rig.service, log, std::nullopt, http) {
    port = server.start("127.0.0.1", 0);
  }
  ~FrontRig() { server.stop(); }

  // Waits (bounded) until the server has taken `count` connections.
  bool waitForOpenConnections(std::size_t count) const {
    // 3000 tries 10 ms apart give up after about 30 seconds. The count is read once more for the
    // result, since the loop also ends when the tries run out.
    static constexpr int TRIES = 3000;
    for (int i = 0; i < TRIES && server.openConnections() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return server.openConnections() >= count;
  }
  // Waits (bounded) until connections that clients closed are gone on the server too.
  bool waitForAtMostOpenConnections(std::size_t count) const {
    static constexpr int TRIES = 3000;
    for (int i = 0; i < TRIES && server.openConnections() > count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return server.openConnections() <= count;
  }
  std::string logged() const { return logText.str(); }

  test::ServiceRig rig;
  std::ostringstream logText;
  RequestLog log{logText};
  RankingHttpServer server;
  int port = 0;
};

// Gives the value of the first success field. A body that cannot be decoded or has no such field
// yields a text that matches no expected result, so the comparison in a test fails and shows what
// came back.
std::string successOf(const RawReply& reply) {
  const auto fields = platform::FormCodec::decode(reply.body);
  if (!fields) return "unreadable: " + reply.body;
  for (const auto& [name, value] : *fields) {
    if (name == "success") return value;
  }
  return "no success field";
}

TEST(HostileClientTest, AFetchFromAnotherAddressIsAnsweredWhileIdleSlowAndKeptAliveConnectionsAreHeld) {
  FrontRig front(test::Backend::SQLITE);
  static constexpr int IDLE = 200;
  static constexpr int SLOW = 50;
  static constexpr int KEPT_ALIVE = 50;
  std::vector<std::unique_ptr<LoopbackClient>> held;
  for (int i = 0; i < IDLE; ++i) held.push_back(std::make_unique<LoopbackClient>("127.0.0.2", front.port));
  for (int i = 0; i < SLOW; ++i) {
    held.push_back(std::make_unique<LoopbackClient>("127.0.0.4", front.port));
    // The request breaks off inside the header name Host, so the server has begun a request it
    // cannot finish.
    ASSERT_TRUE(held.back()->send("POST /ranking.php HTTP/1.1\r\nHo"));
  }
  for (int i = 0; i < KEPT_ALIVE; ++i) {
    held.push_back(std::make_unique<LoopbackClient>("127.0.0.5", front.port));
    ASSERT_TRUE(held.back()->send(LoopbackClient::post(test::fetchFields(""))));
    // Reading the reply first makes sure the request is over, which leaves the connection open but
    // idle.
    ASSERT_EQ(RawReply::of(held.back()->readReply()).status, 200) << "kept-alive connection " << i;
  }
  ASSERT_TRUE(front.waitForOpenConnections(IDLE + SLOW + KEPT_ALIVE));

  const RawReply reply = exchange("127.0.0.3", front.port, test::fetchFields(""));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(successOf(reply), "true");
}

TEST(HostileClientTest, IdleAndDrippingConnectionsAreClosed) {
  HttpLimits limits;
  // The two bounds differ so that each can be the one that applies: silence ends a connection
  // after 500 ms, while a request that keeps arriving is ended only by the 1000 ms deadline.
  limits.requestDeadline = std::chrono::milliseconds(1000);
  limits.idleTimeout = std::chrono::milliseconds(500);
  FrontRig front(test::Backend::SQLITE, limits);

  LoopbackClient idle("127.0.0.2", front.port);
  const auto idleEnd = idle.readToEnd();
  EXPECT_TRUE(idleEnd.closed) << "a connection that never sends is closed";
  EXPECT_TRUE(idleEnd.bytes.empty());

  LoopbackClient keptAlive("127.0.0.2", front.port);
  ASSERT_TRUE(keptAlive.send(LoopbackClient::post(test::fetchFields(""))));
  ASSERT_EQ(RawReply::of(keptAlive.readReply()).status, 200);
  EXPECT_TRUE(keptAlive.readToEnd().closed) << "a kept-alive connection is closed once idle too long";

  // One byte every 100 ms never leaves the connection idle, but never finishes the request in time.
  LoopbackClient dripping("127.0.0.3", front.port);
  // At the pace used below the deadline passes after about ten bytes, when the server has seen
  // little more than POST /rank.
  const std::string request = LoopbackClient::post(test::fetchFields(""));
  bool cutOff = false;
  for (const char byte : request) {
    // A send can still succeed after the server has closed, as the bytes only have to reach the
    // local socket buffer; hence the check below accepts either a failed send or a close seen
    // while reading.
    if (!dripping.send(std::string(1, byte))) {
      cutOff = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const auto dripEnd = dripping.readToEnd();
  EXPECT_TRUE(cutOff || dripEnd.closed) << "the dripping request is cut off";
  EXPECT_EQ(dripEnd.bytes.find("success=true"), std::string::npos) << "and never answered";
  EXPECT_NE(front.logged().find(" 408 "), std::string::npos) << front.logged();

  const RawReply after = exchange("127.0.0.4", front.port, test::fetchFields(""));
  EXPECT_EQ(after.status, 200);
}

TEST(HostileClientTest, TlsHandshakesFallUnderTheRequestDeadline) {
  test::TemporaryDirectory directory;
  const std::string certificate = (directory / "cert.pem").string();
  const std::string key = (directory / "key.pem").string();
  // Makes a key and a self-signed certificate valid for one day. The paths are in single quotes
  // for the shell, and the tool's output is thrown away because only its exit status counts.
  const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" +
                              key + "' -out '" + certificate + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "the openssl tool is not available";
  test::ServiceRig rig(test::Backend::SQLITE);
  std::ostringstream logText;
  RequestLog log(logText);
  HttpLimits limits;
  limits.requestDeadline = std::chrono::milliseconds(1000);
  RankingHttpServer server(rig.service, log, RankingHttpServer::TlsFiles{certificate, key}, limits);
  const int port = server.start("127.0.0.1", 0);

  LoopbackClient silent("127.0.0.2", port);
  EXPECT_TRUE(silent.readToEnd().closed) << "a handshake that never starts";
  // The first bytes of a ClientHello record, then nothing more.
  LoopbackClient stalled("127.0.0.3", port);
  // The length 6 is given because the fifth byte is NUL; without it the string would end after
  // four bytes.
  ASSERT_TRUE(stalled.send(std::string("\x16\x03\x01\x02\x00\x01", 6)));
  EXPECT_TRUE(stalled.readToEnd().closed) << "a handshake that stalls";
  server.stop();
}

TEST(HostileClientTest, OversizedRequestsAreRefusedAndClosedWithoutReadingThem) {
  FrontRig front(test::Backend::SQLITE);
  const std::string head = "POST /ranking.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                           "Content-Type: application/x-www-form-urlencoded\r\n";
  std::string manyLines;
  for (int i = 0; i < 65; ++i) manyLines += "X-Line-" + std::to_string(i) + ": 1\r\n";
  struct Case {
    const char* label;
    std::string request;
    int status;
  };
  // None of these requests carries a body, not even those that declare one, so a reply shows that
  // the server decided on the header section alone. The last length, 8193, is 8 KiB plus one byte.
  const Case cases[] = {
      {"a header line over 8 KiB", head + "X-Pad: " + std::string(9000, 'a') + "\r\nContent-Length: 0\r\n\r\n", 431},
      {"65 header lines", head + manyLines + "Content-Length: 0\r\n\r\n", 431},
      {"a declared length of 10^9, body never sent", head + "Content-Length: 1000000000\r\n\r\n", 413},
      {"a declared length one over the limit", head + "Content-Length: 8193\r\n\r\n", 413},
  };
  for (const auto& testCase : cases) {
    LoopbackClient client("127.0.0.2", front.port);
    ASSERT_TRUE(client.send(testCase.request)) << testCase.label;
    const auto received = client.readToEnd();
    const RawReply reply = RawReply::of(received.bytes);
    EXPECT_EQ(reply.status, testCase.status) << testCase.label;
    EXPECT_EQ(reply.body, "success=invalid") << testCase.label;
    EXPECT_TRUE(received.closed) << testCase.label;
  }
}

TEST(HostileClientTest, FloodsOfHeaderLinesAndChunksAreCutOffAsTheyArrive) {
  FrontRig front(test::Backend::SQLITE);
  struct Case {
    const char* label;
    std::string start;
    std::string repeated;
    std::size_t repeats;
    const char* logged;
  };
  // The chunk size is written in hex: 4000 is 16384 bytes. With the size line and line ends a
  // chunk takes 16392 bytes, so the second case below repeats it 12201 times.
  const std::string chunk = "4000\r\n" + std::string(0x4000, 'x') + "\r\n";
  const Case cases[] = {
      {"a million header lines", "POST /ranking.php HTTP/1.1\r\nHost: 127.0.0.1\r\n", "X-Header-Line: value\r\n", 1'000'000,
       " 431 "},
      {"200 MB of chunks",
       "POST /ranking.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
       "Transfer-Encoding: chunked\r\n\r\n",
       chunk, 200'000'000 / chunk.size(), " 413 "},
  };
  for (const auto& testCase : cases) {
    LoopbackClient client("127.0.0.2", front.port);
    ASSERT_TRUE(client.send(testCase.start));
    std::size_t sent = 0;
    // In batches, so the loop ends soon after the server stops reading.
    static constexpr std::size_t BATCH = 64;
    std::string batch;
    for (std::size_t i = 0; i < BATCH; ++i) batch += testCase.repeated;
    bool cutOff = false;
    // The count is rounded up to whole batches: 12201 chunks would go out as 191 batches of 64, or
    // 12224 chunks. A flood taken in full thus fails the size check further down.
    for (std::size_t i = 0; i < testCase.repeats; i += BATCH) {
      if (!client.send(batch)) {
        cutOff = true;
        break;
      }
      sent += batch.size();
    }
    const auto end = client.readToEnd();
    EXPECT_TRUE(cutOff || end.closed) << testCase.label;
    EXPECT_LT(sent, testCase.repeats * testCase.repeated.size()) << testCase.label << ": the whole flood was taken";
    // The status is looked for in the log, because a connection closed under a client still
    // sending may be reset and its reply lost. The two cases expect different codes, so the first
    // one's log line cannot satisfy the second.
    EXPECT_NE(front.logged().find(testCase.logged), std::string::npos) << testCase.label << "\n" << front.logged();
  }
  EXPECT_EQ(exchange("127.0.0.3", front.port, test::fetchFields("")).status, 200);
}

TEST(HostileClientTest, ConnectionsOverTheBoundsAreClosedAtOnce) {
  HttpLimits limits;
  limits.connectionsPerSource = 3;
  limits.connections = 5;
  FrontRig front(test::Backend::SQLITE, limits);
  std::vector<std::unique_ptr<LoopbackClient>> held;
  for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<LoopbackClient>("127.0.0.2", front.port));
  // The three must be counted first, or the fourth could be taken in place of one of them.
  ASSERT_TRUE(front.waitForOpenConnections(3));

  LoopbackClient fourthFromOneSource("127.0.0.2", front.port);
  const auto refused = fourthFromOneSource.readToEnd();
  EXPECT_TRUE(refused.closed);
  EXPECT_TRUE(refused.bytes.empty());

  for (int i = 0; i < 2; ++i) held.push_back(std::make_unique<LoopbackClient>("127.0.0.3", front.port));
  ASSERT_TRUE(front.waitForOpenConnections(5));
  // This address has no other connection, so only the total of five, three plus two, can turn it
  // away.
  LoopbackClient overTheTotal("127.0.0.4", front.port);
  EXPECT_TRUE(overTheTotal.readToEnd().closed);

  // The held connections are served as usual.
  ASSERT_TRUE(held[0]->send(LoopbackClient::post(test::fetchFields(""))));
  EXPECT_EQ(RawReply::of(held[0]->readReply()).status, 200);
}

class AttemptOverHttpTest : public ::testing::TestWithParam<test::Backend> {
 protected:
  void SetUp() override {
    if (const auto reason = test::unavailable(GetParam())) GTEST_SKIP() << *reason;
  }
};

TEST_P(AttemptOverHttpTest, TheOwnerIsNotLockedOutByGuessesFromElsewhere) {
  AttemptLimits attempts;
  // High enough for the first address to hit its own bound of ten before the account's bound over
  // all sources is reached, so the two can be told apart.
  attempts.accountWrong = 20;
  FrontRig front(GetParam(), {}, attempts);
  const auto owner = test::sendFields("owner@example.com", "right-password", "Owner", 100);
  const auto guess = test::sendFields("owner@example.com", "guess", "Owner", 100);
  ASSERT_EQ(successOf(exchange("127.0.0.3", front.port, owner)), "true");

  // One address: ten guesses, then refused at once.
  for (int i = 0; i < 15; ++i) {
    const RawReply reply = exchange("127.0.0.2", front.port, guess);
    EXPECT_EQ(successOf(reply), i < 10 ? "passFailed" : "tooManyAttempts") << "guess " << i;
    if (i >= 10) {
      EXPECT_EQ(reply.status, 429);
    }
  }
  // Many addresses: the bound over all sources stops them.
  std::size_t checked = 10;
  for (int address = 10; address < 14; ++address) {
    for (int i = 0; i < 10; ++i) {
      const std::string result = successOf(exchange("127.0.0.1" + std::to_string(address), front.port, guess));
      EXPECT_EQ(result, checked < attempts.accountWrong ? "passFailed" : "tooManyAttempts") << address << " " << i;
      if (result == "passFailed") ++checked;
    }
  }
  EXPECT_EQ(successOf(exchange("127.0.0.30", front.port, owner)), "tooManyAttempts")
      << "an address the account was never used from falls under the bound";
  EXPECT_EQ(successOf(exchange("127.0.0.3", front.port, owner)), "true") << "the owner's own address does not";
}

TEST_P(AttemptOverHttpTest, SprayingFromOneAddressIsRefused) {
  FrontRig front(GetParam());
  // The guesses go round the accounts, so one account sees only ten of the 200; what has to stop
  // them is the count for the sending address.
  static constexpr int ACCOUNTS = 20;
  static constexpr int GUESSES = 200;
  for (int account = 0; account < ACCOUNTS; ++account) {
    const auto fields = test::sendFields("player" + std::to_string(account) + "@example.com", "secret", "Player", 1);
    ASSERT_EQ(successOf(exchange("127.0.0.3", front.port, fields)), "true");
  }
  std::size_t checked = 0;
  std::size_t refused = 0;
  for (int i = 0; i < GUESSES; ++i) {
    const auto fields =
        test::sendFields("player" + std::to_string(i % ACCOUNTS) + "@example.com", "guess" + std::to_string(i),
                         "Player", 1);
    const std::string result = successOf(exchange("127.0.0.2", front.port, fields));
    if (result == "passFailed") ++checked;
    if (result == "tooManyAttempts") ++refused;
  }
  // This count and the next add up to all 200 guesses, so no guess got a third kind of result.
  EXPECT_EQ(checked, AttemptLimits::DEFAULT_SOURCE_WRONG);
  EXPECT_EQ(refused, GUESSES - AttemptLimits::DEFAULT_SOURCE_WRONG);
  EXPECT_EQ(successOf(exchange("127.0.0.3", front.port, test::sendFields("player0@example.com", "secret", "Player", 2))),
            "true");
}

TEST_P(AttemptOverHttpTest, NewAccountsAreCountedPerSource) {
  AttemptLimits attempts;
  attempts.sourceNewAccounts = 3;
  FrontRig front(GetParam(), {}, attempts);
  // Accounts 0 to 2 are created and number 3 is refused. Another address then still gets its
  // account, which shows that the count is kept per source.
  for (int i = 0; i < 4; ++i) {
    const auto fields = test::sendFields("junk" + std::to_string(i) + "@example.com", "secret", "Junk", 1);
    EXPECT_EQ(successOf(exchange("127.0.0.2", front.port, fields)), i < 3 ? "true" : "tooManyAttempts") << i;
  }
  EXPECT_EQ(successOf(exchange("127.0.0.3", front.port, test::sendFields("real@example.com", "secret", "Real", 1))),
            "true");
}

TEST_P(AttemptOverHttpTest, BehindTheTrustedProxyTheAppendedAddressCounts) {
  HttpLimits limits;
  limits.trustedProxy = "127.0.0.5";
  // Low on purpose: the four proxy connections near the end exceed it and are still served, while
  // a third one from another address is closed.
  limits.connectionsPerSource = 2;
  FrontRig front(GetParam(), limits);
  ASSERT_EQ(successOf(exchange("127.0.0.5", front.port, test::sendFields("a@example.com", "secret", "Anna", 1),
                               "X-Forwarded-For: 198.51.100.20\r\n")),
            "true");
  // The client may put anything in front; only the entry the proxy appended counts.
  for (int i = 0; i < 12; ++i) {
    // The first entry changes with each request while the last stays the same. Were the first one
    // counted, each guess would seem to come from a new source and this bound would not be
    // reached; counting the last refuses from the eleventh on.
    const std::string forged = "X-Forwarded-For: 10.0.0." + std::to_string(i) + ", 198.51.100.9\r\n";
    const auto reply = exchange("127.0.0.5", front.port, test::sendFields("a@example.com", "guess", "Anna", 1), forged);
    EXPECT_EQ(successOf(reply), i < 10 ? "passFailed" : "tooManyAttempts") << i;
  }
  // Same connection address as the guesses but another forwarded one, so the refusal must not
  // spill over to this client.
  EXPECT_EQ(successOf(exchange("127.0.0.5", front.port, test::sendFields("a@example.com", "secret", "Anna", 2),
                               "X-Forwarded-For: 198.51.100.20\r\n")),
            "true");
  EXPECT_EQ(exchange("127.0.0.5", front.port, test::fetchFields("")).status, 400)
      << "a request through the proxy without the header has no client address";
  EXPECT_EQ(successOf(exchange("127.0.0.6", front.port, test::fetchFields(""), "X-Forwarded-For: 198.51.100.9\r\n")),
            "true")
      << "anyone else's header is ignored";

  // The proxy's own connections are not bound per source; others' are.
  std::vector<std::unique_ptr<LoopbackClient>> fromProxy;
  for (int i = 0; i < 4; ++i) fromProxy.push_back(std::make_unique<LoopbackClient>("127.0.0.5", front.port));
  for (auto& connection : fromProxy) {
    ASSERT_TRUE(connection->send(
        LoopbackClient::post(test::fetchFields(""), "X-Forwarded-For: 198.51.100.1\r\n")));
    EXPECT_EQ(RawReply::of(connection->readReply()).status, 200);
  }
  ASSERT_TRUE(front.waitForAtMostOpenConnections(fromProxy.size()));
  LoopbackClient first("127.0.0.6", front.port);
  LoopbackClient second("127.0.0.6", front.port);
  ASSERT_TRUE(front.waitForOpenConnections(6));
  LoopbackClient third("127.0.0.6", front.port);
  EXPECT_TRUE(third.readToEnd().closed);
}

INSTANTIATE_TEST_SUITE_P(Backends, AttemptOverHttpTest,
                         ::testing::Values(test::Backend::SQLITE, test::Backend::POSTGRES), test::backendName);

// A store whose first password lookup waits until the test lets it go, to hold a send in flight.
class GatedStore final : public RankingStore {
 public:
  explicit GatedStore(RankingStore& wrapped) : inner(wrapped) {}
  std::optional<std::string> findPasswordHash(const std::string& email) override {
    std::unique_lock lock(mutex);
    entered = true;
    changed.notify_all();
    // Lookups that arrive before open() wait here; afterwards they pass straight through, as
    // opened is never reset.
    changed.wait(lock, [this] { return opened; });
    return inner.findPasswordHash(email);
  }
  using RankingStore::saveScore;
  // An override hides other functions of the same name in the base class; the using declaration
  // above keeps them callable.
  SaveResult saveScore(const ScoreRecord& record, const std::string& passwordHash, AccountRow& saved) override {
    return inner.saveScore(record, passwordHash, saved);
  }
  bool replacePasswordHash(const std::string& email, const std::string& oldHash,
                           const std::string& newHash) override {
    return inner.replacePasswordHash(email, oldHash, newHash);
  }
  // Forwarded without the gate, so a fetch can be answered while a send is held in the password
  // lookup.
  Board board(std::size_t topCount, const std::string& viewerEmail) override {
    return inner.board(topCount, viewerEmail);
  }
  void forEachAccount(const std::function<void(const AccountRow&)>& visit) override { inner.forEachAccount(visit); }
  std::uint64_t importAccounts(const std::vector<AccountRow>& rows) override { return inner.importAccounts(rows); }
  bool waitUntilEntered() {
    std::unique_lock lock(mutex);
    // False after 30 seconds without a lookup, so the test can fail with a message rather than
    // hang.
    return changed.wait_for(lock, std::chrono::seconds(30), [this] { return entered; });
  }
  void open() {
    std::lock_guard lock(mutex);
    opened = true;
    changed.notify_all();
  }

 private:
  RankingStore& inner;
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool opened = false;
};

TEST(HostileClientTest, SendsBeyondTheQueueAreAnsweredBusyWhileFetchesGoOn) {
  test::ServiceRig rig(test::Backend::SQLITE);
  GatedStore gated(rig.store());
  // A service of its own is built here, since the store it uses has to be the gated one.
  RankingService service(gated, rig.hasher, rig.backend.limiter());
  std::ostringstream logText;
  RequestLog log(logText);
  HttpLimits limits;
  // One thread and no queue: while the held send occupies the thread, a second send has nowhere to
  // wait and must be answered busy.
  limits.sendThreads = 1;
  limits.sendQueue = 0;
  RankingHttpServer server(service, log, std::nullopt, limits);
  const int port = server.start("127.0.0.1", 0);

  RawReply first;
  std::thread held([&] { first = exchange("127.0.0.2", port, test::sendFields("a@b.co", "secret", "Anna", 5)); });
  // A std::thread still joinable when destroyed ends the program, and this one may be stuck behind
  // the gate. So the gate is opened and the thread joined before the test gives up; only after the
  // join may first be read, since the thread writes it.
  if (!gated.waitUntilEntered()) {
    gated.open();
    held.join();
    FAIL() << "the first send never reached the store: " << first.status << " " << first.body;
  }
  const RawReply busy = exchange("127.0.0.3", port, test::sendFields("b@b.co", "secret", "Bo", 5));
  EXPECT_EQ(busy.status, 503);
  EXPECT_EQ(busy.body, "success=busy");
  const RawReply fetched = exchange("127.0.0.4", port, test::fetchFields(""));
  EXPECT_EQ(fetched.status, 200) << "a fetch does not wait behind sends";
  gated.open();
  held.join();
  EXPECT_EQ(first.body, "success=true");
  server.stop();
}

TEST(SourceAddressTest, SourcesAreAddressesForIpv4AndSlash64ForIpv6) {
  struct Case {
    const char* address;
    std::optional<std::string> key;
  };
  // An IPv6 key keeps the first 64 bits, which are four groups: 2001:db8:1:2::1 and the longer
  // address above it share 2001:db8:1:2::/64, while ::1 has only zeros there and becomes ::/64. An
  // IPv4 address written in IPv6 form gives the same key as the plain one.
  const Case cases[] = {
      {"192.0.2.7", "192.0.2.7"},
      {"::ffff:192.0.2.7", "192.0.2.7"},
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"[2001:db8:1:3::1]", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
      {"not an address", std::nullopt},
      {"", std::nullopt},
      {"192.0.2.7; DROP TABLE accounts", std::nullopt},
  };
  for (const auto& testCase : cases) EXPECT_EQ(SourceAddress::keyOf(testCase.address), testCase.key) << testCase.address;

  EXPECT_EQ(SourceAddress::lastForwardedFor("203.0.113.1, 198.51.100.2"), "198.51.100.2");
  EXPECT_EQ(SourceAddress::lastForwardedFor(" 198.51.100.2 "), "198.51.100.2");
  // A last entry that is no address gives nothing; the good one before it is not used instead,
  // since the client could have written it.
  EXPECT_EQ(SourceAddress::lastForwardedFor("198.51.100.2, garbage"), std::nullopt);
  EXPECT_EQ(SourceAddress::lastForwardedFor(""), std::nullopt);
}

}  // namespace
}  // namespace ranking
