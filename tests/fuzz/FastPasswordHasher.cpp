// The service's password hasher at argon2id's smallest cost, linked into the service fuzz target in
// place of server/src/PasswordHasher.cpp: the target explores request handling, and at the real
// cost every accepted send would spend most of a second hashing. Same hashes, same verification,
// only cheaper; the linker takes these definitions first, so the real file's stay out.
#include <sodium.h>

#include <algorithm>
#include <stdexcept>

#include "PasswordHasher.h"

namespace ranking {

PasswordHasher::PasswordHasher(Cost, unsigned parallelHashes)
    : operations(crypto_pwhash_OPSLIMIT_MIN),
      memory(crypto_pwhash_MEMLIMIT_MIN),
      slots(static_cast<std::ptrdiff_t>(std::clamp(parallelHashes, 1u, MAX_PARALLEL_HASHES))) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

std::string PasswordHasher::hash(std::string_view password) {
  char hashed[crypto_pwhash_STRBYTES];
  Slot slot(slots);
  if (crypto_pwhash_str(hashed, password.data(), password.size(), operations, memory) != 0) {
    throw std::runtime_error("out of memory while hashing a password");
  }
  return hashed;
}

bool PasswordHasher::verify(const std::string& storedHash, std::string_view password) {
  Slot slot(slots);
  return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
}

std::optional<PasswordHasher::Cost> PasswordHasher::costNamed(std::string_view) { return Cost::INTERACTIVE; }

}  // namespace ranking
