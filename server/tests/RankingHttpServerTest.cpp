/*
 * Sends real HTTP requests to a server on a loopback port and checks the status, body, headers and
 * log lines that result. The fixture starts the server over the rig's service in SetUp and stops
 * it in TearDown; in between, tests post encoded forms through post() or a client() of their own
 * and judge the answers with replyOf() or expectRefused(). The parameterised tests share nothing
 * between runs, since each gets its own fixture, while the HTTPS test builds its own rig, log and
 * certificate. Log text gathers in one stream per test, so a test that counts lines depends on
 * each request it made before.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "RankingHttpServer.h"
#include "TestSupport.h"

namespace ranking {
namespace {

using test::rowsOf;
using test::sendFields;
using test::ShownRow;

constexpr const char* FORM = "application/x-www-form-urlencoded";

// The real service on a free loopback port, over a real database of each backend.
class RankingHttpServerTest : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // A skip raised in the base SetUp ends only that function. Without this return the rig would
    // be used for a backend that was just skipped.
    if (IsSkipped()) return;
    server = std::make_unique<RankingHttpServer>(rig->service, log);
    // Port 0 lets the system pick a free port, so the number is known only from the return value
    // and must be kept for client().
    port = server->start("127.0.0.1", 0);
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when no server was made.
    if (server) server->stop();
  }

  // Builds a new client on each call, so requests made through post() share no connection. When a
  // timeout runs out the result is empty and tests as false, which is why callers check it before
  // reading a status.
  httplib::Client client() const {
    httplib::Client connection("127.0.0.1", port);
    connection.set_connection_timeout(std::chrono::seconds(5));
    connection.set_read_timeout(std::chrono::seconds(60));
    return connection;
  }
  httplib::Result post(const platform::FormFields& fields) const {
    return client().Post("/ranking.php", platform::FormCodec::encode(fields), FORM);
  }
  // Returns a value, so it cannot use the ASSERT macros. It records a failure and hands back an
  // empty form instead, which lets the caller go on without touching a missing reply.
  static platform::FormFields replyOf(const httplib::Result& result) {
    EXPECT_TRUE(result) << "no reply";
    if (!result) return {};
    EXPECT_EQ(result->get_header_value("Content-Type"), FORM);
    const auto fields = platform::FormCodec::decode(result->body);
    EXPECT_TRUE(fields) << result->body;
    return fields.value_or(platform::FormFields{});
  }
  // The ASSERT here leaves only this helper, so the calling test goes on to its next request. The
  // label tells which one failed.
  static void expectRefused(const httplib::Result& result, int status, const std::string& what) {
    ASSERT_TRUE(result) << what;
    EXPECT_EQ(result->status, status) << what;
    EXPECT_EQ(result->body, "success=invalid") << what;
  }
  // Splits at line breaks, so a break smuggled into a logged value would show up as an extra line.
  // The break that ends the last entry adds no empty line.
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    std::istringstream in(logText.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The order of these members matters: log is built on logText and the server is given log.
  // Members are destroyed in reverse, so the server goes first and the stream after both of its
  // users.
  std::ostringstream logText;
  RequestLog log{logText};
  std::unique_ptr<RankingHttpServer> server;
  int port = 0;
};

TEST_P(RankingHttpServerTest, SendThenFetchShowsTheRowInTheGamesForm) {
  const auto sent = post(sendFields("runner@example.com", "secret", "Big Run&Co", 4200, 3));
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->status, 200);
  EXPECT_EQ(sent->body, "success=true");
  post(sendFields("second@example.com", "secret", "Second", 100, 1));

  const auto fetched = post(test::fetchFields("runner@example.com"));
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->status, 200);
  // Each column is one field whose values are joined by commas in rank order and then encoded as a
  // whole. Scores 4200 and 100 become "4200,100" and travel as 4200%2C100, and the & in the first
  // nick becomes %26, so it cannot start a new field.
  EXPECT_EQ(fetched->body,
            "success=true&nick=Big+Run%26Co%2CSecond&score=4200%2C100&character=3%2C1&ranking=1%2C2");
}

TEST_P(RankingHttpServerTest, WrongPasswordAndAttemptLimitOverHttp) {
  post(sendFields("runner@example.com", "secret", "Runner", 10));
  const auto refused = post(sendFields("runner@example.com", "guess", "Runner", 10));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 200) << "the game reads passFailed from a successful reply";
  EXPECT_EQ(refused->body, "success=passFailed");
  // Counts from 1 because the refused send above was already the first wrong attempt; together
  // they make exactly MAX_WRONG_ATTEMPTS.
  for (std::size_t i = 1; i < AttemptLimiter::MAX_WRONG_ATTEMPTS; ++i) {
    post(sendFields("runner@example.com", "guess", "Runner", 10));
  }
  // This send carries the right password. It is still refused, which shows that the limit holds
  // whatever the password is.
  const auto limited = post(sendFields("runner@example.com", "secret", "Runner", 10));
  ASSERT_TRUE(limited);
  EXPECT_EQ(limited->status, 429);
  EXPECT_EQ(limited->body, "success=tooManyAttempts");
  EXPECT_TRUE(limited->has_header("Retry-After"));
}

TEST_P(RankingHttpServerTest, MalformedBodiesAreRefused) {
  struct Case {
    const char* label;
    std::string body;
    const char* contentType;
  };
  // All but the last body fail on their encoding, content type or lack of a type field. The last
  // is a well-formed form whose decoded nick is bad, so it gets past the decoder and must be
  // refused by the field check.
  const Case cases[] = {
      {"broken escape", "type=requestRanking&userId=%ZZ", FORM},
      {"cut escape", "type=requestRanking&userId=a%4", FORM},
      {"lone percent", "%", FORM},
      {"not a form at all", "{\"type\":\"requestRanking\"}", FORM},
      {"empty body", "", FORM},
      {"form sent as text", "type=requestRanking&userId=", "text/plain"},
      {"form sent as JSON", "type=requestRanking&userId=", "application/json"},
      {"nick that is not UTF-8", platform::FormCodec::encode(sendFields("a@b.co", "secret", "Bo\xFF", 1)), FORM},
  };
  for (const auto& testCase : cases) {
    expectRefused(client().Post("/ranking.php", testCase.body, testCase.contentType), 400, testCase.label);
  }
  // The board must still be empty: had the send with the bad nick been stored, its row would
  // appear here.
  EXPECT_EQ(rowsOf(replyOf(post(test::fetchFields("")))), std::vector<ShownRow>{});
}

TEST_P(RankingHttpServerTest, MediaTypeParametersAndCaseAreAccepted) {
  // Varies both things at once: the case of the media type and a parameter after the semicolon.
  // Neither may turn a good form into a 400.
  const auto result = client().Post("/ranking.php", platform::FormCodec::encode(test::fetchFields("")),
                                    "Application/X-WWW-Form-Urlencoded; charset=UTF-8");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
}

TEST_P(RankingHttpServerTest, BodiesOverEightKibibytesAreRefused) {
  const std::string fetch = platform::FormCodec::encode(test::fetchFields(""));
  const std::string padding = "&pad=";
  // Fills the form up to the limit with a field the parser does not know and therefore ignores, so
  // the body is both exactly full and a valid fetch.
  const std::string atLimit =
      fetch + padding + std::string(RankingHttpServer::MAX_BODY_BYTES - fetch.size() - padding.size(), 'x');
  // Ties the constant to the 8 KiB in the test's name; changing MAX_BODY_BYTES alone fails here.
  ASSERT_EQ(atLimit.size(), 8192u);

  const auto accepted = client().Post("/ranking.php", atLimit, FORM);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->status, 200);
  EXPECT_EQ(test::fieldOf(replyOf(accepted), "success"), "true");

  expectRefused(client().Post("/ranking.php", atLimit + "x", FORM), 413, "one byte over");
  expectRefused(client().Post("/ranking.php", std::string(1 << 20, 'x'), FORM), 413, "a mebibyte");
  // A small text/plain body gets 400, so the 413 shows that the size is judged before the content
  // type.
  expectRefused(client().Post("/ranking.php", atLimit + "x", "text/plain"), 413, "over, and not a form");

  const std::string over = atLimit + "x";
  // With a content provider and no length, httplib sends the body in chunks and no Content-Length
  // header. The server has no size to reject up front and must count what arrives. The lambda may
  // hold a reference to the body because Post returns only when the exchange is over.
  expectRefused(client().Post(
                    "/ranking.php",
                    [&over](std::size_t, httplib::DataSink& sink) {
                      sink.write(over.data(), over.size());
                      sink.done();
                      return true;
                    },
                    FORM),
                413, "chunked, no length given");

  auto compressing = client();
  compressing.set_compress(true);  // gzip: a few hundred bytes on the wire that unpack past the limit
  expectRefused(compressing.Post("/ranking.php", fetch + padding + std::string(100'000, 'x'), FORM), 413, "gzip");
  // A small compressed form passes, so the refusal before it comes from the unpacked size and not
  // from the compression.
  const auto compressedSmall = compressing.Post("/ranking.php", fetch, FORM);
  ASSERT_TRUE(compressedSmall);
  EXPECT_EQ(compressedSmall->status, 200);
}

TEST_P(RankingHttpServerTest, OtherPathsAndMethodsAreRefused) {
  const std::string body = platform::FormCodec::encode(test::fetchFields(""));
  auto connection = client();
  expectRefused(connection.Get("/ranking.php"), 405, "GET");
  expectRefused(connection.Put("/ranking.php", body, FORM), 405, "PUT");
  expectRefused(connection.Delete("/ranking.php"), 405, "DELETE");
  expectRefused(connection.Patch("/ranking.php", body, FORM), 405, "PATCH");
  expectRefused(connection.Options("/ranking.php"), 405, "OPTIONS");
  expectRefused(connection.Post("/ranking.php/extra", body, FORM), 404, "longer path");
  // httplib matches routes as regular expressions, where a bare dot stands for any character. This
  // path would reach the handler if the dot were not escaped.
  expectRefused(connection.Post("/rankingXphp", body, FORM), 404, "a dot is not a wildcard");
  expectRefused(connection.Post("/RANKING.PHP", body, FORM), 404, "other case");
  expectRefused(connection.Post("/", body, FORM), 404, "root");
  expectRefused(connection.Get("/../etc/passwd"), 404, "traversal");
  // A 405 has to name the methods that are allowed, so the header is checked as well as the
  // status.
  const auto allowed = connection.Get("/ranking.php");
  ASSERT_TRUE(allowed);
  EXPECT_EQ(allowed->get_header_value("Allow"), "POST");
}

TEST_P(RankingHttpServerTest, OneLogLinePerRequestAndNeverThePassword) {
  // A distinctive word inside both the right and the wrong password, so one search of the log
  // covers both sends.
  const std::string password = "Pelican-Orbit-4410";
  post(sendFields("runner@example.com", password, "Runner", 10));
  post(sendFields("runner@example.com", "Wrong-" + password, "Runner", 10));
  post(test::fetchFields("runner@example.com"));
  client().Get("/ranking.php");
  client().Post("/ranking.php", std::string(9000, 'x'), FORM);
  // Decoded, %0A is a line break. Logging the decoded path would split this entry in two and give
  // seven lines instead of six.
  client().Post("/x%0Aforged%20line", "", FORM);

  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 6u) << logText.str();
  EXPECT_EQ(logText.str().find("Pelican"), std::string::npos);
  EXPECT_NE(lines[0].find("POST /ranking.php 200 type=sendRanking success=true"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("type=sendRanking success=passFailed"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("type=requestRanking success=true"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("GET /ranking.php 405"), std::string::npos) << lines[3];
  EXPECT_NE(lines[4].find(" 413 "), std::string::npos) << lines[4];
  // The target is logged as it came, still percent-encoded, so it cannot hold a line break.
  EXPECT_NE(lines[5].find("POST /x%0Aforged%20line 404"), std::string::npos) << lines[5];
}

TEST_P(RankingHttpServerTest, ConcurrentSendsLoseNoScore) {
  // Fewer senders than the attempt limit: checks under way for one account count against it.
  static constexpr int SENDERS = 8;
  static constexpr int SENDS_EACH = 5;
  // Sized before the threads start, and each thread appends only to its own element, so no lock is
  // needed and no element moves while in use.
  std::vector<std::vector<std::string>> outcomes(SENDERS);
  {
    // The closing brace of this block joins the threads. The outcomes and the board are read only
    // after that, when no send is still running.
    std::vector<std::jthread> senders;
    for (int sender = 0; sender < SENDERS; ++sender) {
      // The sender number is captured by value because the loop changes it while earlier threads
      // are running.
      senders.emplace_back([this, sender, &outcomes] {
        auto connection = client();
        const std::string own = "own" + std::to_string(sender) + "@example.com";
        for (int round = 0; round < SENDS_EACH; ++round) {
          // Scores interleave across senders, so the best one comes from no single thread's last send.
          const unsigned sharedScore = static_cast<unsigned>((round * 7 + sender * 13) % 40) * 100 + static_cast<unsigned>(sender);
          // Each round sends to the account all threads share and to one of the thread's own. The
          // hero is taken modulo 4 to stay within 0 to 3, the range the parser accepts.
          for (const auto& fields : {sendFields("shared@example.com", "secret", "Shared", sharedScore, static_cast<unsigned>(sender % 4)),
                                     sendFields(own, "secret", "Own" + std::to_string(sender),
                                                static_cast<unsigned>(round * 10 + sender))}) {
            const auto reply = connection.Post("/ranking.php", platform::FormCodec::encode(fields), FORM);
            outcomes[static_cast<std::size_t>(sender)].push_back(reply ? reply->body : "no reply");
          }
        }
      });
    }
  }
  unsigned bestShared = 0;
  for (int sender = 0; sender < SENDERS; ++sender) {
    for (int round = 0; round < SENDS_EACH; ++round) {
      // Repeats the formula used by the threads, so the two must change together. Sender 1 in
      // round 2 gives (14 + 13) % 40 = 27 and a score of 2701.
      bestShared = std::max(bestShared, static_cast<unsigned>((round * 7 + sender * 13) % 40) * 100 + static_cast<unsigned>(sender));
    }
    for (const auto& outcome : outcomes[static_cast<std::size_t>(sender)]) EXPECT_EQ(outcome, "success=true") << "sender " << sender;
  }

  const auto rows = rowsOf(replyOf(post(test::fetchFields(""))));
  // Eight own accounts and one shared. A second shared row would mean that simultaneous first
  // sends had each created the account.
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(SENDERS + 1));
  // Own scores reach at most 4 * 10 + 7 = 47, far below the best shared score, so the shared
  // account has to lead.
  EXPECT_EQ(rows[0].nick, "Shared");
  EXPECT_EQ(rows[0].score, std::to_string(bestShared));
  for (int sender = 0; sender < SENDERS; ++sender) {
    const auto own = std::find_if(rows.begin(), rows.end(),
                                  [&](const ShownRow& row) { return row.nick == "Own" + std::to_string(sender); });
    ASSERT_NE(own, rows.end()) << sender;
    // Own scores rise by 10 each round, so the last is the best: sender 3 ends at 4 * 10 + 3 = 43.
    EXPECT_EQ(own->score, std::to_string((SENDS_EACH - 1) * 10 + sender));
  }
}

TEST(RankingHttpsServerTest, ServesHttpsWithTheGivenCertificate) {
  test::TemporaryDirectory directory;
  const std::string certificate = (directory / "cert.pem").string();
  const std::string key = (directory / "key.pem").string();
  // The client connects by address, and certificate checking compares that with the IP entries of
  // subjectAltName, so the entry is needed beside the common name.
  const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                              "-addext subjectAltName=IP:127.0.0.1 -keyout '" + key + "' -out '" + certificate +
                              "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "the openssl tool is not available";

  test::ServiceRig rig(test::Backend::SQLITE);
  std::ostringstream logText;
  RequestLog log(logText);
  RankingHttpServer server(rig.service, log, RankingHttpServer::TlsFiles{certificate, key});
  const int port = server.start("127.0.0.1", 0);

  httplib::SSLClient trusting("127.0.0.1", port);
  // The certificate is self-signed, so it serves as its own authority. Verification stays on, and
  // the request succeeds only if the server presents this very certificate.
  trusting.set_ca_cert_path(certificate.c_str());
  trusting.enable_server_certificate_verification(true);
  const auto reply = trusting.Post("/ranking.php", platform::FormCodec::encode(test::fetchFields("")), FORM);
  ASSERT_TRUE(reply) << httplib::to_string(reply.error());
  EXPECT_EQ(reply->status, 200);

  httplib::Client plain("127.0.0.1", port);
  EXPECT_FALSE(plain.Post("/ranking.php", platform::FormCodec::encode(test::fetchFields("")), FORM))
      << "no plain HTTP on a TLS port";
  server.stop();

  // The key path names no file. The error must come from the constructor, before start() is
  // called.
  EXPECT_THROW(RankingHttpServer(rig.service, log, RankingHttpServer::TlsFiles{certificate, certificate + ".none"}),
               std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(Backends, RankingHttpServerTest, test::allBackends(), test::backendName);

}  // namespace
}  // namespace ranking
