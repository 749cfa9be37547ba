#pragma once
#include <memory>

#include "platform/net/HttpClient.h"

namespace platform {

// The leaderboard's HTTP client on the platform's own backend.
std::unique_ptr<HttpClient> openHttpClient();

}  // namespace platform
