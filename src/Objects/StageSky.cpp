#include "Objects/StageSky.h"

#include "GameData/GameData.h"
#include "GameData/StagesData.h"
#include "Manager/AssetsManager.h"
#include "Manager/StageManager.h"
#include "Module/MenuParts.h"

StageSky::StageSky(const StageManager& stageManager, const GameData& gameSettings)
    : stage(stageManager), settings(gameSettings) {
  name = "stageSky";
  touchable = false;
  visible = false;
  addEnterFrame([this] { follow(); });
}

void StageSky::follow() {
  visible = settings.backGroundOn && stage.isChangingStage();
  if (!visible) return;
  // The stage the change is heading for; a restart during the change may have set it back to the pier.
  const bool forest = stage.getCurrentStage() == StagesData::STAGE_FLOREST;
  const unsigned swatch = forest ? AssetsManager::FX_SKY_FOREST : AssetsManager::FX_SKY_OFFICE;
  display::TexturePtr colour = MenuParts::texture(AssetsManager::RUN_EFFECTS_VET, swatch);
  if (colour != texture()) setTexture(std::move(colour));
  x = y = 0;
  setWidth(CANVAS_WIDTH);
  setHeight(CANVAS_HEIGHT);
}
