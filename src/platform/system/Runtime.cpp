/*
 * Starts the SDL libraries, owns the objects that depend on them and shuts everything down again.
 * start() makes either a window, whose renderer is then used, or a null renderer, and the later
 * calls for events, size, cursor and screenshots choose their path by whether a window exists.
 * activeRenderer is a borrowed pointer into whichever of the two was made. The folder lookups are
 * static and need no running instance.
 */
#include "platform/system/Runtime.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <system_error>

#include "platform/input/sdl/SdlGamepads.h"
#include "platform/system/PrivateFolders.h"
#include "platform/video/null/NullRenderer.h"
#include "platform/video/sdl/SdlRenderer.h"
#include "platform/video/sdl/SdlWindow.h"

namespace platform {

Runtime::Runtime() = default;

// The members are released by hand because their own destructors would run after this body, when
// the libraries they use are already shut down.
Runtime::~Runtime() {
  gamepads.reset();
  window.reset();
  headlessRenderer.reset();
  if (TTF_WasInit()) TTF_Quit();
  IMG_Quit();
  SDL_Quit();
}

std::unique_ptr<Runtime> Runtime::start(const Options& options, std::string& error) {
  // Just events and timers are started here, so a headless run gets through without a display.
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    error = std::string("cannot start SDL: ") + SDL_GetError();
    return nullptr;
  }
  // IMG_Init returns the set of formats that are ready, so the PNG bit is tested rather than the
  // whole value.
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
    error = std::string("cannot start PNG support: ") + IMG_GetError();
    return nullptr;
  }
  if (TTF_Init() != 0) {
    error = std::string("cannot start the font renderer: ") + TTF_GetError();
    return nullptr;
  }
  // From here on a failed start destroys this object, and its destructor shuts the libraries down.
  auto runtime = std::make_unique<Runtime>();
  // Controllers are followed headless too, so the whole controller path runs without a window.
  runtime->gamepads = std::make_unique<input::SdlGamepads>();
  if (options.headless) {
    runtime->headlessWidth = options.width;
    runtime->headlessHeight = options.height;
    runtime->headlessRenderer = std::make_unique<video::NullRenderer>();
    runtime->activeRenderer = runtime->headlessRenderer.get();
    return runtime;
  }
  std::string windowError;
  runtime->window = video::SdlWindow::open(options.title, options.width, options.height, windowError);
  if (!runtime->window) {
    error = "no display available (" + windowError + "); run with --headless to play without a window";
    return nullptr;
  }
  runtime->activeRenderer = &runtime->window->renderer();
  runtime->window->setGamepads(runtime->gamepads.get());
  return runtime;
}

std::filesystem::path Runtime::executableDir() {
  std::filesystem::path dir;
  // SDL allocates the string, so it is copied into the path and then freed with SDL_free. When SDL
  // gives null the returned path is empty.
  if (char* base = SDL_GetBasePath()) {
    dir = base;
    SDL_free(base);
  }
  return dir;
}

std::filesystem::path Runtime::userDataDir() {
  std::filesystem::path dir;
#if defined(__linux__) && !defined(__ANDROID__)
  // An empty or relative XDG_DATA_HOME is to be ignored, but SDL would build on it and put the
  // store under the root or the current folder: the default, ~/.local/share, applies then.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && !std::filesystem::path(xdg).is_absolute()) {
    const char* home = std::getenv("HOME");
    // Without an absolute HOME there is nothing to build the default on; the empty path tells the
    // caller that no folder was found.
    if (!home || !std::filesystem::path(home).is_absolute()) return dir;
    std::error_code ec;
    std::filesystem::path fallback = std::filesystem::path(home) / ".local" / "share" / "QuibTavlin" / "quib-tavlin";
    createPrivateFolders(fallback, ec);
    return ec ? dir : fallback;
  }
#endif
  if (char* pref = SDL_GetPrefPath("QuibTavlin", "quib-tavlin")) {
    dir = pref;
    SDL_free(pref);
  }
  return dir;
}

std::vector<InputEvent> Runtime::poll() {
  if (window) return window->poll();
  // Headless: nothing but controllers and the operating system's quit request can arrive.
  std::vector<InputEvent> events;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // An event the gamepads accept has already been turned into input events, so it is not looked
    // at again.
    if (gamepads && gamepads->translate(e, events)) continue;
    if (e.type == SDL_QUIT) {
      InputEvent quit;
      quit.type = InputEvent::Type::QUIT;
      events.push_back(quit);
    }
  }
  return events;
}

bool Runtime::quitPending() {
  // Pumping turns a pending SIGTERM or a closed window into SDL_QUIT; it stays queued for poll().
  SDL_PumpEvents();
  SDL_Event e;
  return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
}

void Runtime::drawableSize(int& width, int& height) const {
  if (window) {
    window->drawableSize(width, height);
    return;
  }
  width = headlessWidth;
  height = headlessHeight;
}

void Runtime::setHandCursor(bool hand) {
  if (window) window->setHandCursor(hand);
}

void Runtime::startTextInput(bool on) {
  if (window) window->startTextInput(on);
}

int Runtime::refreshRate() const { return window ? window->refreshRate() : 0; }

void Runtime::keepScreenAwake() { SDL_DisableScreenSaver(); }

void Runtime::inhibitScreenSaver(bool inhibit) {
  // The present state is asked of SDL instead of being kept in a flag, so a call to
  // keepScreenAwake() is taken into account too.
  if (inhibit == screenSaverInhibited()) return;
  if (inhibit) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

bool Runtime::screenSaverInhibited() const { return SDL_IsScreenSaverEnabled() == SDL_FALSE; }

std::string Runtime::screenshot(const display::RenderQueue& frame, std::uint32_t clearRgb,
                                const std::filesystem::path& file) {
  if (window) return window->renderer().writePng(file);
  std::string error;
  // This renderer is made for one picture at the headless size; it goes on return, together with
  // the textures uploaded to it.
  auto offscreen = video::SdlRenderer::createOffscreen(headlessWidth, headlessHeight, error);
  if (!offscreen) return error;
  offscreen->draw(frame, clearRgb);
  std::string result = offscreen->writePng(file);
  return result;
}

}  // namespace platform
