#pragma once
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>

namespace ranking {

// argon2id password hashes in libsodium's self-describing string form. Each hash takes a large
// block of memory for a while, so only a few run at once; the rest wait their turn.
class PasswordHasher {
 public:
  enum class Cost { INTERACTIVE, MODERATE, SENSITIVE };

  static constexpr unsigned DEFAULT_PARALLEL_HASHES = 4;
  static constexpr unsigned MAX_PARALLEL_HASHES = 64;

  explicit PasswordHasher(Cost cost = Cost::MODERATE, unsigned parallelHashes = DEFAULT_PARALLEL_HASHES);

  // Throws std::runtime_error when the memory for the hash cannot be had.
  std::string hash(std::string_view password);
  // Uses the limits recorded in `storedHash`, whatever this hasher's cost.
  bool verify(const std::string& storedHash, std::string_view password);

  static std::optional<Cost> costNamed(std::string_view name);

 private:
  // Holds one of the hashing slots for its lifetime.
  class Slot {
   public:
    explicit Slot(std::counting_semaphore<MAX_PARALLEL_HASHES>& slots) : slots(slots) { slots.acquire(); }
    ~Slot() { slots.release(); }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

   private:
    std::counting_semaphore<MAX_PARALLEL_HASHES>& slots;
  };

  unsigned long long operations;
  std::size_t memory;
  std::counting_semaphore<MAX_PARALLEL_HASHES> slots;
};

}  // namespace ranking
