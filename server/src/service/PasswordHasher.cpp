#include "PasswordHasher.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace ranking {

namespace {

std::ptrdiff_t clampedSlots(unsigned requested) {
  return static_cast<std::ptrdiff_t>(std::clamp(requested, 1u, PasswordHasher::MAX_PARALLEL_HASHES));
}

}  // namespace

PasswordHasher::PasswordHasher(Cost cost, unsigned parallelHashes) : slots(clampedSlots(parallelHashes)) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  switch (cost) {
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

std::string PasswordHasher::hash(std::string_view password) {
  char hashed[crypto_pwhash_STRBYTES];
  Slot slot(slots);
  // crypto_pwhash_str always produces argon2id.
  if (crypto_pwhash_str(hashed, password.data(), password.size(), operations, memory) != 0) {
    throw std::runtime_error("out of memory while hashing a password");
  }
  return hashed;
}

bool PasswordHasher::verify(const std::string& storedHash, std::string_view password) {
  Slot slot(slots);
  return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
}

std::optional<PasswordHasher::Cost> PasswordHasher::costNamed(std::string_view name) {
  if (name == "interactive") return Cost::INTERACTIVE;
  if (name == "moderate") return Cost::MODERATE;
  if (name == "sensitive") return Cost::SENSITIVE;
  return std::nullopt;
}

}  // namespace ranking
