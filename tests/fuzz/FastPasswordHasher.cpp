// The service's password hasher at argon2id's smallest cost, linked into the service fuzz target in
// place of server/src/service/PasswordHasher.cpp: the target explores request handling, and at the
// real cost every accepted send would spend a noticeable time hashing. Same hashes, same
// verification, only cheaper and one at a time; the linker takes these definitions first, so the
// real file's stay out (every member is defined here for that reason).
#include <sodium.h>

#include <algorithm>
#include <stdexcept>

#include "PasswordHasher.h"

namespace ranking {

unsigned PasswordHasher::defaultParallelHashes() { return 1; }

PasswordHasher::PasswordHasher(Cost, unsigned parallel, std::size_t budget)
    : operations(crypto_pwhash_OPSLIMIT_MIN),
      memory(crypto_pwhash_MEMLIMIT_MIN),
      parallelHashes(std::clamp(parallel, 1u, MAX_PARALLEL_HASHES)),
      memoryBudget(budget) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

// The fuzz target runs one request at a time, so nothing waits for a turn.
PasswordHasher::Turn::Turn(PasswordHasher& givenHasher, std::size_t givenMemory)
    : hasher(givenHasher), memory(givenMemory) {}

PasswordHasher::Turn::~Turn() = default;

std::string PasswordHasher::hash(std::string_view password) {
  char hashed[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hashed, password.data(), password.size(), operations, memory) != 0) {
    throw std::runtime_error("out of memory while hashing a password");
  }
  return hashed;
}

bool PasswordHasher::verify(const std::string& storedHash, std::string_view password) {
  return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
}

bool PasswordHasher::needsRehash(const std::string&) const { return false; }

void PasswordHasher::refuseWaiting() {}

std::optional<PasswordHasher::Cost> PasswordHasher::costNamed(std::string_view) { return Cost::INTERACTIVE; }

std::optional<std::size_t> PasswordHasher::memoryOf(std::string_view) { return std::nullopt; }

}  // namespace ranking
