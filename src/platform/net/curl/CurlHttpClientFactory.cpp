/*
 * Builds the libcurl client with its default time-outs as the program's HttpClient.
 */
#include "platform/net/HttpClientFactory.h"
#include "platform/net/curl/CurlHttpClient.h"

namespace platform {

std::unique_ptr<HttpClient> openHttpClient() { return std::make_unique<CurlHttpClient>(); }

}  // namespace platform
