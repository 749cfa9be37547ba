/*
 * Runs each POST on its own thread with a blocking curl transfer and hands the outcome back
 * through a locked queue. postForm checks the address and starts the worker, perform fills in the
 * reply and queues it, and deliverCompletions runs the callbacks on the caller's thread. Finished
 * threads are joined along the way. A shared shutdown flag, read by curl's progress callback, lets
 * the destructor cut short transfers still under way.
 */
#include "platform/net/curl/CurlHttpClient.h"

#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>

#include "platform/net/UrlRules.h"
#include "platform/system/Log.h"

namespace platform {

namespace {
// State of one request, living on its worker's stack and reached by the curl callbacks through
// their user pointer.
struct Transfer {
  std::string body;
  bool tooLong = false;
  const std::atomic<bool>* abort = nullptr;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  // Checked before appending, so the body never grows past the limit. The flag lets perform tell
  // this stop from other write errors.
  if (transfer->body.size() + bytes > CurlHttpClient::MAX_REPLY_BYTES) {
    transfer->tooLong = true;
    return 0;  // makes curl stop with a write error
  }
  transfer->body.append(data, bytes);
  return bytes;
}

// Curl calls this repeatedly during a transfer, even while no data moves; a nonzero result aborts
// it.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  return transfer->abort->load() ? 1 : 0;
}

HttpFailure failureOf(CURLcode result) {
  switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailure::TIMED_OUT;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:  // what curl reports for an answer that is not HTTP
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_WRITE_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return HttpFailure::UNREADABLE;
    default:
      // Certificate failures and refused connections end up here, as does a transfer aborted by
      // shutdown.
      return HttpFailure::UNREACHABLE;
  }
}

// An interface counts only if it is up, running, not loopback and has an address. If the list
// cannot be read, the answer is no.
bool anyInterfaceUp() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (entry->ifa_addr && (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING) &&
        !(entry->ifa_flags & IFF_LOOPBACK)) {
      up = true;
      break;
    }
  }
  freeifaddrs(list);
  return up;
}
}  // namespace

CurlHttpClient::CurlHttpClient(long connectTimeoutMs, long totalTimeoutMs)
    : connectTimeout(connectTimeoutMs), totalTimeout(totalTimeoutMs) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
}

CurlHttpClient::~CurlHttpClient() {
  // Set before the joins, or each join could last until its request's time limit. Replies not yet
  // delivered are dropped and their completions never run.
  shuttingDown = true;
  for (auto& worker : workers) {
    if (worker.thread.joinable()) worker.thread.join();
  }
  // Only after the joins, when no worker can still be inside curl.
  curl_global_cleanup();
}

bool CurlHttpClient::hasNetworkAccess(const std::string& url) {
  auto parsed = parseHttpUrl(url);
  // Loopback works without any outside interface. An address that does not parse is judged by the
  // interfaces alone.
  if (parsed && isLoopbackHost(parsed->host)) return true;
  return anyInterfaceUp();
}

std::optional<std::string> CurlHttpClient::postForm(const std::string& url, const std::string& body, Completion done) {
  if (auto refused = refuseInsecureUrl(url)) {
    // Refused before any connection; the line names the rule, never the address's user part or the body.
    const auto parsed = parseHttpUrl(url);
    debugLine("Leaderboard: request to " + (parsed ? parsed->scheme + "://" + parsed->host : std::string("an unusable address")) +
              " refused before connecting: " + *refused);
    return refused;
  }
  reapWorkers();
  // Shared by the thread and its entry in workers, so it lives as long as either needs it.
  auto finishedFlag = std::make_shared<std::atomic<bool>>(false);
  try {
    std::thread thread([this, url, body, done = std::move(done), finishedFlag]() mutable {
      perform(url, body, std::move(done));
      *finishedFlag = true;
    });
    workers.push_back({std::move(thread), finishedFlag});
  } catch (const std::system_error& e) {
    return std::string("cannot start a network thread: ") + e.what();
  }
  return std::nullopt;
}

// Runs on the worker thread. Success and failure both end at the queue below, so a started request
// gets one reply.
void CurlHttpClient::perform(const std::string& url, const std::string& body, Completion done) {
  HttpReply reply;
  Transfer transfer;
  transfer.abort = &shuttingDown;
  CURL* curl = curl_easy_init();
  if (!curl) {
    reply.error = "cannot create a network request";
    reply.failure = HttpFailure::UNREACHABLE;
  } else {
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // Curl keeps this pointer without copying, so body must outlive the transfer; the thread's
    // lambda holds it.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectTimeout);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalTimeout);
    // Keeps curl from using signals for its timeouts, which is unsuitable in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);  // a redirect could lead the password elsewhere
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Plain HTTP is allowed only because the peer is this machine; a proxy from the environment would
    // put the form, password and all, in its hands instead. HTTPS may use one: it only sees a tunnel.
    if (isPlainHttp(url)) curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Curl calls the progress function only when this is 0; without it shutdown could not abort a
    // transfer.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    CURLcode result = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    // Tested before the result, which would show only a general write error for an overlong reply.
    if (transfer.tooLong) {
      reply.error = "the reply is longer than " + std::to_string(MAX_REPLY_BYTES) + " bytes";
      reply.failure = HttpFailure::UNREADABLE;
    } else if (result != CURLE_OK) {
      reply.error = errorText[0] ? errorText : curl_easy_strerror(result);
      reply.failure = failureOf(result);
    } else if (reply.status < 200 || reply.status > 299) {
      reply.error = "the service answered HTTP " + std::to_string(reply.status);
      reply.failure = HttpFailure::ERROR_STATUS;
    } else {
      reply.delivered = true;
      reply.body = std::move(transfer.body);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
  }
  std::lock_guard guard(lock);
  finished.push_back({std::move(done), std::move(reply)});
}

// The list has no lock of its own, so postForm, deliverCompletions and the destructor belong on
// one thread.
void CurlHttpClient::reapWorkers() {
  for (auto it = workers.begin(); it != workers.end();) {
    if (*it->done) {
      // Destroying a std::thread that is still joinable ends the program, so the join comes before
      // the erase.
      it->thread.join();
      it = workers.erase(it);
    } else {
      ++it;
    }
  }
}

void CurlHttpClient::deliverCompletions() {
  std::deque<Finished> ready;
  {
    std::lock_guard guard(lock);
    // Taking the whole queue keeps the lock brief. Callbacks then run without it, so workers can
    // queue replies meanwhile and a callback may call postForm; replies arriving now wait for the
    // next call.
    ready.swap(finished);
  }
  for (auto& item : ready) {
    if (item.done) item.done(item.reply);
  }
  reapWorkers();
}

}  // namespace platform
