#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ranking {

// The hasher turned new work away: too much is waiting, or the service is stopping.
class HasherBusy : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// argon2id password hashes in libsodium's self-describing string form. Each hash takes a large
// block of memory for a while, so at most `parallelHashes` run at once and together they stay
// within a memory budget (a costly stored hash counts its own size against it); the rest wait
// their turn in arrival order.
class PasswordHasher {
 public:
  // STANDARD: 19 MiB, 2 passes (libsodium always uses one lane). The others are libsodium's
  // presets: 64 MiB, 256 MiB and 1 GiB.
  enum class Cost { STANDARD, INTERACTIVE, MODERATE, SENSITIVE };

  static constexpr std::size_t STANDARD_MEMORY = std::size_t{19} * 1024 * 1024;
  static constexpr unsigned long long STANDARD_PASSES = 2;
  static constexpr std::size_t DEFAULT_MEMORY_BUDGET = std::size_t{512} * 1024 * 1024;
  static constexpr unsigned MAX_PARALLEL_HASHES = 256;

  // The cores of this machine.
  static unsigned defaultParallelHashes();

  explicit PasswordHasher(Cost cost = Cost::STANDARD, unsigned parallelHashes = defaultParallelHashes(),
                          std::size_t memoryBudget = DEFAULT_MEMORY_BUDGET);

  // Throws std::runtime_error when the memory for the hash cannot be had, HasherBusy when turned away.
  std::string hash(std::string_view password);
  // Uses the limits recorded in `storedHash`, whatever this hasher's cost. Throws HasherBusy when
  // turned away.
  bool verify(const std::string& storedHash, std::string_view password);
  // True when `storedHash` was made with other limits than this hasher's: it should be replaced
  // by a new hash once the password is known to be right.
  bool needsRehash(const std::string& storedHash) const;
  // Turns away every hash still waiting and every later one; hashes running finish.
  void refuseWaiting();

  static std::optional<Cost> costNamed(std::string_view name);
  // The memory a stored hash takes to check, read from its parameters; nothing when unreadable.
  static std::optional<std::size_t> memoryOf(std::string_view storedHash);

 private:
  // Holds a place among the running hashes for its lifetime.
  class Turn {
   public:
    Turn(PasswordHasher& hasher, std::size_t memory);
    ~Turn();
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

   private:
    PasswordHasher& hasher;
    std::size_t memory;
  };

  unsigned long long operations = STANDARD_PASSES;
  std::size_t memory = STANDARD_MEMORY;
  const unsigned parallelHashes;
  const std::size_t memoryBudget;

  std::mutex mutex;
  std::condition_variable turnEnded;
  std::deque<std::uint64_t> waiting;
  std::uint64_t nextTicket = 0;
  unsigned running = 0;
  std::size_t memoryInUse = 0;
  bool refusing = false;
};

}  // namespace ranking
