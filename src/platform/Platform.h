#pragma once
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/system/Clock.h"
#include "platform/system/DeviceInfo.h"
#include "platform/system/Random.h"

namespace platform {

class CredentialStore;
class AudioDevice;
class HttpClient;
class HostPage;
}  // namespace platform
namespace display {
class MediaDecoder;
class TextureCache;
}
namespace platform {

// The operating-system services the game reaches, chosen once by the process entry (real backends)
// or by a test (headless ones). Game code asks here instead of touching a library.
class Platform {
 public:
  static Platform& get();

  Clock& clock() { return clockService; }
  Random& random() { return randomService; }
  DeviceInfo& device() { return deviceInfo; }

  // Where the local store lives; the process entry sets it from --data-dir or the user's data directory.
  const std::filesystem::path& dataDir() const { return dataDirectory; }
  void setDataDir(std::filesystem::path dir) { dataDirectory = std::move(dir); }

  // Where art, sounds and fonts are read from.
  const std::filesystem::path& assetsDir() const { return assetsDirectory; }
  void setAssetsDir(std::filesystem::path dir) { assetsDirectory = std::move(dir); }

  // Protected storage for the leaderboard password; never null once set up (an in-memory store stands
  // in when no keyring answers).
  CredentialStore& credentials();
  void setCredentials(std::unique_ptr<CredentialStore> store);
  // How the game opens protected storage for the local store in a file: the process entry sets it so
  // the keyring is probed and opened on the store's own worker, never on the frame thread. Without it
  // the store above serves.
  using CredentialOpener = std::function<std::unique_ptr<CredentialStore>(const std::filesystem::path& storeFile)>;
  const CredentialOpener& credentialOpener() const { return opener; }
  void setCredentialOpener(CredentialOpener open) { opener = std::move(open); }

  // Asked by long waits (a store locked by another program): true once the player asked to quit.
  bool quitAsked() const { return quitCheck && quitCheck(); }
  void setQuitCheck(std::function<bool()> check) { quitCheck = std::move(check); }

  AudioDevice* audio() { return audioDevice.get(); }
  void setAudio(std::unique_ptr<AudioDevice> device);

  HttpClient* http() { return httpClient.get(); }
  void setHttp(std::unique_ptr<HttpClient> client);

  // Reads images and vector fonts; the platform's own decoder unless one is set.
  const display::MediaDecoder& media() const { return *mediaDecoder; }
  void setMedia(std::unique_ptr<display::MediaDecoder> decoder);

  // The renderer that holds GPU copies of textures, told when a texture lets its copy go.
  display::TextureCache* textureCache();
  void setTextureCache(display::TextureCache* textureCache);

  // The browser page the game runs in; none outside a browser.
  HostPage* hostPage() { return page.get(); }
  void setHostPage(std::unique_ptr<HostPage> host);

  bool isHeadless() const { return headless; }
  void setHeadless(bool on) { headless = on; }

 private:
  Platform();
  ~Platform();

  Clock clockService;
  Random randomService;
  DeviceInfo deviceInfo;
  std::filesystem::path dataDirectory;
  std::filesystem::path assetsDirectory;
  std::unique_ptr<CredentialStore> credentialStore;
  CredentialOpener opener;
  std::function<bool()> quitCheck;
  std::unique_ptr<AudioDevice> audioDevice;
  std::unique_ptr<HttpClient> httpClient;
  std::unique_ptr<display::MediaDecoder> mediaDecoder;
  std::unique_ptr<HostPage> page;
  bool headless = true;
};

}  // namespace platform
