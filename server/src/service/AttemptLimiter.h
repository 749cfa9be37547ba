#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace ranking {

// Bounds how often one account's password may be tried, so it cannot be guessed quickly: at most
// MAX_WRONG_ATTEMPTS wrong passwords per account in any WINDOW. Checks under way count too, so a
// burst of parallel guesses cannot slip past the limit.
class AttemptLimiter {
 public:
  // Wall-clock time: implementations keep it in the database, where every instance of the
  // service reads it, so it must mean the same on each of them (keep their clocks in sync).
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  static constexpr std::size_t MAX_WRONG_ATTEMPTS = 10;
  static constexpr std::chrono::seconds WINDOW{60};

  virtual ~AttemptLimiter() = default;
  // Reserves one password check for the account; false when its budget is spent for now.
  virtual bool reserve(const std::string& account) = 0;
  // Ends a reserved check. A wrong password keeps using up the budget for a while afterwards.
  virtual void settle(const std::string& account, bool passwordWrong) = 0;

  static std::chrono::system_clock::time_point systemTime() { return std::chrono::system_clock::now(); }
};

}  // namespace ranking
