/*
 * Makes and checks password hashes through libsodium, admitting only as many at once as the thread
 * count and the memory budget allow. hash and verify each hold a Turn, whose constructor blocks
 * until it is admitted and whose destructor gives the place back, also when an exception passes.
 * The ticket queue, the running count, the memory in use and the refusing flag are shared by all
 * callers and guarded by one mutex. Once refuseWaiting has set the flag, nothing here clears it.
 */
#include "PasswordHasher.h"

#include <sched.h>
#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <thread>

namespace ranking {

// The cores this process may run on (taskset and cgroups narrow them), not all the machine has.
unsigned PasswordHasher::defaultParallelHashes() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  // hardware_concurrency below may return 0 when it does not know, hence the floor of 1 there.
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&cores)));
  return std::max(1u, std::thread::hardware_concurrency());
}

// A parallel count of 0 is raised to 1; with 0, no Turn would ever be admitted.
PasswordHasher::PasswordHasher(Cost cost, unsigned parallel, std::size_t budget)
    : parallelHashes(std::clamp(parallel, 1u, MAX_PARALLEL_HASHES)), memoryBudget(budget) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  switch (cost) {
    case Cost::STANDARD:
      break;
    case Cost::INTERACTIVE:
      operations = crypto_pwhash_OPSLIMIT_INTERACTIVE;
      memory = crypto_pwhash_MEMLIMIT_INTERACTIVE;
      break;
    case Cost::MODERATE:
      operations = crypto_pwhash_OPSLIMIT_MODERATE;
      memory = crypto_pwhash_MEMLIMIT_MODERATE;
      break;
    case Cost::SENSITIVE:
      operations = crypto_pwhash_OPSLIMIT_SENSITIVE;
      memory = crypto_pwhash_MEMLIMIT_SENSITIVE;
      break;
  }
}

PasswordHasher::Turn::Turn(PasswordHasher& givenHasher, std::size_t givenMemory) : hasher(givenHasher), memory(givenMemory) {
  std::unique_lock lock(hasher.mutex);
  if (hasher.refusing) throw HasherBusy("the hasher is stopping");
  const std::uint64_t ticket = hasher.nextTicket++;
  hasher.waiting.push_back(ticket);
  // A hash larger than the whole budget runs alone rather than never.
  hasher.turnEnded.wait(lock, [&] {
    if (hasher.refusing) return true;
    // With a 512 MiB budget, 26 hashes of 19 MiB fit (494 MiB) and the 27th waits. Only the front
    // ticket may go, so a large hash is not overtaken by smaller ones behind it.
    const bool fits = hasher.running == 0 || hasher.memoryInUse + memory <= hasher.memoryBudget;
    return hasher.waiting.front() == ticket && hasher.running < hasher.parallelHashes && fits;
  });
  // Searched by value, because a refused waiter can leave from anywhere in the queue.
  hasher.waiting.erase(std::find(hasher.waiting.begin(), hasher.waiting.end(), ticket));
  if (hasher.refusing) {
    hasher.turnEnded.notify_all();
    throw HasherBusy("the hasher is stopping");
  }
  ++hasher.running;
  hasher.memoryInUse += memory;
  // The next in line may fit beside this one.
  hasher.turnEnded.notify_all();
}

PasswordHasher::Turn::~Turn() {
  {
    std::lock_guard lock(hasher.mutex);
    --hasher.running;
    hasher.memoryInUse -= memory;
  }
  hasher.turnEnded.notify_all();
}

std::string PasswordHasher::hash(std::string_view password) {
  char hashed[crypto_pwhash_STRBYTES];
  Turn turn(*this, memory);
  // crypto_pwhash_str always produces argon2id.
  if (crypto_pwhash_str(hashed, password.data(), password.size(), operations, memory) != 0) {
    throw std::runtime_error("out of memory while hashing a password");
  }
  return hashed;
}

bool PasswordHasher::verify(const std::string& storedHash, std::string_view password) {
  // An unreadable hash fails inside libsodium without taking memory; count it as ours.
  Turn turn(*this, memoryOf(storedHash).value_or(memory));
  return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
}

bool PasswordHasher::needsRehash(const std::string& storedHash) const {
  // An unreadable hash gives -1, so it counts as needing replacement too.
  return crypto_pwhash_str_needs_rehash(storedHash.c_str(), operations, memory) != 0;
}

void PasswordHasher::refuseWaiting() {
  {
    std::lock_guard lock(mutex);
    refusing = true;
  }
  turnEnded.notify_all();
}

std::optional<PasswordHasher::Cost> PasswordHasher::costNamed(std::string_view name) {
  if (name == "standard") return Cost::STANDARD;
  if (name == "interactive") return Cost::INTERACTIVE;
  if (name == "moderate") return Cost::MODERATE;
  if (name == "sensitive") return Cost::SENSITIVE;
  return std::nullopt;
}

// "$argon2id$v=19$m=65536,t=2,p=1$salt$hash": m is in KiB.
std::optional<std::size_t> PasswordHasher::memoryOf(std::string_view storedHash) {
  const std::size_t at = storedHash.find("$m=");
  if (at == std::string_view::npos) return std::nullopt;
  const char* begin = storedHash.data() + at + 3;
  const char* end = storedHash.data() + storedHash.size();
  std::size_t kibibytes = 0;
  const auto [stop, error] = std::from_chars(begin, end, kibibytes);
  static constexpr std::size_t MAX_KIBIBYTES = std::size_t{1} << 32;
  // The cap keeps the multiplication below from overflowing a 64-bit size. m=65536 gives 67108864
  // bytes, which is 64 MiB.
  if (error != std::errc{} || stop == begin || kibibytes > MAX_KIBIBYTES) return std::nullopt;
  return kibibytes * 1024;
}

}  // namespace ranking
