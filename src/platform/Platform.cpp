/*
 * Keeps the process-wide service objects behind one instance built on first use. Setters hand
 * ownership of a backend to it, while the texture cache is not kept here but passed on to
 * display::TextureCache.
 */
#include "platform/Platform.h"

#include "platform/HostPage.h"
#include "platform/audio/AudioDevice.h"
#include "platform/display/Texture.h"
#include "platform/net/HttpClient.h"
#include "platform/storage/CredentialStore.h"
#include "platform/video/sdl/SdlMediaDecoder.h"

namespace platform {

Platform& Platform::get() {
  static Platform instance;
  return instance;
}

Platform::Platform()
    : dataDirectory(std::filesystem::current_path()), mediaDecoder(std::make_unique<video::SdlMediaDecoder>()) {}
Platform::~Platform() = default;

CredentialStore& Platform::credentials() {
  // Created on demand, so a store set earlier is kept, and setting null brings the in-memory store
  // back at the next call.
  if (!credentialStore) credentialStore = std::make_unique<MemoryCredentialStore>();
  return *credentialStore;
}

void Platform::setCredentials(std::unique_ptr<CredentialStore> store) { credentialStore = std::move(store); }
void Platform::setAudio(std::unique_ptr<AudioDevice> device) { audioDevice = std::move(device); }
void Platform::setHostPage(std::unique_ptr<HostPage> host) { page = std::move(host); }
void Platform::setHttp(std::unique_ptr<HttpClient> client) { httpClient = std::move(client); }
display::TextureCache* Platform::textureCache() { return display::TextureCache::current(); }
void Platform::setTextureCache(display::TextureCache* textureCache) { display::TextureCache::install(textureCache); }

void Platform::setMedia(std::unique_ptr<display::MediaDecoder> decoder) {
  // A null decoder is ignored, because media() dereferences the pointer without checking.
  if (decoder) mediaDecoder = std::move(decoder);
}

}  // namespace platform
