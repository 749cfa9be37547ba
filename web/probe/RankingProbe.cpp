// A page that sends a score to its own origin's /ranking.php through the browser's fetch, asks for the
// table, and tries a service that is not there: the web tests read the outcome from the page title.
#include <emscripten.h>

#include <memory>
#include <string>

#include "platform/net/web/FetchHttpClient.h"
#include "protocol/FormCodec.h"

namespace {

struct Probe {
  platform::FetchHttpClient http;
  std::string sent;
  std::string fetched;
  std::string unreachable;
  int answered = 0;
};

std::string successOf(const platform::HttpReply& reply) {
  if (!reply.delivered) return "failed:" + reply.error;
  const auto fields = platform::FormCodec::decode(reply.body);
  if (!fields) return "unreadable";
  for (const auto& [name, value] : *fields) {
    if (name == "success") return value;
  }
  return "no-success";
}

void frame(void* argument) {
  auto* probe = static_cast<Probe*>(argument);
  probe->http.deliverCompletions();
  if (probe->answered < 3) return;
  emscripten_cancel_main_loop();
  const std::string line = "sent=" + probe->sent + " fetched=" + probe->fetched + " unreachable=" + probe->unreachable;
  EM_ASM({ document.title = UTF8ToString($0); }, line.c_str());
}

}  // namespace

int main() {
  static Probe probe;
  const platform::FormFields send{{"type", "sendRanking"}, {"userId", "web@probe.example"}, {"userPass", "pw-web-123"},
                                  {"userNick", "WebProbe"}, {"score", "1234"}, {"plataform", "android"},
                                  {"charName", "0"}, {"charLvl", "0"}, {"petName", "0"}, {"petLvl", "0"}};
  // The second request starts only once the first has answered, so the table holds the score.
  probe.http.postForm("/ranking.php", platform::FormCodec::encode(send), [](const platform::HttpReply& reply) {
    probe.sent = successOf(reply);
    ++probe.answered;
    const platform::FormFields fetch{{"type", "requestRanking"}, {"userId", "web@probe.example"}};
    probe.http.postForm("/ranking.php", platform::FormCodec::encode(fetch), [](const platform::HttpReply& table) {
      probe.fetched = successOf(table) + (table.body.find("WebProbe") != std::string::npos ? ",has-nick" : ",no-nick");
      ++probe.answered;
    });
  });
  // Port 9 on loopback has no listener: the request must end as failed, not hang or succeed.
  probe.http.postForm("http://127.0.0.1:9/ranking.php", "type=requestRanking", [](const platform::HttpReply& reply) {
    probe.unreachable = reply.delivered ? "delivered" : "failed";
    ++probe.answered;
  });
  emscripten_set_main_loop_arg(frame, &probe, 0, 0);
  return 0;
}
