/*
 * Runs the shell script that checks include directives and judges it by its exit status and
 * printed text. Most cases come from a table: a row becomes a throwaway tree with a single source
 * file, the script runs on that tree's src folder, and the answer is compared with the row. Two
 * more tests run the script on the program's real sources and on a folder that does not exist.
 * Three statuses are told apart: 0 for a pass, 1 for a broken rule and 2 for a missing folder.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "helpers/GameProcess.h"

// The include check of scripts/check-includes over small source trees: one file with one include each.
namespace {

using testing_support::TempDir;
using testing_support::writeFile;

// What one run gave back. A status of -1 means there was no exit code, so it can't be mistaken for
// the 0, 1 or 2 the tests expect.
struct Checked {
  int status = -1;
  std::string output;
};

// The path stands in single quotes so that a space in it doesn't split the argument, and 2>&1 puts
// error text into the same pipe, so a message is found whichever stream the script writes it to.
Checked runCheck(const std::filesystem::path& src) {
  const std::string command = "bash " QUIB_SOURCE_DIR "/scripts/check-includes '" + src.string() + "' 2>&1";
  Checked result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
  // pclose waits for the shell and returns a wait status, not the exit code: exit 1 has to be
  // unpacked by WEXITSTATUS, and a shell ended by a signal stays at -1. The output is read to its
  // end first, so the script isn't cut off while still writing.
  const int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

struct IncludeCase {
  const char* file;     // under src/
  const char* include;  // the whole directive
  bool allowed;
  const char* rule;     // part of the message when not allowed
};

// Accepted and refused directives for several folders. The row with blanks before and after the #
// checks that spacing doesn't hide a directive from the script.
const IncludeCase CASES[] = {
    {"Screens/Popup.cpp", "#include \"platform/display/Button.h\"", true, ""},
    {"GameData/GameData.cpp", "#include \"platform/storage/KeyValueStoreFactory.h\"", true, ""},
    {"GameMain/GameMain.cpp", "#include \"GameMain/Main.h\"", true, ""},
    {"Objects/CharObject.cpp", "#include <cmath>", true, ""},
    {"platform/video/sdl/SdlWindow.cpp", "#include <SDL.h>", true, ""},
    {"platform/storage/sqlite/SqliteKeyValueStore.cpp", "#include <sqlite3.h>", true, ""},
    {"Main/Application.cpp", "#include \"automation/TraceWriter.h\"", true, ""},
    {"platform/display/Stage.cpp", "#include \"platform/display/Container.h\"", true, ""},
    {"Screens/ScreenPlay.h", "#include <SDL2/SDL.h>", false, "game code includes a library header"},
    {"Manager/SoundManager.cpp", "#include <SDL_mixer.h>", false, "game code includes a library header"},
    {"GameData/GameData.cpp", "  #  include <sqlite3.h>", false, "game code includes a library header"},
    {"GameData/GameData.cpp", "#include <libsecret/secret.h>", false, "game code includes a library header"},
    {"GameData/RankingRequests.cpp", "#include <curl/curl.h>", false, "game code includes a library header"},
    {"Manager/AssetsManager.cpp", "#include <cairo.h>", false, "game code includes a library header"},
    {"Module/MenuParts.cpp", "#include <librsvg/rsvg.h>", false, "game code includes a library header"},
    {"Objects/PetObject.cpp", "#include \"automation/Json.h\"", false, "game code includes a layer above it"},
    {"util/GameUtils.h", "#include \"Main/Application.h\"", false, "game code includes a layer above it"},
    {"GameData/GameData.cpp", "#include \"platform/storage/sqlite/SqliteKeyValueStore.h\"", false,
     "game code includes a platform backend"},
    {"Screens/ScreenSelect.cpp", "#include \"platform/net/curl/CurlHttpClient.h\"", false,
     "game code includes a platform backend"},
    {"platform/display/BitmapFont.cpp", "#include <SDL_image.h>", false, "the scene graph includes a library header"},
    {"platform/display/Texture.cpp", "#include \"platform/Platform.h\"", false,
     "the scene graph includes another platform part"},
    {"platform/display/Stage.cpp", "#include \"platform/video/sdl/SdlRenderer.h\"", false,
     "the scene graph includes another platform part"},
    {"platform/display/Stage.cpp", "#include \"Screens/ScreenPlay.h\"", false,
     "the scene graph includes a layer above it"},
    {"protocol/FormCodec.cpp", "#include \"protocol/FormCodec.h\"", true, ""},
    {"protocol/NickRules.cpp", "#include \"util/TextLength.h\"", false, "the protocol includes a part of the game"},
    {"protocol/FormCodec.h", "#include \"platform/system/Log.h\"", false, "the protocol includes a part of the game"},
    {"protocol/FormCodec.cpp", "#include <curl/curl.h>", false, "the protocol includes a library header"},
};

TEST(IncludeCheck, PassesOrNamesTheFileLineAndRule) {
  for (const IncludeCase& c : CASES) {
    // A new folder per row, so a forbidden include from an earlier row can't add to this one's
    // output.
    TempDir dir;
    const std::filesystem::path file = dir.path() / "src" / c.file;
    std::filesystem::create_directories(file.parent_path());
    writeFile(file, "// a source\n" + std::string(c.include) + "\n");
    const Checked checked = runCheck(dir.path() / "src");
    if (c.allowed) {
      EXPECT_EQ(checked.status, 0) << c.file << " " << c.include << "\n" << checked.output;
    } else {
      EXPECT_EQ(checked.status, 1) << c.file << " " << c.include << "\n" << checked.output;
      // For the row of util/GameUtils.h the output must contain "util/GameUtils.h:2: game code
      // includes a layer above it": the path counts from src, without the temporary folder.
      EXPECT_NE(checked.output.find(std::string(c.file) + ":2: " + c.rule), std::string::npos)
          << c.include << "\n" << checked.output;
    }
  }
}

TEST(IncludeCheck, TheGamesOwnSourcesKeepTheLayers) {
  const Checked checked = runCheck(QUIB_SOURCE_DIR "/src");
  EXPECT_EQ(checked.status, 0) << checked.output;
}

TEST(IncludeCheck, AMissingSourceFolderIsAnErrorNotAPass) {
  TempDir dir;
  EXPECT_EQ(runCheck(dir.path() / "nothing-here").status, 2);
}

}  // namespace
