#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/Geometry.h"
#include "platform/display/Stage.h"
#include "platform/display/TextInput.h"

namespace display {

// A platform's own text controls (a page's input elements) standing in for the overlay's fields.
// Each control is known by a number the mirror gives it; boxes are in stage pixels.
class TextControls {
 public:
  struct Look {
    std::string name;
    Rect box;
    float fontPixels = 0;
    bool password = false;
    TextInput::Purpose purpose = TextInput::Purpose::TEXT;
    std::size_t maxLength = 0;
    bool operator==(const Look& other) const {
      return name == other.name && box.x == other.box.x && box.y == other.box.y && box.width == other.box.width &&
             box.height == other.box.height && fontPixels == other.fontPixels && password == other.password &&
             purpose == other.purpose && maxLength == other.maxLength;
    }
  };
  // What the player did to the controls since the last report.
  struct Report {
    // Focus gained (true) or lost, in the order it happened.
    struct Focus {
      int control;
      bool gained;
    };
    std::vector<Focus> focus;
    struct Edit {
      int control;
      std::string text;
    };
    std::vector<Edit> edited;
    // The form a platform hands a report across a language boundary in: "F<n>;" focused, "B<n>;"
    // blurred, "E<n>,<bytes>:<text>" edited. Whatever does not parse ends the report there.
    static Report decode(std::string_view encoded);
  };

  virtual ~TextControls() = default;
  // Makes the control if it is new, and shows it with this look.
  virtual void show(int control, const Look& look) = 0;
  // Hides it; it keeps its text.
  virtual void hide(int control) = 0;
  virtual void destroy(int control) = 0;
  virtual void setText(int control, const std::string& text) = 0;
  virtual void setFocus(int control, bool focused) = 0;
  virtual Report takeReport() = 0;
};

// Keeps the platform's controls in step with the text fields of a stage's overlay, once a rule step:
// a control is shown over each field that is shown, at the field's place through the same transform
// the scene is drawn with, and hidden while the field is off the overlay or its anchor is hidden; it
// goes with the field. What the player types or focuses in a control reaches the field (which keeps
// its own rules: length, no control characters); what the game puts into a field reaches the control.
class TextFieldMirror {
 public:
  explicit TextFieldMirror(std::unique_ptr<TextControls> controls);
  ~TextFieldMirror();

  void follow(Stage& stage);

 private:
  struct Mirrored {
    std::weak_ptr<TextInput> field;
    int control = 0;
    std::string text;
    bool focused = false;
    bool shown = false;
    TextControls::Look look;
  };
  Mirrored* find(int control);
  void takePlayersChanges();

  std::unique_ptr<TextControls> controls;
  std::vector<Mirrored> mirrored;
  int nextControl = 1;
};

}  // namespace display
