/*
 * Shows four switches, each a two-frame sprite paired with a flag in GameData, and keeps sprite
 * and flag in step through flip. The constructor builds the controls, but they react only after
 * init, which starts the entry and hooks the handlers; it has to be called for each opening.
 * Closing runs from closeTouch, which saves and starts the way out, to outDone, which unhooks the
 * switches and tells the owner.
 */
#include "Screens/PopupConfig.h"

#include "GameData/GameData.h"
#include "Manager/AssetsManager.h"
#include "Manager/MusicManager.h"
#include "Manager/SoundManager.h"
#include "Module/MenuParts.h"

PopupConfig::PopupConfig(std::function<void()> callback) : closeCallback(std::move(callback)) {
  name = "PopupConfig";
  GameData& data = GameData::getInstance();
  bgImage = std::make_shared<display::Image>(MenuParts::texture(AssetsManager::CONFIG_POPUP_VET, 0));
  addChild(bgImage);
  // The flags are read here only. init does not read them again, so a flag changed elsewhere while
  // this object lives would not show on its switch.
  btnSounds = makeToggle("btnSounds", SOUNDS_Y, data.soundOn);
  btnMusic = makeToggle("btnMusic", MUSIC_Y, data.musicOn);
  btnBg = makeToggle("btnBg", BG_Y, data.backGroundOn);
  btnEffects = makeToggle("btnEffects", EFFECTS_Y, data.effectsOn);
  btnClose = MenuParts::button(*this, "btnClose", MenuParts::texture(AssetsManager::CONFIG_POPUP_VET, 1), CLOSE_AT);
  btnWeb = std::make_shared<display::Image>(MenuParts::texture(AssetsManager::CONFIG_POPUP_VET, 2));
  btnWeb->name = "btnWeb";
  btnWeb->x = WEB_AT.x;
  btnWeb->y = WEB_AT.y;
  addChild(btnWeb);
  recordInitRect();
}

std::shared_ptr<display::FrameSprite> PopupConfig::makeToggle(const char* controlName, float atY, bool on) {
  // Frame 0 is the off face (texture 4), frame 1 the on face (texture 3).
  auto toggle = std::make_shared<display::FrameSprite>(MenuParts::faces(AssetsManager::CONFIG_POPUP_VET, {4, 3}));
  toggle->name = controlName;
  toggle->x = TOGGLE_X;
  toggle->y = atY;
  toggle->setFrame(on ? FACE_ON : FACE_OFF);
  addChild(toggle);
  return toggle;
}

void PopupConfig::init() {
  startEnter();
  // outDone leaves the close handler on the button, so a second opening finds the old one here.
  // With both in place, one press would save and start the way out twice.
  MenuParts::dropHandler(*btnClose, closeHandler);
  closeHandler = MenuParts::onRelease(*btnClose, [this] { closeTouch(); });
  // The same care for the switches: two handlers on one switch would flip it twice per press and
  // leave it as it was.
  dropToggleHandlers();
  soundHandler = MenuParts::onRelease(*btnSounds, [this] { soundTouch(); });
  musicHandler = MenuParts::onRelease(*btnMusic, [this] { musicTouch(); });
  effectsHandler = MenuParts::onRelease(*btnEffects, [this] { effectsTouch(); });
  bgHandler = MenuParts::onRelease(*btnBg, [this] { bgTouch(); });
}

void PopupConfig::dropToggleHandlers() {
  MenuParts::dropHandler(*btnSounds, soundHandler);
  MenuParts::dropHandler(*btnMusic, musicHandler);
  MenuParts::dropHandler(*btnEffects, effectsHandler);
  MenuParts::dropHandler(*btnBg, bgHandler);
}

void PopupConfig::closeTouch() {
  SoundManager::getInstance().playSound(SoundManager::SOUND_UI_CLICK);
  GameData::getInstance().saveNativeData();
  // Only starts the way out; the owner is called from outDone.
  startOut();
}

void PopupConfig::outDone() {
  // The close button keeps its handler; init replaces it.
  dropToggleHandlers();
  // The local copy stays alive during the call even if the owner drops this popup in it. Without a
  // callback, nothing more happens.
  if (auto callback = closeCallback) callback();
}

// The face shown decides, not the flag: from frame 0 the switch goes to frame 1 and the flag
// becomes true, whatever it held before. The flag is changed in memory only.
bool PopupConfig::flip(display::FrameSprite& toggle, bool& flag) {
  const bool nowOn = toggle.currentFrame() == FACE_OFF;
  toggle.setFrame(nowOn ? FACE_ON : FACE_OFF);
  flag = nowOn;
  return nowOn;
}

void PopupConfig::soundTouch() {
  SoundManager& sounds = SoundManager::getInstance();
  // Silent when sound was off; then the click after switching on is the one heard.
  sounds.playSound(SoundManager::SOUND_UI_CLICK);
  // flip has already written soundOn when this second request is made. Switching off makes only
  // the first request, while the flag is still on.
  if (flip(*btnSounds, GameData::getInstance().soundOn)) sounds.playSound(SoundManager::SOUND_UI_CLICK);
}

void PopupConfig::musicTouch() {
  SoundManager::getInstance().playSound(SoundManager::SOUND_UI_CLICK);
  MusicManager& music = MusicManager::getInstance();
  // musicOn is written before the music is started or stopped, so the manager is called with the
  // new setting already in place.
  if (flip(*btnMusic, GameData::getInstance().musicOn)) {
    music.playMusic(MusicManager::MUSIC_START);
  } else {
    music.stopMusic();
  }
}

void PopupConfig::effectsTouch() {
  SoundManager::getInstance().playSound(SoundManager::SOUND_UI_CLICK);
  // The result is not needed: this switch, like the background one, only changes its flag and
  // starts nothing here.
  flip(*btnEffects, GameData::getInstance().effectsOn);
}

void PopupConfig::bgTouch() {
  SoundManager::getInstance().playSound(SoundManager::SOUND_UI_CLICK);
  flip(*btnBg, GameData::getInstance().backGroundOn);
}

void PopupConfig::trace(StateSink& out) const {
  out.put("timeCount", timeCount);
  out.put("alpha", alpha);
  // Writes the face shown, 0 for off and 1 for on, rather than the flag in GameData.
  out.put("btnSounds", btnSounds->currentFrame());
  out.put("btnMusic", btnMusic->currentFrame());
  out.put("btnBg", btnBg->currentFrame());
  out.put("btnEffects", btnEffects->currentFrame());
}
