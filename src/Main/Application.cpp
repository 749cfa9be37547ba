#include "Main/Application.h"

#include <chrono>
#include <thread>

#include "GameData/GameData.h"
#include "GameMain/GameMain.h"
#include "Main/Main.h"
#include "Manager/MusicManager.h"
#include "automation/Json.h"
#include "platform/Platform.h"
#include "platform/display/Font.h"
#include "platform/system/Log.h"
#include "platform/video/sdl/TtfFont.h"

namespace {
std::filesystem::path defaultAssetsDir() {
  std::filesystem::path exe = platform::Runtime::executableDir();
  for (auto candidate : {exe / "assets", exe / ".." / "share" / "quib-tavlin" / "assets"}) {
    if (std::filesystem::is_directory(candidate / "art")) return candidate;
  }
  return exe / "assets";
}
}  // namespace

Application::Application(automation::CommandLine commandLine) : options(std::move(commandLine)) {}

Application::~Application() {
  if (stage) stage->dispose();
}

bool Application::prepare(std::string& error, int& status) {
  auto& platform = platform::Platform::get();
  status = EXIT_BAD_INPUT;
  if (options.inputScript) {
    script = automation::InputScript::load(*options.inputScript, error);
    if (!script) return false;
  }
  if (options.trace) {
    traceFile.open(*options.trace, std::ios::binary | std::ios::trunc);
    if (!traceFile) {
      error = "cannot write trace file " + options.trace->string();
      return false;
    }
  }
  std::filesystem::path assets = options.assetsDir ? *options.assetsDir : defaultAssetsDir();
  if (!std::filesystem::is_directory(assets / "art")) {
    error = "game assets not found in " + assets.string() + " (give their folder with --assets DIR)";
    status = EXIT_FAILURE_START;
    return false;
  }
  platform.setAssetsDir(assets);

  std::filesystem::path data = options.dataDir ? *options.dataDir : platform::Runtime::userDataDir();
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  if (data.empty() || !std::filesystem::is_directory(data)) {
    error = "cannot use data folder '" + data.string() + "'";
    return false;
  }
  platform.setDataDir(data);
  platform.setHeadless(options.headless);
  if (options.seed) platform.random().seed(*options.seed);
  platform.clock().setFixedStep(options.fixedStep);

  status = EXIT_FAILURE_START;
  runtime = platform::Runtime::start({options.headless, "Quib Tavlin"}, error);
  if (!runtime) return false;
  int width = 0, height = 0;
  runtime->drawableSize(width, height);
  platform.device().screenWidth = width;
  platform.device().screenHeight = height;

  std::string fontError;
  auto vectorFont = video::TtfFont::open(assets / "vector-font" / "ObelixPro.ttf", fontError);
  if (!vectorFont) {
    error = "vector font: " + fontError;
    return false;
  }
  display::FontRegistry::get().add("ObelixPro", vectorFont);
  return true;
}

int Application::run() {
  std::string error;
  int status = EXIT_OK;
  if (!prepare(error, status)) {
    platform::debugLine("quib-tavlin: " + error);
    return status;
  }
  auto& clock = platform::Platform::get().clock();

  stage = std::make_shared<display::Stage>();
  entry = std::make_shared<Main>();
  stage->addScene(entry);
  entry->setUp(*stage, nullptr);
  if (GameData::getInstance().isMobile()) runtime->keepScreenAwake();
  GameMain* root = entry->root();
  if (options.hero) GameData::getInstance().charSelected = *options.hero;
  if (options.screen) {
    if (*options.screen == GameMain::SCREEN_PLAY_GAME) MusicManager::getInstance().stopMusic();
    root->changeScreen(*options.screen);
  }

  using steady = std::chrono::steady_clock;
  const bool paced = !(options.headless && options.fixedStep);
  auto nextFrame = steady::now();
  const auto frameLength = std::chrono::duration_cast<steady::duration>(
      std::chrono::duration<double, std::milli>(platform::Clock::FRAME_MS));
  for (std::uint64_t frame = 1; !quitRequested; ++frame) {
    clock.advanceFrame();
    runFrame(frame);
    if (options.frames && frame >= *options.frames) break;
    if (paced) {
      nextFrame += frameLength;
      auto now = steady::now();
      if (nextFrame > now) {
        std::this_thread::sleep_until(nextFrame);
      } else if (now - nextFrame > frameLength * 5) {
        nextFrame = now;  // far behind (a stall): do not rush to catch up
      }
    }
  }
  return exitStatus;
}

void Application::runFrame(std::uint64_t frame) {
  for (const auto& event : runtime->poll()) deliver(event);
  if (script) {
    for (const auto& event : script->eventsFor(frame)) deliverScripted(event);
  }
  stage->dispatchEnterFrame();
  if (GameMain* root = entry->root()) root->destroyRetiredScreens();
  writeTrace(frame);
  render(frame);
}

void Application::touchAtDesign(display::TouchPhase phase, float x, float y) {
  GameData& data = GameData::getInstance();
  stage->dispatchTouch(phase, x * static_cast<float>(data.appScaleX()), y * static_cast<float>(data.appScaleY()));
}

void Application::deliver(const platform::InputEvent& event) {
  using T = platform::InputEvent::Type;
  switch (event.type) {
    case T::TOUCH_BEGIN:
      stage->dispatchTouch(display::TouchPhase::BEGAN, event.x, event.y);
      break;
    case T::TOUCH_END:
      stage->dispatchTouch(display::TouchPhase::ENDED, event.x, event.y);
      break;
    case T::POINTER_MOVE:
      runtime->setHandCursor(stage->isTouchableAt(event.x, event.y));
      break;
    case T::KEY_DOWN:
    case T::KEY_UP: {
      display::KeyEvent key{event.key, event.type == T::KEY_DOWN};
      stage->dispatchKey(key);
      break;
    }
    case T::DEACTIVATE:
      entry->onDeactivate();
      break;
    case T::ACTIVATE:
      entry->onActivate();
      break;
    case T::RESIZE:
      GameData::getInstance().setScreenSize(event.width, event.height);
      if (GameMain* root = entry->root()) root->applyScale();
      break;
    case T::RENDER_RESET:
      runtime->renderer().deviceReset();
      break;
    case T::QUIT:
      quitRequested = true;
      break;
    case T::TEXT:
    case T::TEXT_EDIT_KEY:
      break;
  }
  if (GameMain* root = entry->root()) root->destroyRetiredScreens();
}

void Application::deliverScripted(const automation::ScriptEvent& event) {
  using T = automation::ScriptEvent::Type;
  switch (event.type) {
    case T::KEY_DOWN:
    case T::KEY_UP: {
      display::KeyEvent key{event.key, event.type == T::KEY_DOWN};
      stage->dispatchKey(key);
      break;
    }
    case T::TOUCH_BEGIN:
      touchAtDesign(display::TouchPhase::BEGAN, event.x, event.y);
      break;
    case T::TOUCH_END:
      touchAtDesign(display::TouchPhase::ENDED, event.x, event.y);
      break;
    case T::TAP: {
      auto centre = stage->findNamedCentre(event.name, event.topmost ? display::Stage::TOPMOST : event.index);
      if (!centre) {
        platform::debugLine("input script line " + std::to_string(event.line) + ": no visible object named '" +
                            event.name + "' to tap");
        break;
      }
      stage->dispatchTouch(display::TouchPhase::BEGAN, centre->x, centre->y);
      if (GameMain* root = entry->root()) root->destroyRetiredScreens();
      stage->dispatchTouch(display::TouchPhase::ENDED, centre->x, centre->y);
      break;
    }
    case T::TEXT:
      break;
    case T::DEACTIVATE:
      entry->onDeactivate();
      break;
    case T::ACTIVATE:
      entry->onActivate();
      break;
    case T::QUIT:
      quitRequested = true;
      break;
  }
  if (GameMain* root = entry->root()) root->destroyRetiredScreens();
}

void Application::writeTrace(std::uint64_t frame) {
  if (!traceFile.is_open()) return;
  GameData& data = GameData::getInstance();
  automation::Json line = automation::Json::object();
  line["frame"] = frame;
  GameMain* root = entry->root();
  line["screen"] = root ? root->currentScreenId() : std::string();
  line["currentPoints"] = data.currentPoints;
  line["currentNP"] = data.currentNP;
  line["gameSpeedMulti"] = data.gameSpeedMulti;
  Screen* screen = root ? root->currentScreen() : nullptr;
  line["popups"] = screen ? screen->popupNames() : automation::Json::array();
  if (screen) screen->trace(line);
  traceFile << line.dump() << '\n';
  traceFile.flush();
}

void Application::render(std::uint64_t frame) {
  bool wantShot = options.screenshot && frame == options.screenshotAt;
  if (!runtime->hasWindow() && !wantShot) return;  // headless frames draw nothing
  frameQueue.clear();
  stage->render(frameQueue, {}, 1);
  runtime->renderer().draw(frameQueue, CLEAR_COLOUR);
  if (wantShot) {
    std::string error = runtime->screenshot(frameQueue, CLEAR_COLOUR, *options.screenshot);
    if (!error.empty()) {
      platform::debugLine("quib-tavlin: cannot write screenshot " + options.screenshot->string() + ": " + error);
      exitStatus = EXIT_FAILURE_START;
    }
  }
  runtime->renderer().present();
}
