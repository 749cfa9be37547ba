#pragma once
#include <string>

namespace ranking {

// Bounds how often one account's password may be tried, so it cannot be guessed quickly.
class AttemptLimiter {
 public:
  virtual ~AttemptLimiter() = default;
  // Reserves one password check for the account; false when its budget is spent for now.
  virtual bool reserve(const std::string& account) = 0;
  // Ends a reserved check. A wrong password keeps using up the budget for a while afterwards.
  virtual void settle(const std::string& account, bool passwordWrong) = 0;
};

}  // namespace ranking
