/*
 * Builds one JSON row per call from the game's shared state and the current screen, then hands it
 * to the line sink or the file. Either openLines or a successful open has to come first, as write
 * otherwise returns without doing anything.
 */
#include "automation/TraceWriter.h"

#include "GameData/GameData.h"
#include "GameMain/GameMain.h"
#include "Manager/MusicManager.h"
#include "automation/Json.h"
#include "automation/JsonStateSink.h"

namespace automation {

bool TraceWriter::open(const std::filesystem::path& file, std::string& error) {
  // An existing file is emptied. Binary mode keeps each line end a single \n on Windows too.
  out.open(file, std::ios::binary | std::ios::trunc);
  if (out) return true;
  error = "cannot write trace file " + file.string();
  return false;
}

void TraceWriter::write(std::uint64_t frame, const GameMain* root, const std::vector<unsigned>& sounds,
                        const std::string& focus) {
  if (!isOpen()) return;
  GameData& data = GameData::getInstance();
  Json line = Json::object();
  JsonStateSink sink(line);
  sink.put("frame", frame);
  // root may be null: the screen id is then empty and no popups or screen fields are added.
  sink.put("screen", root ? root->currentScreenId() : std::string());
  sink.put("currentPoints", data.currentPoints);
  sink.put("currentNP", data.currentNP);
  sink.put("gameSpeedMulti", data.gameSpeedMulti);
  sink.putList("sounds", [&sounds](StateSink& started) {
    for (unsigned id : sounds) started.add(id);
  });
  MusicManager& music = MusicManager::getInstance();
  sink.putObject("music", [&music](StateSink& state) {
    state.put("playing", music.isPlaying());
    state.put("currentMusicId", music.currentMusicId);
  });
  const Screen* screen = root ? root->currentScreen() : nullptr;
  sink.putList("popups", [screen](StateSink& names) {
    if (screen) screen->popupNames(names);
  });
  if (!focus.empty()) sink.put("focus", focus);
  if (screen) screen->trace(sink);
  // A line sink takes precedence: with both set, the file gets no rows.
  if (lines) {
    lines(line.dump());
    return;
  }
  out << line.dump() << '\n';
  // Flushed per row, so finished rows outlast a crash of the process.
  out.flush();
}

}  // namespace automation
