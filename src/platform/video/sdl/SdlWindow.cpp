#include "platform/video/sdl/SdlWindow.h"

#include <SDL.h>

namespace video {

namespace {
display::Key keyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_UP: return display::Key::UP;
    case SDLK_SPACE: return display::Key::SPACE;
    case SDLK_DOWN: return display::Key::DOWN;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return display::Key::CONTROL;
    case SDLK_AC_BACK: return display::Key::BACK;
    case SDLK_AC_SEARCH: return display::Key::SEARCH;
    default: return display::Key::OTHER;
  }
}

platform::InputEvent::EditKey editKeyOf(const SDL_KeyboardEvent& key) {
  using E = platform::InputEvent::EditKey;
  switch (key.keysym.sym) {
    case SDLK_BACKSPACE: return E::BACKSPACE;
    case SDLK_DELETE: return E::DELETE;
    case SDLK_LEFT: return E::LEFT;
    case SDLK_RIGHT: return E::RIGHT;
    case SDLK_HOME: return E::HOME;
    case SDLK_END: return E::END;
    case SDLK_v: return (key.keysym.mod & KMOD_CTRL) ? E::PASTE : E::NONE;
    default: return E::NONE;
  }
}

// The user (or a benchmark) asked for the software renderer by name.
bool softwareRequested() {
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  return driver && SDL_strcasecmp(driver, "software") == 0;
}
}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const std::string& title, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  auto made = std::make_unique<SdlWindow>(OpenToken{});
  made->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, DEFAULT_WIDTH,
                                  DEFAULT_HEIGHT, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!made->window) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_Renderer* gpu = nullptr;
  if (!softwareRequested()) gpu = SDL_CreateRenderer(made->window, -1, SDL_RENDERER_ACCELERATED);
  if (!gpu) {
    // Without a GPU the software renderer would otherwise present through a GL texture, which here
    // can only mean a software GL stack: tens of megabytes mapped to copy one frame per frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    gpu = SDL_CreateRenderer(made->window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!gpu) {
    error = SDL_GetError();
    return nullptr;
  }
  made->sdlRenderer = std::make_unique<SdlRenderer>(gpu, nullptr);
  made->hand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  made->arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  SDL_StopTextInput();
  return made;
}

SdlWindow::~SdlWindow() {
  sdlRenderer.reset();
  if (hand) SDL_FreeCursor(hand);
  if (arrow) SDL_FreeCursor(arrow);
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::drawableSize(int& width, int& height) const {
  SDL_Renderer* r = SDL_GetRenderer(window);
  if (!r || SDL_GetRendererOutputSize(r, &width, &height) != 0) SDL_GetWindowSize(window, &width, &height);
}

void SdlWindow::toggleFullscreen() {
  bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlWindow::setHandCursor(bool on) {
  if (on == handShown) return;
  handShown = on;
  SDL_SetCursor(on ? hand : arrow);
}

void SdlWindow::startTextInput(bool on) {
  if (on && !SDL_IsTextInputActive()) SDL_StartTextInput();
  if (!on && SDL_IsTextInputActive()) SDL_StopTextInput();
}

std::vector<platform::InputEvent> SdlWindow::poll() {
  using T = platform::InputEvent::Type;
  std::vector<platform::InputEvent> events;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    platform::InputEvent out;
    switch (e.type) {
      case SDL_QUIT:
        out.type = T::QUIT;
        events.push_back(out);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
        // Mouse coordinates are in window points; the scene is in drawable pixels.
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        drawableSize(dw, dh);
        out.type = e.type == SDL_MOUSEBUTTONDOWN ? T::TOUCH_BEGIN : T::TOUCH_END;
        out.x = static_cast<float>(e.button.x) * static_cast<float>(dw) / static_cast<float>(ww);
        out.y = static_cast<float>(e.button.y) * static_cast<float>(dh) / static_cast<float>(wh);
        events.push_back(out);
        break;
      }
      case SDL_MOUSEMOTION: {
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        drawableSize(dw, dh);
        out.type = T::POINTER_MOVE;
        out.x = static_cast<float>(e.motion.x) * static_cast<float>(dw) / static_cast<float>(ww);
        out.y = static_cast<float>(e.motion.y) * static_cast<float>(dh) / static_cast<float>(wh);
        events.push_back(out);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP: {
        int dw = 1, dh = 1;
        drawableSize(dw, dh);
        out.type = e.type == SDL_FINGERDOWN ? T::TOUCH_BEGIN : T::TOUCH_END;
        out.x = e.tfinger.x * static_cast<float>(dw);
        out.y = e.tfinger.y * static_cast<float>(dh);
        events.push_back(out);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        SDL_Keycode code = e.key.keysym.sym;
        if (down && (code == SDLK_F11 || (code == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
          if (!e.key.repeat) toggleFullscreen();
          break;
        }
        if (down && SDL_IsTextInputActive()) {
          auto edit = editKeyOf(e.key);
          if (edit != platform::InputEvent::EditKey::NONE) {
            out.type = T::TEXT_EDIT_KEY;
            out.editKey = edit;
            if (edit == platform::InputEvent::EditKey::PASTE) {
              if (char* clip = SDL_GetClipboardText()) {
                out.text = clip;
                SDL_free(clip);
              }
            }
            events.push_back(out);
            break;
          }
        }
        out.type = down ? T::KEY_DOWN : T::KEY_UP;
        out.key = keyOf(code);
        if (out.key != display::Key::OTHER) events.push_back(out);
        break;
      }
      case SDL_TEXTINPUT:
        out.type = T::TEXT;
        out.text = e.text.text;
        events.push_back(out);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          out.type = T::DEACTIVATE;
          events.push_back(out);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          out.type = T::ACTIVATE;
          events.push_back(out);
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          out.type = T::RESIZE;
          drawableSize(out.width, out.height);
          events.push_back(out);
        }
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        out.type = T::DEACTIVATE;
        events.push_back(out);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        out.type = T::ACTIVATE;
        events.push_back(out);
        break;
      case SDL_RENDER_DEVICE_RESET:
      case SDL_RENDER_TARGETS_RESET:
        out.type = T::RENDER_RESET;
        events.push_back(out);
        break;
      default:
        break;
    }
  }
  return events;
}

}  // namespace video
