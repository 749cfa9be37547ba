#include "platform/video/sdl/SdlWindow.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/input/sdl/SdlGamepads.h"
#include "platform/system/Log.h"

namespace video {

namespace {
display::Key keyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_UP: return display::Key::UP;
    case SDLK_SPACE: return display::Key::SPACE;
    case SDLK_DOWN: return display::Key::DOWN;
    case SDLK_ESCAPE: return display::Key::ESCAPE;
    case SDLK_p: return display::Key::P;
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

// Edges drawn by a GL renderer are smoothed with 2x multisampling. SDL reads these attributes when the
// renderer makes its GL context, so they are set before it is created.
void requestMultisampling(bool on) {
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, on ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, on ? SdlWindow::MULTISAMPLES : 0);
}

// One line at start-up when the renderer in use draws without the multisampling asked for.
void reportMultisampling(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) {
    platform::debugLine("no 2x multisampling: drawing with the software renderer");
    return;
  }
  const std::string name = info.name ? info.name : "";
  int samples = 0;
  if (name.rfind("opengl", 0) != 0) {
    platform::debugLine("no 2x multisampling: the " + name + " renderer does not offer it");
  } else if (SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples) != 0 || samples < SdlWindow::MULTISAMPLES) {
    platform::debugLine("no 2x multisampling: the GL driver gave " + std::to_string(samples) + " samples");
  }
}

// The user (or a benchmark) asked for the software renderer by name.
bool softwareRequested() {
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  return driver && SDL_strcasecmp(driver, "software") == 0;
}

// The window's GPU renderer, or the software one when there is no GPU (or it was asked for).
SDL_Renderer* createRenderer(SDL_Window* window) {
  SDL_Renderer* gpu = nullptr;
  // Presenting in step with the display's refresh is what makes the scroll smooth; the frame loop
  // paces itself when the renderer cannot.
  if (!softwareRequested()) {
    requestMultisampling(true);
    gpu = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!gpu) {
      // A GL stack without multisampled framebuffers refuses the request: draw without it.
      requestMultisampling(false);
      gpu = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
  }
  reportMultisampling(gpu);
  if (!gpu) {
    // Without a GPU the software renderer would otherwise present through a GL texture, which here
    // can only mean a software GL stack: tens of megabytes mapped to copy one frame per frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    gpu = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  return gpu;
}

#ifdef __EMSCRIPTEN__
// Phones drop a page's WebGL context under memory pressure. Taking the loss (preventDefault) is what
// lets the browser restore the context; every GL object of the old one is gone by then.
EM_JS(void, quib_watch_webgl_context, (), {
  Module.quibContextRestores = 0;
  const canvas = Module.canvas;
  if (!canvas) return;
  canvas.addEventListener("webglcontextlost", (event) => event.preventDefault(), false);
  canvas.addEventListener("webglcontextrestored", () => { Module.quibContextRestores++; }, false);
});
EM_JS(int, quib_webgl_context_restores, (), { return Module.quibContextRestores || 0; });
// Deleting a GL context also takes every event handler off its canvas, the input's among them: while the
// renderer is made anew on the restored context, that clean-up is held back.
EM_JS(void, quib_hold_canvas_handlers, (int hold), {
  if (typeof JSEvents !== "object") return;
  if (hold) {
    Module.quibRemoveHandlers = JSEvents.removeAllHandlersOnTarget;
    JSEvents.removeAllHandlersOnTarget = function() {};
  } else if (Module.quibRemoveHandlers) {
    JSEvents.removeAllHandlersOnTarget = Module.quibRemoveHandlers;
    Module.quibRemoveHandlers = null;
  }
});
#endif
}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const std::string& title, int width, int height, std::string& error) {
  // SDL would keep the screensaver off for the whole session; the game inhibits it only while a run
  // is played.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  auto made = std::make_unique<SdlWindow>(OpenToken{});
  made->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width > 0 ? width : DEFAULT_WIDTH,
                                  height > 0 ? height : DEFAULT_HEIGHT, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!made->window) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_Renderer* gpu = createRenderer(made->window);
  if (!gpu) {
    error = SDL_GetError();
    return nullptr;
  }
  made->sdlRenderer = std::make_unique<SdlRenderer>(gpu, nullptr);
  made->hand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  made->arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  SDL_StopTextInput();
#ifdef __EMSCRIPTEN__
  quib_watch_webgl_context();
#endif
  return made;
}

bool SdlWindow::renewRendererAfterContextLoss() {
#ifdef __EMSCRIPTEN__
  const int restores = quib_webgl_context_restores();
  if (restores == contextRestoresSeen) return false;
  contextRestoresSeen = restores;
  quib_hold_canvas_handlers(1);
  sdlRenderer->release();
  SDL_Renderer* fresh = createRenderer(window);
  quib_hold_canvas_handlers(0);
  if (!fresh) {
    platform::debugLine(std::string("cannot draw again after the GPU context came back: ") + SDL_GetError());
    return false;
  }
  sdlRenderer->adopt(fresh);
  return true;
#else
  return false;
#endif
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

int SdlWindow::refreshRate() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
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
  if (renewRendererAfterContextLoss()) {
    platform::InputEvent reset;
    reset.type = T::RENDER_RESET;
    events.push_back(reset);
  }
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
        out.pointer = platform::InputEvent::MOUSE_POINTER;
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
        out.pointer = e.tfinger.fingerId;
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
        out.repeat = e.key.repeat != 0;
        // Keys the game has no use for still count as a press (they resume a paused run).
        events.push_back(out);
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
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_RESTORED) {
          // The window's picture was lost or uncovered: the next frame is drawn even if nothing moved.
          out.type = T::REDRAW;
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
        if (gamepads) gamepads->translate(e, events);
        break;
    }
  }
  return events;
}

}  // namespace video
