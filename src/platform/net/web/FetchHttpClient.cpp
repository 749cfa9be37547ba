/*
 * Sends form posts through the page's fetch and hands the results back when polled. postForm files
 * the callback under a fresh id and starts the request; the script later queues a record with that
 * id in Module.quibFetchDone. deliverCompletions takes records off that queue, oldest first,
 * copies their parts into an HttpReply and runs the matching callback. The status, body and error
 * readers look at the record last taken, so they may be called only after quib_fetch_take has
 * returned a non-zero id.
 */
#include "platform/net/web/FetchHttpClient.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

namespace {

// Only an explicit false counts as offline; a missing navigator or an unknown onLine reads as
// online.
EM_JS(int, quib_fetch_online, (), { return (typeof navigator === "undefined" || navigator.onLine !== false) ? 1 : 0; });

// Starts the request; its end is kept in Module.quibFetchDone until collected.
EM_JS(void, quib_fetch_start, (int id, const char* url, const char* body, int bodySize, int timeoutMs, int maxBytes), {
  const done = (Module.quibFetchDone = Module.quibFetchDone || []);
  const target = UTF8ToString(url);
  const payload = HEAPU8.slice(body, body + bodySize);
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), timeoutMs);
  fetch(target, { method: "POST", body: payload, signal: abort.signal, credentials: "same-origin", cache: "no-store",
                  headers: { "Content-Type": "application/x-www-form-urlencoded" } })
    .then(async (response) => {
      const bytes = new Uint8Array(await response.arrayBuffer());
      if (bytes.length > maxBytes) {
        done.push({ id, status: response.status, body: null, error: "the reply is longer than " + maxBytes + " bytes" });
      } else if (!response.ok) {
        done.push({ id, status: response.status, body: null, error: "the service answered HTTP " + response.status });
      } else {
        done.push({ id, status: response.status, body: bytes, error: "" });
      }
    }, (error) => {
      const why = abort.signal.aborted ? "the service did not answer in time" : "cannot reach the service";
      done.push({ id, status: 0, body: null, error: why + (error && error.message ? " (" + error.message + ")" : "") });
    })
    .finally(() => clearTimeout(timer));
});

// Takes the oldest ended request: its id (0 when none), and leaves its parts to the calls below.
EM_JS(int, quib_fetch_take, (), {
  const done = Module.quibFetchDone || [];
  Module.quibFetchTaken = done.shift() || null;
  return Module.quibFetchTaken ? Module.quibFetchTaken.id : 0;
});
EM_JS(int, quib_fetch_status, (), { return Module.quibFetchTaken.status; });
// An empty array is truthy in JavaScript, so an empty 2xx reply gives 0; only a null body gives
// -1, the mark of a failed request.
EM_JS(int, quib_fetch_body_size, (), { const b = Module.quibFetchTaken.body; return b ? b.length : -1; });
EM_JS(void, quib_fetch_body_copy, (char* out), { HEAPU8.set(Module.quibFetchTaken.body, out); });
// Returns a buffer from _malloc that the caller must free. The extra byte holds the terminating
// zero, which lengthBytesUTF8 leaves out.
EM_JS(char*, quib_fetch_error, (), {
  const text = Module.quibFetchTaken.error || "";
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

}  // namespace

namespace platform {

FetchHttpClient::FetchHttpClient(long totalTimeoutMs) : totalTimeoutMs(totalTimeoutMs) {}

bool FetchHttpClient::hasNetworkAccess(const std::string&) { return quib_fetch_online() != 0; }

std::optional<std::string> FetchHttpClient::postForm(const std::string& url, const std::string& body,
                                                     Completion done) {
  // Ids start at 1 because quib_fetch_take answers 0 for an empty queue.
  const int id = nextRequest++;
  underWay.emplace(id, std::move(done));
  quib_fetch_start(id, url.c_str(), body.data(), static_cast<int>(body.size()), static_cast<int>(totalTimeoutMs),
                   static_cast<int>(MAX_REPLY_BYTES));
  return std::nullopt;
}

void FetchHttpClient::deliverCompletions() {
  for (int id = quib_fetch_take(); id != 0; id = quib_fetch_take()) {
    HttpReply reply;
    reply.status = quib_fetch_status();
    const int size = quib_fetch_body_size();
    if (size >= 0) {
      // The string gets its full size first, since the copy writes straight into its buffer.
      reply.body.assign(static_cast<std::size_t>(size), '\0');
      quib_fetch_body_copy(reply.body.data());
      reply.delivered = true;
    }
    char* error = quib_fetch_error();
    reply.error = error;
    std::free(error);
    const auto found = underWay.find(id);
    if (found == underWay.end()) continue;
    // The callback is moved out and its entry erased before it runs, so it can call postForm and
    // change the map freely.
    Completion done = std::move(found->second);
    underWay.erase(found);
    if (done) done(reply);
  }
}

}  // namespace platform
