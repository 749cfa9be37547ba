#pragma once

// Plays one music track at a time; pause keeps the position for resume.
class MusicManager {
 public:
  static constexpr unsigned MUSIC_START = 0;
  static constexpr unsigned MUSIC_STAGE_01 = 1;

  static MusicManager& getInstance();

  void playMusic(unsigned musicId, double volume = 1);
  void stopMusic();
  void pause();
  void resume();
  bool isPlaying() const { return playing; }
  int currentMusicId = 0;

 private:
  MusicManager() = default;
  bool playing = false;
};
