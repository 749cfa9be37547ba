#pragma once
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "automation/CommandLine.h"
#include "automation/PresentLog.h"
#include "automation/ScreenshotWriter.h"
#include "automation/ScriptReplayer.h"
#include "automation/TraceWriter.h"
#include "platform/display/RenderQueue.h"
#include "platform/display/Stage.h"
#include "platform/display/TextEntry.h"
#include "platform/system/Runtime.h"
#include "util/FrameSchedule.h"

class AutoPlayer;
class Main;


// The process after its command line: wires the platform's backends, the game and the automation the
// command line asks for, and runs the frame loop. The rules step 30 times a second (input, per-frame
// handlers, trace); frames are presented at the display's rate in between, positions blended between
// the two latest steps, and not at all while nothing on screen changes (real-time runs).
class Application {
 public:
  static constexpr int EXIT_OK = 0;
  static constexpr int EXIT_FAILURE_START = 1;
  static constexpr int EXIT_BAD_INPUT = 2;
  static constexpr std::uint32_t CLEAR_COLOUR = 0x000000;
  // Names a file for the frame costs of the run loop and of rendering, written at exit.
  static constexpr const char* RUN_COST_VARIABLE = "QUIB_RUN_COST";
  // Presented frames per second when neither the option nor the display says (no vsync), and headless.
  static constexpr unsigned FALLBACK_PRESENT_HZ = 60;
  static constexpr unsigned HEADLESS_PRESENT_HZ = 30;
  // A resize is taken as settled, and the art rasterised again for it, once no other came this long.
  static constexpr double RESIZE_SETTLE_MS = 250;
  // The art is never rasterised below this scale (a minimised or 1 x 1 window).
  static constexpr double MIN_RENDER_SCALE = 0.25;
  // The start image's rasterising is the one thing before the first picture; above this scale it
  // would cost more time than its sharpness is worth.
  static constexpr double START_IMAGE_MAX_SCALE = 1.5;
  // While the start image shows, window events are looked at this often.
  static constexpr int LOADING_POLL_MS = 4;
  // A frame counts as due this close to its time, so sleeping's jitter does not skip a refresh.
  static constexpr double PRESENT_EARLY_FRACTION = 0.9;

  explicit Application(automation::CommandLine options);
  ~Application();

  // Returns the process's exit status; problems are reported in one line on standard error.
  int run();

  // The same loop for a host that calls back once per display frame (a page): start() up to the start
  // image on screen (a status when the game ended there), then step() once per pass until it answers
  // false, then finish() for the exit status. run() does just this, sleeping until wakeAt() between.
  std::optional<int> start();
  bool step();
  int finish();
  // When the pass after this one is due; nothing: at once.
  const std::optional<std::chrono::steady_clock::time_point>& wakeAt() const { return wakeTime; }
  // Passes that only keep the start image up before the art is built: a page shows a frame only once
  // the pass that drew it has returned.
  void holdStartImage(unsigned passes) { loadingPassesBeforeArt = passes; }
  // The host calls step() once per display frame (a page's requestAnimationFrame): each pass is then a
  // frame due, whatever the display's rate (unless --present-hz says otherwise), so a 90 or 120 Hz
  // screen is not presented at every other one.
  void pacedByDisplay() { displayPaced = true; }
  // Every trace row to this function instead of a file (the page's console).
  void traceTo(automation::TraceWriter::LineSink sink) { traceWriter.openLines(std::move(sink)); }
  bool framesDone() const { return lastFrameDone; }
  // The one line that said why the game ended early (also on standard error); empty if none did.
  const std::string& failure() const { return failureLine; }

 private:
  enum class Phase { LOADING, RUNNING };

  bool prepare(std::string& error, int& status);
  bool stepWhileLoading();
  bool endWith(int status);
  void reportFailure(const std::string& line);
  void stepFixed();
  void stepRealTime();
  void pollInput();
  void runFrame(std::uint64_t frame);
  // Presents a frame blended `alpha` of the way from the previous rule step to the latest; with
  // `always` false an unchanged picture is not drawn again. True when the frame was presented.
  bool present(double t, double alpha, bool always);
  void followResize();
  double renderScale() const;
  // The frame after the screenshot's rule frame is presented before any further step runs.
  bool screenshotDue() const;
  unsigned presentRate() const;
  void deliver(const platform::InputEvent& event);
  void deliverEditKey(const platform::InputEvent& event);
  void writeTrace(std::uint64_t frame);
  void settleScreens();
  void touchAtStage(display::TouchPhase phase, float x, float y, display::PointerId pointer);
  void followTextFocus();
  void followScreenSaver();
  void followPageForeground(bool foreground);
  void writeRunCost() const;

  automation::CommandLine options;
  std::unique_ptr<platform::Runtime> runtime;
  std::optional<automation::InputScript> loadedScript;
  std::unique_ptr<automation::ScriptReplayer> script;
  automation::TraceWriter traceWriter;
  std::optional<automation::ScreenshotWriter> screenshotWriter;
  std::shared_ptr<display::Stage> stage;
  std::unique_ptr<display::TextEntry> textEntry;
  bool keyboardWanted = false;
  std::shared_ptr<Main> entry;
  display::RenderQueue frameQueue;
  display::RenderQueue shownQueue;
  bool shownAny = false;
  bool redrawWanted = true;
  std::uint64_t ruleFrame = 0;
  bool lastFrameDone = false;
  bool shotTaken = false;
  std::vector<platform::InputEvent> pendingInput;
  std::optional<double> resizedAtMs;
  automation::PresentLog presentLog;
  bool quitRequested = false;
  int exitStatus = EXIT_OK;
  // The loop's own state between passes.
  Phase loopPhase = Phase::LOADING;
  std::optional<int> endStatus;
  std::string failureLine;
  std::optional<std::chrono::steady_clock::time_point> wakeTime;
  display::TexturePtr startImage;
  unsigned loadingPassesBeforeArt = 0;
  bool displayPaced = false;
  bool loadingStarted = false;
  std::optional<FixedPresentSchedule> fixedSchedule;
  std::chrono::steady_clock::time_point fixedStarted;
  std::optional<RuleStepAccumulator> ruleSteps;
  double presentMs = 0;
  double lastPresentMs = 0;
  // Plays the runs itself (--autoplay); menus and notices stay with the input script.
  std::unique_ptr<AutoPlayer> autoPlayer;
};
