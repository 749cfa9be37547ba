#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace ranking {

// How often password checks and new accounts may be tried, per minute-long window. Sources are
// client addresses (IPv6 per /64). The bounds are set so the owner of an account is never refused
// for someone else's guesses: wrong passwords from one source use up that source's budget for the
// account, and the bound over all sources leaves out every source where the account's password
// was accepted before. The defaults leave room for a few hundred players behind one address.
struct AttemptLimits {
  static constexpr std::size_t DEFAULT_SOURCE_CHECKS = 600;
  static constexpr std::size_t DEFAULT_SOURCE_WRONG = 60;
  static constexpr std::size_t DEFAULT_SOURCE_NEW_ACCOUNTS = 60;
  static constexpr std::size_t DEFAULT_ACCOUNT_SOURCE_WRONG = 10;
  static constexpr std::size_t DEFAULT_ACCOUNT_WRONG = 200;

  std::size_t sourceChecks = DEFAULT_SOURCE_CHECKS;            // password checks from one source
  std::size_t sourceWrong = DEFAULT_SOURCE_WRONG;              // wrong passwords from one source
  std::size_t sourceNewAccounts = DEFAULT_SOURCE_NEW_ACCOUNTS;  // accounts made from one source
  std::size_t accountSourceWrong = DEFAULT_ACCOUNT_SOURCE_WRONG;  // one account from one source
  std::size_t accountWrong = DEFAULT_ACCOUNT_WRONG;  // one account from sources it was never used from
};

// Keeps the counts behind AttemptLimits. Checks under way count as wrong until settled, so a burst
// of parallel guesses cannot slip past a bound.
class AttemptLimiter {
 public:
  // Wall-clock time: implementations keep it in the database, where every instance of the
  // service reads it, so it must mean the same on each of them (keep their clocks in sync).
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  static constexpr std::size_t MAX_WRONG_ATTEMPTS = AttemptLimits::DEFAULT_ACCOUNT_SOURCE_WRONG;
  static constexpr std::chrono::seconds WINDOW{60};
  // How long a source where the password was accepted stays exempt from the bound over all sources.
  static constexpr std::chrono::hours TRUSTED_FOR{24 * 365};

  virtual ~AttemptLimiter() = default;
  // Reserves one password check of `account` from `source`; false when a budget is spent for now.
  virtual bool reserve(const std::string& account, const std::string& source) = 0;
  // Ends a reserved check. A wrong password keeps using up the budgets for a while afterwards; a
  // right one makes the source one the account is known from.
  virtual void settle(const std::string& account, const std::string& source, bool passwordWrong) = 0;
  // Counts a new account made from `source`; false when that source's budget is spent.
  virtual bool admitNewAccount(const std::string& source) = 0;
  // Remembers `source` as one the account was made or used from (a right password from there).
  virtual void knownFrom(const std::string& account, const std::string& source) = 0;

  static std::chrono::system_clock::time_point systemTime() { return std::chrono::system_clock::now(); }
};

}  // namespace ranking
