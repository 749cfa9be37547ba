#include "platform/Platform.h"

#include "platform/audio/AudioDevice.h"
#include "platform/net/HttpClient.h"
#include "platform/storage/CredentialStore.h"

namespace platform {

Platform& Platform::get() {
  static Platform instance;
  return instance;
}

Platform::Platform() : dataDirectory(std::filesystem::current_path()) {}
Platform::~Platform() = default;

CredentialStore& Platform::credentials() {
  if (!credentialStore) credentialStore = std::make_unique<MemoryCredentialStore>();
  return *credentialStore;
}

void Platform::setCredentials(std::unique_ptr<CredentialStore> store) { credentialStore = std::move(store); }
void Platform::setAudio(std::unique_ptr<AudioDevice> device) { audioDevice = std::move(device); }
void Platform::setHttp(std::unique_ptr<HttpClient> client) { httpClient = std::move(client); }

}  // namespace platform
