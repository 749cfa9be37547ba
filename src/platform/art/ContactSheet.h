#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/display/Font.h"
#include "platform/display/Texture.h"

namespace art {

// One PNG showing built texture vectors for reviewing the art: a titled section per vector, every frame
// in a cell on a checkerboard (so transparency shows) labelled with its symbol and entry number. Large
// frames are shrunk to fit a cell; small ones are shown at their size.
class ContactSheet {
 public:
  static constexpr int SHEET_WIDTH = 1800;
  static constexpr int MARGIN = 12;
  static constexpr int CELL_GAP = 10;
  static constexpr int CELL_MIN_WIDTH = 150;
  static constexpr int CELL_MAX_WIDTH = 220;
  static constexpr int CELL_MAX_HEIGHT = 150;
  static constexpr int TITLE_HEIGHT = 30;
  static constexpr int LABEL_HEIGHT = 18;
  static constexpr float TITLE_SIZE = 18;
  static constexpr float LABEL_SIZE = 12;
  static constexpr int CHECKER = 8;

  struct Section {
    std::string title;
    std::string symbol;
    display::TextureVectorPtr frames;
  };

  // labels may be null: the sheet is then drawn without text.
  explicit ContactSheet(display::Font* labels) : font(labels) {}
  void add(Section section) { sections.push_back(std::move(section)); }
  std::size_t frameCount() const;

  // An empty result means the file was written, else the reason.
  std::string write(const std::filesystem::path& file) const;

 private:
  display::Font* font;
  std::vector<Section> sections;
};

}  // namespace art
