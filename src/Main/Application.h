#pragma once
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "automation/CommandLine.h"
#include "automation/ScreenshotWriter.h"
#include "automation/ScriptReplayer.h"
#include "automation/TraceWriter.h"
#include "platform/display/RenderQueue.h"
#include "platform/display/Stage.h"
#include "platform/display/TextEntry.h"
#include "platform/system/Runtime.h"

class AutoPlayer;
class Main;


// The process after its command line: wires the platform's backends, the game and the automation the
// command line asks for, and runs the frame loop (input, per-frame handlers, trace, render, present) at
// 30 frames per second.
class Application {
 public:
  static constexpr int EXIT_OK = 0;
  static constexpr int EXIT_FAILURE_START = 1;
  static constexpr int EXIT_BAD_INPUT = 2;
  static constexpr std::uint32_t CLEAR_COLOUR = 0x000000;
  // Names a file for the frame costs of the run loop and of rendering, written at exit.
  static constexpr const char* RUN_COST_VARIABLE = "QUIB_RUN_COST";

  explicit Application(automation::CommandLine options);
  ~Application();

  // Returns the process's exit status; problems are reported in one line on standard error.
  int run();

 private:
  bool prepare(std::string& error, int& status);
  void runFrame(std::uint64_t frame);
  void deliver(const platform::InputEvent& event);
  void deliverEditKey(const platform::InputEvent& event);
  void writeTrace(std::uint64_t frame);
  void settleScreens();
  void render(std::uint64_t frame);
  void touchAtStage(display::TouchPhase phase, float x, float y, display::PointerId pointer);
  void followTextFocus();
  void followScreenSaver();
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
  bool quitRequested = false;
  int exitStatus = EXIT_OK;
  // Plays the runs itself (--autoplay); menus and notices stay with the input script.
  std::unique_ptr<AutoPlayer> autoPlayer;
};
