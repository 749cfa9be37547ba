/*
 * Builds the fetch-based client with its default time-out as the program's HttpClient.
 */
#include "platform/net/HttpClientFactory.h"
#include "platform/net/web/FetchHttpClient.h"

namespace platform {

std::unique_ptr<HttpClient> openHttpClient() { return std::make_unique<FetchHttpClient>(); }

}  // namespace platform
