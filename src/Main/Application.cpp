#include "Main/Application.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "GameData/GameData.h"
#include "GameMain/GameMain.h"
#include "GameMain/Main.h"
#include "Manager/AssetsManager.h"
#include "Manager/MusicManager.h"
#include "Manager/SoundManager.h"
#include "Screens/ScreenPlay.h"
#include "automation/AutoPlayer.h"
#include "platform/HostPage.h"
#include "platform/Platform.h"
#include "platform/art/ArtPixelPack.h"
#include "platform/art/ArtSource.h"
#include "platform/art/ContactSheet.h"
#include "platform/audio/AudioBackend.h"
#include "platform/display/Font.h"
#include "platform/display/MediaDecoder.h"
#include "platform/net/HttpClientFactory.h"
#include "platform/storage/CredentialStoreFactory.h"
#include "platform/system/PrivateFolders.h"
#include "platform/system/Log.h"
#include "util/FrameSchedule.h"
#include "util/RunCostMeter.h"

namespace {
// The build tree keeps the assets beside the executable; an install keeps them where the build's install
// layout put them, relative to the executable so the prefix can be anything.
#ifndef QUIB_ASSETS_FROM_EXECUTABLE
#define QUIB_ASSETS_FROM_EXECUTABLE "../share/games/quib-tavlin"
#endif
std::filesystem::path defaultAssetsDir() {
  std::filesystem::path exe = platform::Runtime::executableDir();
  for (auto candidate : {exe / "assets", (exe / QUIB_ASSETS_FROM_EXECUTABLE).lexically_normal()}) {
    if (std::filesystem::is_directory(candidate / "art")) return candidate;
  }
  return exe / "assets";
}

// The start image is frame 1 of its symbol, drawn before anything else so it covers the screen meanwhile.
display::TexturePtr buildStartImage(double scale, std::string& error) {
  const AssetsManager::Entry* start = AssetsManager::find(AssetsManager::BG_START);
  auto source = art::openArtSource(platform::Platform::get().assetsDir() / AssetsManager::ART_FOLDER);
  art::SymbolBuild built =
      source->buildNow({art::SymbolRequest{start->symbol, start->minimumFrames}}, art::BuildOptions{scale, 0, false})
          .built.front();
  if (built.error) {
    error = built.error->message();
    return nullptr;
  }
  return built.frames->front();
}

// Every built texture vector on one sheet, in the order the groups build them, for reviewing the art.
std::string writeContactSheet(const std::filesystem::path& file, const display::TexturePtr& startImage) {
  art::ContactSheet sheet(display::FontRegistry::get().find("ObelixPro"));
  const AssetsManager& assets = AssetsManager::getInstance();
  sheet.add({"BG_START (" + std::to_string(AssetsManager::BG_START) + ")  start image", "MEDIA_BgStart",
             std::make_shared<display::TextureVector>(1, startImage)});
  for (const AssetsManager::Entry& entry : AssetsManager::catalogue()) {
    display::TextureVectorPtr frames = assets.getTextureVector(entry.id);
    if (!frames) continue;
    sheet.add({std::string(entry.name) + " (" + std::to_string(entry.id) + ")  " + entry.symbol + "  " +
                   std::to_string(frames->size()) + (frames->size() == 1 ? " frame" : " frames"),
               entry.symbol, frames});
  }
  return sheet.write(file);
}

}  // namespace

Application::Application(automation::CommandLine commandLine) : options(std::move(commandLine)) {
  if (options.autoplay) autoPlayer = std::make_unique<AutoPlayer>();
}

Application::~Application() {
  if (stage) stage->dispose();
  // The mixer closes before the runtime shuts SDL down underneath it.
  platform::Platform::get().setAudio(nullptr);
  // Likewise the vector font's faces, which SDL_ttf can only free while it is still running.
  display::FontRegistry::get().clear();
}

bool Application::prepare(std::string& error, int& status) {
  auto& platform = platform::Platform::get();
  status = EXIT_BAD_INPUT;
  if (options.inputScript) {
    loadedScript = automation::InputScript::load(*options.inputScript, error);
    if (!loadedScript) return false;
  }
  if (options.trace && !traceWriter.open(*options.trace, error)) return false;
  if (options.presentLog) {
    error = presentLog.open(*options.presentLog);
    if (!error.empty()) return false;
  }
  if (options.screenshot) screenshotWriter.emplace(*options.screenshot, options.screenshotAt);
  std::filesystem::path assets = options.assetsDir ? *options.assetsDir : defaultAssetsDir();
  if (!std::filesystem::is_directory(assets / "art")) {
    error = "game assets not found in " + assets.string() + " (give their folder with --assets DIR)";
    status = EXIT_FAILURE_START;
    return false;
  }
  platform.setAssetsDir(assets);

  std::filesystem::path data = options.dataDir ? *options.dataDir : platform::Runtime::userDataDir();
  std::error_code ec;
  // Made for the player alone; a folder that exists already keeps its mode.
  if (!data.empty()) platform::createPrivateFolders(data, ec);
  if (data.empty() || !std::filesystem::is_directory(data)) {
    error = "cannot use data folder '" + data.string() + "'";
    return false;
  }
  platform.setDataDir(data);
  platform.setHeadless(options.headless);
  if (options.seed) platform.random().seed(*options.seed);
  platform.clock().setFixedStep(options.fixedStep);

  status = EXIT_FAILURE_START;
  platform::Runtime::Options window{options.headless, "Quib Tavlin"};
  if (options.windowSize) {
    window.width = options.windowSize->first;
    window.height = options.windowSize->second;
  }
  runtime = platform::Runtime::start(window, error);
  if (!runtime) return false;
  // Sound: the recording backend when headless or when no audio device opens (then silently).
  platform.setAudio(platform::openAudioBackend(options.headless, platform.clock()));
  int width = 0, height = 0;
  runtime->drawableSize(width, height);
  platform.device().screenWidth = width;
  platform.device().screenHeight = height;
  // Protected storage is found and opened on the store's credential worker, so a slow or locked
  // keyring never holds a frame; the default folder (no --data-dir) also reads an older version's item.
  const bool defaultFolder = !options.dataDir;
  platform.setCredentialOpener([defaultFolder](const std::filesystem::path& storeFile) {
    return platform::openCredentialStore(storeFile, defaultFolder);
  });
  // A wait for a store another program holds ends at once when the player asks to quit.
  platform.setQuitCheck([this] { return runtime && runtime->quitPending(); });
  platform.setHttp(platform::openHttpClient());

  std::string fontError;
  auto vectorFont = platform.media().openFont(assets / "vector-font" / "ObelixPro.ttf", fontError);
  if (!vectorFont) {
    error = "vector font: " + fontError;
    return false;
  }
  display::FontRegistry::get().add("ObelixPro", vectorFont);
  return true;
}

int Application::run() {
  if (std::optional<int> ended = start()) return *ended;
  while (step()) {
    if (wakeTime) std::this_thread::sleep_until(*wakeTime);
  }
  return finish();
}

std::optional<int> Application::start() {
  std::string error;
  int status = EXIT_OK;
  if (!prepare(error, status)) {
    reportFailure("quib-tavlin: " + error);
    return status;
  }
  // The store is read before anything is built on it: another program's database stops the game here,
  // untouched.
  GameData& data = GameData::getInstance();
  if (data.storeAccess() == GameData::StoreAccess::FOREIGN) {
    reportFailure("quib-tavlin: " + data.storeFile() + " is another program's database (" + data.storeProblem() +
                        "), not a Quib Tavlin save file; nothing in it was changed (give another folder with --data-dir)");
    return EXIT_BAD_INPUT;
  }
  // A quit asked during the store's wait ends the game here, before the art is built.
  if (runtime->quitPending()) return EXIT_OK;
  if (const char* costFile = std::getenv(RUN_COST_VARIABLE); costFile && *costFile) RunCostMeter::getInstance().setEnabled(true);

  stage = std::make_shared<display::Stage>();
  textEntry = std::make_unique<display::TextEntry>(*stage);
  entry = std::make_shared<Main>();
  stage->addScene(entry);
  if (platform::HostPage* page = platform::Platform::get().hostPage()) {
    page->setForegroundHandler([this](bool foreground) { followPageForeground(foreground); });
  }
  if (loadedScript) {
    automation::ScriptReplayer::Input input{
        [this](const platform::InputEvent& event) { deliver(event); },
        [this](display::TouchPhase phase, float x, float y, display::PointerId pointer) {
          touchAtStage(phase, x, y, pointer);
        },
        [this] { settleScreens(); }};
    script = std::make_unique<automation::ScriptReplayer>(std::move(*loadedScript), *stage, *textEntry, std::move(input));
    loadedScript.reset();
  }
  // Chosen before the first screen is built, so the hub shows this hero too.
  if (options.hero) GameData::getInstance().charSelected = *options.hero;
  AssetsManager& assets = AssetsManager::getInstance();
  if (options.textureBudgetMiB) assets.setTextureBudget(static_cast<std::size_t>(*options.textureBudgetMiB) << 20);
  assets.setRenderScale(renderScale());
  // --- art: the start image first, presented at once; every group is built meanwhile.
  // The start image is up for a moment only: showing it at once matters more than its last bit of
  // sharpness, so on large windows it is rasterised at a lower scale and drawn scaled.
  startImage = buildStartImage(std::min(renderScale(), START_IMAGE_MAX_SCALE), error);
  if (!startImage) {
    reportFailure("quib-tavlin: " + error);
    return EXIT_FAILURE_START;
  }
  entry->setUp(*stage, startImage);
  // The start image is the first picture; the art is rasterised only once it is up.
  present(options.fixedStep ? 0 : platform::Platform::get().clock().realMillis(), 0, true);
  return std::nullopt;
}

bool Application::step() {
  wakeTime.reset();
  if (endStatus) return false;
  if (loopPhase == Phase::LOADING) return stepWhileLoading();
  if (quitRequested || lastFrameDone) return false;
  if (options.fixedStep) {
    stepFixed();
  } else {
    stepRealTime();
  }
  return true;
}

int Application::finish() {
  if (endStatus) return *endStatus;
  writeRunCost();
  return exitStatus;
}

void Application::reportFailure(const std::string& line) {
  platform::debugLine(line);
  failureLine = line;
}

bool Application::endWith(int status) {
  endStatus = status;
  return false;
}

bool Application::stepWhileLoading() {
  auto& clock = platform::Platform::get().clock();
  if (loadingPassesBeforeArt > 0) {
    --loadingPassesBeforeArt;
    return true;
  }
  if (!loadingStarted) {
    loadingStarted = true;
    entry->startLoading();
  }
  // The window stays alive meanwhile: it can be moved, resized and closed, and is drawn again when
  // it needs to be. Nothing else is handled before the first screen exists.
  if (!entry->loadingDone()) {
    for (const auto& event : runtime->poll()) {
      using T = platform::InputEvent::Type;
      if (event.type == T::QUIT) quitRequested = true;
      if (event.type == T::RESIZE || event.type == T::REDRAW || event.type == T::RENDER_RESET) deliver(event);
    }
    if (redrawWanted && !quitRequested) present(options.fixedStep ? 0 : clock.realMillis(), 0, false);
    wakeTime = std::chrono::steady_clock::now() + std::chrono::milliseconds(LOADING_POLL_MS);
    return true;
  }
  if (quitRequested) return endWith(EXIT_OK);
  entry->finishLoading();
  // Hidden from here on, its pixels wait packed in case it is drawn again.
  startImage->pack(art::ArtPixelPack::get());
  redrawWanted = true;
  AssetsManager& assets = AssetsManager::getInstance();
  if (const auto& failure = assets.loadError()) {
    reportFailure("quib-tavlin: " + failure->message());
    return endWith(EXIT_FAILURE_START);
  }
  if (options.contactSheet) {
    std::string sheetError = writeContactSheet(*options.contactSheet, startImage);
    if (sheetError.empty()) return endWith(EXIT_OK);
    platform::debugLine("quib-tavlin: cannot write contact sheet " + options.contactSheet->string() + ": " + sheetError);
    return endWith(EXIT_FAILURE_START);
  }
  // --- end art
  if (GameData::getInstance().isMobile()) runtime->keepScreenAwake();
  GameMain* root = entry->root();
  if (options.rankingUrl) GameData::getInstance().setRankingServer(*options.rankingUrl);
  if (options.screen) {
    if (*options.screen == GameMain::SCREEN_PLAY_GAME) MusicManager::getInstance().stopMusic();
    root->changeScreen(*options.screen);
  }
  loopPhase = Phase::RUNNING;
  if (options.fixedStep) {
    fixedSchedule.emplace(presentRate());
    fixedStarted = std::chrono::steady_clock::now();
  } else {
    presentMs = 1000.0 / presentRate();
    ruleSteps.emplace(clock.realMillis());
    // The first step's elapsed time counts from the process start, as the rules expect.
    clock.startRuleClock(clock.realMillis() - RuleStepAccumulator::STEP_MS);
    lastPresentMs = -presentMs;
  }
  return true;
}

bool Application::screenshotDue() const {
  return screenshotWriter && !shotTaken && screenshotWriter->wants(ruleFrame);
}

double Application::renderScale() const {
  double scale = GameData::getInstance().letterbox().scale();
  return scale < MIN_RENDER_SCALE ? MIN_RENDER_SCALE : scale;
}

unsigned Application::presentRate() const {
  if (options.presentHz) return *options.presentHz;
  if (!runtime->hasWindow()) return HEADLESS_PRESENT_HZ;
  const int display = runtime->refreshRate();
  if (runtime->renderer().presentsInVsync() && display > 0) return static_cast<unsigned>(display);
  return FALLBACK_PRESENT_HZ;
}

void Application::pollInput() {
  for (auto& event : runtime->poll()) pendingInput.push_back(std::move(event));
}

void Application::stepFixed() {
  using steady = std::chrono::steady_clock;
  auto& clock = platform::Platform::get().clock();
  const FixedPresentSchedule::Frame next = fixedSchedule->next();
  while (ruleFrame < next.stepsBefore && !quitRequested && !lastFrameDone && !screenshotDue()) {
    pollInput();
    clock.advanceFrame();
    runFrame(++ruleFrame);
  }
  present(next.presentMs, next.alpha, true);
  followResize();
  // Headless deterministic runs go as fast as they can; a window shows them at their rate.
  if (runtime->hasWindow()) {
    wakeTime = fixedStarted + std::chrono::duration_cast<steady::duration>(std::chrono::duration<double, std::milli>(next.presentMs));
  }
}

void Application::stepRealTime() {
  auto& clock = platform::Platform::get().clock();
  RuleStepAccumulator& steps = *ruleSteps;
  pollInput();
  const double now = clock.realMillis();
  const RuleStepAccumulator::Due due = steps.advanceTo(now);
  for (unsigned step = 0; step < due.steps && !quitRequested && !lastFrameDone && !screenshotDue(); ++step) {
    clock.advanceRuleClock(RuleStepAccumulator::STEP_MS + (step + 1 == due.steps ? due.extraMs : 0));
    runFrame(++ruleFrame);
  }
  followResize();
  const bool moving = stage->movesBetweenSteps();
  // A frame is due at the presentation rate while something moves; otherwise only after a step
  // (and then only if the picture changed) or when the window needs it. A renderer in step with
  // the display waits in present() as well; pacing here keeps one that only claims to (or a
  // driver without a display) from spinning.
  const bool frameDue = (displayPaced && !options.presentHz) || now - lastPresentMs >= presentMs * PRESENT_EARLY_FRACTION;
  const bool forced = redrawWanted || lastFrameDone || screenshotDue();
  if (forced || (moving && frameDue) || (!moving && due.steps > 0)) {
    if (present(now, steps.alpha(clock.realMillis()), false)) lastPresentMs = now;
  }
  if (lastFrameDone || quitRequested) return;
  // Sleep until the next rule step, or the next frame while something moves, or a little while
  // when art being rasterised again or a resize settling needs a look.
  double wake = steps.nextStepMs();
  if (moving) wake = std::min(wake, lastPresentMs + presentMs);
  if (resizedAtMs || AssetsManager::getInstance().isRescaling()) wake = std::min(wake, now + LOADING_POLL_MS * 4);
  const double wait = wake - clock.realMillis();
  if (wait > 0) {
    wakeTime = std::chrono::steady_clock::now() +
             std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double, std::milli>(wait));
  }
}

void Application::followResize() {
  AssetsManager& assets = AssetsManager::getInstance();
  if (resizedAtMs && platform::Platform::get().clock().realMillis() - *resizedAtMs >= RESIZE_SETTLE_MS) {
    resizedAtMs.reset();
    if (std::abs(renderScale() - assets.renderScale()) > 1e-9) assets.rescaleInBackground(renderScale());
  }
  if (assets.finishRescale()) redrawWanted = true;
}

void Application::writeRunCost() const {
  // Only for the timedemo, which names the file: the game's own output stays as it is.
  const char* file = std::getenv(RUN_COST_VARIABLE);
  if (!file || !*file) return;
  std::ofstream out(file, std::ios::trunc);
  out << RunCostMeter::getInstance().report();
}

void Application::runFrame(std::uint64_t frame) {
  // Positions as they stand now are the previous step's, to blend from until the next step.
  stage->rememberStepPositions();
  std::vector<platform::InputEvent> input;
  input.swap(pendingInput);
  for (const auto& event : input) deliver(event);
  if (auto* http = platform::Platform::get().http()) http->deliverCompletions();
  GameData::getInstance().deliverCredentialAnswers();
  if (script) script->play(frame);
  if (autoPlayer) {
    GameMain* root = entry->root();
    if (auto* play = root ? dynamic_cast<ScreenPlay*>(root->currentScreen()) : nullptr) autoPlayer->play(*play, *stage);
  }
  stage->dispatchEnterFrame();
  settleScreens();
  followTextFocus();
  if (platform::HostPage* page = platform::Platform::get().hostPage()) page->follow(*stage);
  followScreenSaver();
  writeTrace(frame);
  if (options.frames && frame >= *options.frames) lastFrameDone = true;
}

void Application::touchAtStage(display::TouchPhase phase, float x, float y, display::PointerId pointer) {
  // A touch that begins on a bar beside the canvas touches nothing.
  if (phase == display::TouchPhase::BEGAN && !GameData::getInstance().letterbox().toDesign({x, y})) return;
  if (phase == display::TouchPhase::BEGAN) textEntry->touchBegan({x, y});
  stage->dispatchTouch(phase, x, y, pointer);
}

void Application::followScreenSaver() {
  // Phones keep the screen awake all the time; the desktop only while a run is played.
  if (GameData::getInstance().isMobile()) return;
  GameMain* root = entry->root();
  Screen* screen = root ? root->currentScreen() : nullptr;
  runtime->inhibitScreenSaver(screen && screen->keepsDisplayAwake());
}

void Application::followPageForeground(bool foreground) {
  // What the window's focus does, at once: a hidden page runs no frames that could take the event.
  platform::InputEvent event;
  event.type = foreground ? platform::InputEvent::Type::ACTIVATE : platform::InputEvent::Type::DEACTIVATE;
  deliver(event);
  // A hidden page may be ended without another word, so what the game holds is saved now.
  if (!foreground) GameData::getInstance().saveNativeData();
  redrawWanted = true;
}

void Application::followTextFocus() {
  // The platform's text input (the on-screen keyboard on mobile) is on exactly while a field has focus.
  bool wanted = textEntry->wantsKeyboard();
  if (wanted == keyboardWanted) return;
  keyboardWanted = wanted;
  runtime->startTextInput(wanted);
}

void Application::deliver(const platform::InputEvent& event) {
  using T = platform::InputEvent::Type;
  switch (event.type) {
    case T::TOUCH_BEGIN:
      touchAtStage(display::TouchPhase::BEGAN, event.x, event.y, event.pointer);
      break;
    case T::TOUCH_END:
      touchAtStage(display::TouchPhase::ENDED, event.x, event.y, event.pointer);
      break;
    case T::POINTER_MOVE:
      runtime->setHandCursor(stage->isTouchableAt(event.x, event.y));
      break;
    case T::KEY_DOWN:
    case T::KEY_UP: {
      display::KeyEvent key{event.key, event.type == T::KEY_DOWN};
      key.repeat = event.repeat;
      stage->dispatchKey(key);
      break;
    }
    case T::CONTROLLER_LOST:
      entry->onControllerLost();
      break;
    case T::DEACTIVATE:
      entry->onDeactivate();
      break;
    case T::ACTIVATE:
      entry->onActivate();
      break;
    case T::RESIZE:
      GameData::getInstance().setScreenSize(event.width, event.height);
      entry->applyScale();
      // The old textures are drawn scaled until the size has settled and the art is made again for it.
      resizedAtMs = platform::Platform::get().clock().realMillis();
      redrawWanted = true;
      break;
    case T::REDRAW:
      redrawWanted = true;
      break;
    case T::RENDER_RESET:
      runtime->renderer().deviceReset();
      AssetsManager::getInstance().rebuildAfterDeviceReset();
      redrawWanted = true;
      break;
    case T::QUIT:
      quitRequested = true;
      break;
    case T::TEXT:
      textEntry->type(event.text);
      break;
    case T::TEXT_EDIT_KEY:
      deliverEditKey(event);
      break;
  }
  settleScreens();
}

void Application::settleScreens() {
  if (GameMain* root = entry->root()) root->destroyRetiredScreens();
}

void Application::deliverEditKey(const platform::InputEvent& event) {
  using E = platform::InputEvent::EditKey;
  using Edit = display::TextInput::Edit;
  switch (event.editKey) {
    case E::BACKSPACE: textEntry->edit(Edit::BACKSPACE); break;
    case E::DELETE: textEntry->edit(Edit::DELETE); break;
    case E::LEFT: textEntry->edit(Edit::LEFT); break;
    case E::RIGHT: textEntry->edit(Edit::RIGHT); break;
    case E::HOME: textEntry->edit(Edit::HOME); break;
    case E::END: textEntry->edit(Edit::END); break;
    case E::PASTE: textEntry->type(event.text); break;
    case E::NONE: break;
  }
}

void Application::writeTrace(std::uint64_t frame) {
  // Taken every frame, traced or not, so the list never holds more than one frame's effects.
  std::vector<unsigned> sounds = SoundManager::getInstance().takeStartedSounds();
  const display::DisplayObject* focused = entry->focusedControl();
  traceWriter.write(frame, entry->root(), sounds, focused ? focused->name : std::string());
}

bool Application::present(double t, double alpha, bool always) {
  const bool loading = entry->isLoading();
  const bool wantShot = !loading && screenshotDue();
  // A headless run computes its frames only for the present log or a screenshot.
  if (!runtime->hasWindow() && !wantShot && !presentLog.isOpen()) return false;
  RunCostMeter::Sample cost(RunCostMeter::getInstance(), RunCostMeter::RENDER);
  std::vector<display::DisplayObject::SavedPosition> saved;
  stage->blendStepPositions(static_cast<float>(alpha), saved);
  frameQueue.clear();
  frameQueue.setClip(GameData::getInstance().letterbox().canvas());
  stage->render(frameQueue, {}, 1);
  automation::PresentedFrame shown;
  if (presentLog.isOpen()) {
    GameMain* root = entry->root();
    Screen* screen = root ? root->currentScreen() : nullptr;
    shown.frame = ruleFrame;
    shown.t = t;
    shown.screen = loading ? std::string("loading") : root ? root->currentScreenId() : std::string();
    shown.alpha = alpha;
    if (screen && !loading) {
      if (const display::DisplayObject* hero = screen->presentedHero()) {
        shown.hero = std::pair{hero->x, hero->y};
        std::vector<float> cells;
        for (const display::DisplayObject* cell : screen->presentedCells()) cells.push_back(cell->x);
        shown.cells = std::move(cells);
      }
    }
  }
  display::DisplayObject::restoreStepPositions(saved);
  if (!always && !redrawWanted && !wantShot && shownAny && frameQueue.sameAs(shownQueue)) return false;
  redrawWanted = false;
  presentLog.write(shown);
  if (runtime->hasWindow() || wantShot) runtime->renderer().draw(frameQueue, CLEAR_COLOUR);
  if (wantShot) {
    shotTaken = true;
    if (!screenshotWriter->write(*runtime, frameQueue, CLEAR_COLOUR)) exitStatus = EXIT_FAILURE_START;
  }
  if (runtime->hasWindow()) runtime->renderer().present();
  std::swap(shownQueue, frameQueue);
  shownAny = true;
  return true;
}
