/*
 * Checks how files are served from a web root, first on WebRoot alone and then through a running
 * RankingHttpServer. WebRootFixture lays out a small site with a secret file beside it, and the
 * tests tell by the bytes of a reply which file was served. The direct tests cover path
 * resolution, choice of the gzip copy, Accept-Encoding parsing and the refusal of a bad root; one
 * more covers the origins ServerOptions accepts. The server tests then send real requests over
 * loopback to see that files, the leaderboard, cross-origin headers and request limits work
 * together.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "RankingHttpServer.h"
#include "TestSupport.h"
#include "ServerOptions.h"
#include "WebRoot.h"

namespace ranking {
namespace {

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // anyone reads it.
  std::ofstream(file, std::ios::binary) << bytes;
}

// A web build beside a secret: the secret must never be reachable through the root, by any spelling.
class WebRootFixture {
 public:
  WebRootFixture() {
    // The word "outside" occurs in no other fixture file, so finding it in a reply means the
    // secret got out.
    writeFile(top / "secret.txt", "outside");
    writeFile(site / "index.html", "<html>start</html>");
    writeFile(site / "game.wasm", "wasm-bytes");
    // Not real gzip data: the text differs from game.wasm so that a test can see which of the two
    // was picked.
    writeFile(site / "game.wasm.gz", "gzip-bytes");
    writeFile(site / "game.js", "js-text");
    writeFile(site / "game.js.gz", "gzip-js");
    writeFile(site / "icons" / "icon-192.png", "png");
    writeFile(site / "a b.txt", "spaced");
    std::filesystem::create_symlink(top / "secret.txt", site / "link-out.txt");
    // Joining an empty name is how the directory's own path is had from `top`, so this link leads
    // to the folder that holds the secret.
    std::filesystem::create_directory_symlink(top / "", site / "dir-out");
    std::filesystem::create_symlink(site / "index.html", site / "link-in.html");
  }
  test::TemporaryDirectory top;
  // Built from `top`, which must therefore stay declared before it; `top` also deletes the whole
  // tree at the end.
  std::filesystem::path site = top / "site";
};

TEST(WebRoot, TargetsResolveOnlyInsideTheRoot) {
  WebRootFixture fixture;
  WebRoot root(fixture.site);
  struct Case {
    const char* target;
    int status;
    const char* body;
  };
  // The refused targets climb out with plain dots, with escapes (%2e is a dot, %2f a slash, %5c a
  // backslash) or through links; others carry a null byte, a broken escape or no leading slash. A
  // query is ignored when the file is looked up, and a link that stays inside the root is
  // followed.
  const Case cases[] = {
      {"/", 200, "<html>start</html>"},
      {"/index.html?seed=7&autoplay", 200, "<html>start</html>"},
      {"/icons/icon-192.png", 200, "png"},
      {"/icons/", 404, ""},  // no index in that folder
      {"/a%20b.txt", 200, "spaced"},
      {"/link-in.html", 200, "<html>start</html>"},
      {"/./index.html", 200, "<html>start</html>"},
      {"/../secret.txt", 404, ""},
      {"/icons/../../secret.txt", 404, ""},
      {"/%2e%2e/secret.txt", 404, ""},
      {"/..%2fsecret.txt", 404, ""},
      {"/..%2Fsecret.txt", 404, ""},
      {"/..%5csecret.txt", 404, ""},
      {"/..\\secret.txt", 404, ""},
      {"/index.html%00.png", 404, ""},
      {"/link-out.txt", 404, ""},
      {"/dir-out/secret.txt", 404, ""},
      {"/%zz", 404, ""},
      {"/%2", 404, ""},
      {"index.html", 404, ""},
      {"/missing.js", 404, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const auto reply = root.serve("GET", c.target, "");
    EXPECT_EQ(reply.status, c.status);
    // For a refusal the body is not compared, only searched for the secret below.
    if (c.status == 200) {
      EXPECT_EQ(reply.body, c.body);
    }
    EXPECT_EQ(reply.body.find("outside"), std::string::npos);
  }
}

TEST(WebRoot, TypesAndCompressionFollowTheFileAndTheClient) {
  WebRootFixture fixture;
  WebRoot root(fixture.site);
  // Gives an empty string for a header that is absent, so comparing with "" below checks that it
  // was not sent.
  auto header = [](const WebRoot::Reply& reply, const std::string& name) {
    for (const auto& [key, value] : reply.headers) {
      if (key == name) return value;
    }
    return std::string();
  };
  const auto plain = root.serve("GET", "/game.wasm", "");
  EXPECT_EQ(header(plain, "Content-Type"), "application/wasm");
  EXPECT_EQ(plain.body, "wasm-bytes");
  EXPECT_EQ(header(plain, "Content-Encoding"), "");

  const auto packed = root.serve("GET", "/game.wasm", "br, gzip;q=0.8");
  EXPECT_EQ(packed.body, "gzip-bytes");
  EXPECT_EQ(header(packed, "Content-Encoding"), "gzip");
  // The type stays that of the file asked for, not of the .gz copy that was sent.
  EXPECT_EQ(header(packed, "Content-Type"), "application/wasm");

  // A quality of zero means the client refuses gzip, so the plain file is sent although a packed
  // one exists.
  EXPECT_EQ(root.serve("GET", "/game.wasm", "gzip;q=0").body, "wasm-bytes");
  EXPECT_EQ(header(root.serve("GET", "/", "gzip"), "Content-Type"), "text/html; charset=utf-8");
  // index.html has no .gz beside it, so it goes out plain even to a client that takes gzip.
  EXPECT_EQ(header(root.serve("GET", "/", "gzip"), "Content-Encoding"), "");
  const auto script = root.serve("GET", "/game.js", "gzip");
  EXPECT_EQ(script.body, "gzip-js");
  EXPECT_EQ(header(script, "Content-Encoding"), "gzip");
  EXPECT_EQ(root.serve("GET", "/game.js", "").body, "js-text");
  EXPECT_EQ(root.serve("POST", "/index.html", "").status, 405);
}

TEST(WebRoot, AcceptEncodingIsReadAsTheHeaderMeansIt) {
  // The name matches in any case but only as a whole, so "x-gzip2" does not count. "*" covers gzip
  // unless gzip has an entry of its own: "*, gzip;q=0" is a refusal.
  const std::pair<const char*, bool> cases[] = {
      {"", false},          {"gzip", true},       {"GZIP", true},          {"deflate, gzip", true},
      {"gzip;q=0", false},  {"gzip; q=0.0", false}, {"gzip;q=0.5", true},  {"*", true},
      {"*, gzip;q=0", false}, {"br", false},     {"x-gzip2", false},
  };
  for (const auto& [header, accepted] : cases) {
    EXPECT_EQ(WebRoot::acceptsGzip(header), accepted) << header;
  }
}

TEST(WebRoot, ARootThatIsNoFolderIsRefusedAtStart) {
  WebRootFixture fixture;
  // An existing file is refused just like the missing path below, by an exception from the
  // constructor.
  EXPECT_THROW(WebRoot(fixture.site / "index.html"), std::runtime_error);
  EXPECT_THROW(WebRoot(fixture.site / "nowhere"), std::runtime_error);
}

TEST(WebRoot, OriginsAreWholeOriginsOnly) {
  // An origin is scheme, host and optional port; even a lone trailing slash makes it invalid, as
  // do a user name, a missing scheme or an empty host.
  const std::pair<const char*, bool> cases[] = {
      {"https://games.example", true}, {"http://127.0.0.1:8000", true}, {"https://[::1]:8443", true},
      {"*", false},  {"https://games.example/", false}, {"games.example", false},
      {"https://", false}, {"https://a.example/path", false}, {"https://user@a.example", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(ServerOptions::isOrigin(text), valid) << text;
}

// The real service on loopback with a web root: files and the leaderboard from one origin.
class WebRootServerTest : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // A skip in the base SetUp returns only from that function and leaves `rig` null, so it must
    // be checked before `rig` is used.
    if (IsSkipped()) return;
    files.emplace(fixture.site);
    server = std::make_unique<RankingHttpServer>(rig->service, log);
    server->serveFiles(&*files);
    server->allowOrigin("https://games.example");
    // Port 0 lets the system pick a free one; client() connects to the port that start returns.
    port = server->start("127.0.0.1", 0);
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when there is no server to stop.
    if (server) server->stop();
  }
  httplib::Client client() const {
    httplib::Client connection("127.0.0.1", port);
    connection.set_connection_timeout(std::chrono::seconds(5));
    connection.set_read_timeout(std::chrono::seconds(60));
    return connection;
  }

  WebRootFixture fixture;
  std::optional<WebRoot> files;
  std::ostringstream logText;
  RequestLog log{logText};
  // Declared after `files` and `log`, which it is given, so that it is destroyed before them.
  std::unique_ptr<RankingHttpServer> server;
  int port = 0;
};

TEST_P(WebRootServerTest, ServesFilesAndTheLeaderboardSideBySide) {
  auto http = client();
  const auto page = http.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body, "<html>start</html>");

  // Asking for identity rules out the .gz copy, so the plain bytes can be expected.
  const auto wasm = http.Get("/game.wasm", {{"Accept-Encoding", "identity"}});
  ASSERT_TRUE(wasm);
  EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
  EXPECT_EQ(wasm->body, "wasm-bytes");

  for (const char* target : {"/../secret.txt", "/..%2fsecret.txt", "/link-out.txt", "/dir-out/secret.txt"}) {
    const auto refused = http.Get(target);
    // Fails when no HTTP reply came at all; a refusal has to be a proper 404, not a dropped
    // connection.
    ASSERT_TRUE(refused) << target;
    EXPECT_EQ(refused->status, 404) << target;
    EXPECT_EQ(refused->body.find("outside"), std::string::npos) << target;
  }

  const auto sent = http.Post("/ranking.php", {{"Origin", "https://games.example"}},
                              platform::FormCodec::encode(test::sendFields("a@b.example", "pw123456", "Web", 42)),
                              "application/x-www-form-urlencoded");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->status, 200);
  EXPECT_EQ(sent->get_header_value("Access-Control-Allow-Origin"), "https://games.example");

  const auto stranger = http.Post("/ranking.php", {{"Origin", "https://elsewhere.example"}},
                                  platform::FormCodec::encode(test::fetchFields("a@b.example")),
                                  "application/x-www-form-urlencoded");
  ASSERT_TRUE(stranger);
  // The request is still answered; without this header a browser keeps the reply from the calling
  // page.
  EXPECT_FALSE(stranger->has_header("Access-Control-Allow-Origin"));

  const auto preflight = http.Options("/ranking.php", {{"Origin", "https://games.example"},
                                                         {"Access-Control-Request-Method", "POST"}});
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 204);
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "https://games.example");
}

// File requests pass through the same screening as the service: header limits, methods, HEAD.
TEST_P(WebRootServerTest, FileRequestsKeepTheLayersLimits) {
  auto http = client();
  const auto head = http.Head("/game.wasm", {{"Accept-Encoding", "identity"}});
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  // HEAD announces the length a GET would have, 10 for "wasm-bytes", while the body stays empty.
  EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(std::string("wasm-bytes").size()));
  EXPECT_TRUE(head->body.empty());

  struct Case {
    const char* what;
    httplib::Headers headers;
    int status;
  };
  httplib::Headers manyLines;
  // The `<=` makes one line more than the limit; the padded header below is likewise one byte over
  // its own.
  for (std::size_t i = 0; i <= HttpLimits::DEFAULT_MAX_HEADER_LINES; ++i) manyLines.emplace("X-Line-" + std::to_string(i), "x");
  const Case cases[] = {
      {"a plain file", {}, 200},
      {"a header block over the limit", {{"X-Pad", std::string(HttpLimits::DEFAULT_MAX_HEADER_BYTES + 1, 'a')}}, 431},
      {"too many header lines", manyLines, 431},
  };
  for (const auto& testCase : cases) {
    // A new connection for each case keeps a refused request from affecting the next one.
    auto fresh = client();
    const auto reply = fresh.Get("/", testCase.headers);
    ASSERT_TRUE(reply) << testCase.what;
    EXPECT_EQ(reply->status, testCase.status) << testCase.what;
  }

  const auto put = http.Put("/index.html", "x", "text/plain");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 405);
  EXPECT_EQ(put->get_header_value("Allow"), "GET, HEAD");
}

// SQLite needs no outside server, so unavailable() never causes a skip here.
INSTANTIATE_TEST_SUITE_P(Backends, WebRootServerTest, ::testing::Values(test::Backend::SQLITE));

}  // namespace
}  // namespace ranking
