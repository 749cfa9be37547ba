/*
 * Checks the text field from the keyboard to the drawn quads: editing, limits, focus, following an
 * anchor, password dots and scrolling. The field sits on the stage's overlay and takes its place
 * from an anchor inside the scene when a frame is dispatched. TextEntry gives the focus to the
 * touched field and sends typing there. A font with fixed character widths records what it is
 * asked to lay out, so the tests can work out widths and see which strings reached it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/display/Container.h"
#include "platform/display/Font.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/display/TextEntry.h"
#include "platform/display/TextInput.h"

using namespace display;

namespace {

// Ten units per character, one quad per text on a texture of its own, so a draw shows what was laid out.
class CountingFont final : public Font {
 public:
  // Strings in the order they were laid out; the password test searches them for the secret.
  std::vector<std::string> laidOut;
  TextLayout layout(const std::string& utf8, float, std::uint32_t, float) override {
    laidOut.push_back(utf8);
    TextLayout result;
    std::size_t characters = 0;
    // Counts the bytes that are not UTF-8 continuation bytes, which gives characters: the two
    // bytes C3 A9 count once and make a width of 10.
    for (unsigned char c : utf8) characters += (c & 0xc0) != 0x80;
    result.width = 10.0f * static_cast<float>(characters);
    result.height = 20;
    // Empty text returns with no quad, which also avoids a texture of zero width.
    if (characters == 0) return result;
    auto texture = std::make_shared<Texture>(static_cast<int>(characters) * 10, 20,
                                             std::vector<std::uint32_t>(characters * 200, 0xffffffffu));
    result.quads.push_back({texture.get(), {0, 0, result.width, 20}, {0, 0, result.width, 20}});
    // The quad holds only a bare pointer, so the layout has to keep the texture alive.
    result.ownedTextures.push_back(texture);
    return result;
  }
};

struct TextInputFixture : ::testing::Test {
  static constexpr const char* FONT = "test-counting";
  std::shared_ptr<CountingFont> font = std::make_shared<CountingFont>();
  std::shared_ptr<Stage> stage = std::make_shared<Stage>();
  std::shared_ptr<Container> scene = std::make_shared<Container>();
  std::shared_ptr<Container> popup = std::make_shared<Container>();
  std::shared_ptr<Container> place = std::make_shared<Container>();
  std::shared_ptr<TextInput> field = std::make_shared<TextInput>(100, 28, FONT, 16);
  // Declared after the stage it refers to, so it is built later and destroyed earlier.
  TextEntry entry{*stage};

  void SetUp() override {
    FontRegistry::get().add(FONT, font);
    stage->addScene(scene);
    scene->addChild(popup);
    popup->addChild(place);
    field->name = "field";
    field->follow(place);
    stage->overlay().addChild(field);
  }
  // The registry is shared between tests, so this test's font is replaced by null under its name.
  void TearDown() override { FontRegistry::get().add(FONT, nullptr); }

  // The entry hears the touch before the stage does; it is the part that moves the focus, also
  // when the point hits no field.
  void tapAt(Point p) {
    entry.touchBegan(p);
    stage->dispatchTouch(TouchPhase::BEGAN, p.x, p.y);
    stage->dispatchTouch(TouchPhase::ENDED, p.x, p.y);
  }
  // The frame comes first so that the field has taken its anchor's position before its centre is
  // looked up. The lookup goes by name, so fields on one stage need different names. A failed
  // assertion leaves only this helper, not the calling test.
  void tapField(TextInput& which) {
    stage->dispatchEnterFrame();
    auto centre = stage->findNamedCentre(which.name, Stage::TOPMOST);
    ASSERT_TRUE(centre);
    tapAt(*centre);
  }
};

}  // namespace

// The steps share one field, so each row starts from the text and caret the row before it left.
// Keys at either end change nothing: BACKSPACE and LEFT at 0, RIGHT and DELETE at 3. The caret
// counts characters, so the two-byte letter typed at 1 moves it to 2, and one BACKSPACE removes
// both bytes.
TEST_F(TextInputFixture, EditingKeysMoveTheCaretAndRemoveAroundIt) {
  using E = TextInput::Edit;
  struct Step {
    const char* typed;  // or nothing, then the key
    E key;
    const char* text;
    std::size_t caret;
  } steps[] = {
      {"abc", E::HOME, "abc", 3},   {nullptr, E::LEFT, "abc", 2},     {"X", E::HOME, "abXc", 3},
      {nullptr, E::HOME, "abXc", 0}, {nullptr, E::BACKSPACE, "abXc", 0}, {nullptr, E::DELETE, "bXc", 0},
      {nullptr, E::LEFT, "bXc", 0},  {nullptr, E::END, "bXc", 3},       {nullptr, E::RIGHT, "bXc", 3},
      {nullptr, E::DELETE, "bXc", 3}, {nullptr, E::BACKSPACE, "bX", 2}, {nullptr, E::LEFT, "bX", 1},
      {"\xC3\xA9", E::HOME, "b\xC3\xA9X", 2}, {nullptr, E::BACKSPACE, "bX", 1},
  };
  for (const Step& s : steps) {
    if (s.typed) {
      field->insert(s.typed);
    } else {
      field->edit(s.key);
    }
    EXPECT_EQ(field->text(), s.text) << (s.typed ? s.typed : "key");
    EXPECT_EQ(field->caretIndex(), s.caret) << (s.typed ? s.typed : "key");
  }
}

TEST_F(TextInputFixture, ControlCharactersBrokenBytesAndTextBeyondTheLimitNeverEnter) {
  field->setMaxLength(4);
  // Tab, newline, 7F and the two-byte control character C2 85 are dropped one by one, and the
  // letters around them stay.
  field->insert("a\tb\nc\x7f\xC2\x85");
  EXPECT_EQ(field->text(), "abc");
  field->insert("\xFF\xC3");  // bytes that make no character
  EXPECT_EQ(field->text(), "abc");
  // Three characters are in, so the four-byte one fills the last place and "de" is cut. The
  // literal is split because a hex escape would otherwise take in the d and e as further digits.
  field->insert("\xF0\x9F\x98\x80" "de");  // the limit counts characters
  EXPECT_EQ(field->text(), "abc\xF0\x9F\x98\x80");
  EXPECT_EQ(field->length(), 4u);
  field->edit(TextInput::Edit::BACKSPACE);
  // BACKSPACE freed a single place, so only one z fits.
  field->insert("zz");
  EXPECT_EQ(field->text(), "abcz");
}

TEST_F(TextInputFixture, ATouchFocusesOneFieldAndTypingGoesToItAlone) {
  auto placeTwo = std::make_shared<Container>();
  // The fields are 28 high, so an anchor 50 lower keeps them from overlapping and each tap hits
  // one field.
  placeTwo->y = 50;
  popup->addChild(placeTwo);
  auto second = std::make_shared<TextInput>(100, 28, FONT, 16);
  second->name = "second";
  second->follow(placeTwo);
  stage->overlay().addChild(second);

  EXPECT_FALSE(entry.type("lost"));
  tapField(*field);
  EXPECT_TRUE(field->isFocused());
  EXPECT_TRUE(entry.wantsKeyboard());
  EXPECT_TRUE(entry.type("one"));
  tapField(*second);
  EXPECT_FALSE(field->isFocused());
  EXPECT_TRUE(second->isFocused());
  entry.type("two");
  entry.edit(TextInput::Edit::BACKSPACE);
  EXPECT_EQ(field->text(), "one");
  EXPECT_EQ(second->text(), "tw");

  tapAt({300, 300});  // anywhere else
  EXPECT_FALSE(second->isFocused());
  EXPECT_FALSE(entry.wantsKeyboard());
  EXPECT_FALSE(entry.type("lost"));
}

// The scene's scale applies to the summed offsets: x is 2 * (100 + 10) = 220 and y is 1.5 * (40 +
// 6) = 69. The field takes over the scale too, so 225, 75 lies just inside its top left corner.
TEST_F(TextInputFixture, TheFieldFollowsItsAnchorAndHidesWithIt) {
  scene->scaleX = 2;
  scene->scaleY = 1.5f;
  popup->x = 100;
  popup->y = 40;
  place->x = 10;
  place->y = 6;
  stage->dispatchEnterFrame();
  EXPECT_FLOAT_EQ(field->x, 220);
  EXPECT_FLOAT_EQ(field->y, 69);
  EXPECT_FLOAT_EQ(field->scaleX, 2);
  EXPECT_FLOAT_EQ(field->scaleY, 1.5f);
  EXPECT_EQ(stage->hitTest({225, 75}), field.get());

  tapField(*field);
  ASSERT_TRUE(field->isFocused());
  popup->visible = false;
  stage->dispatchEnterFrame();
  EXPECT_FALSE(field->visible);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(stage->findNamed("field", Stage::TOPMOST), nullptr);
  // Shown again first, so that in the next frame it is the anchor's absence from the stage, not
  // its visible flag, that keeps the field hidden.
  popup->visible = true;
  popup->removeFromParent();  // the anchor leaves the scene
  stage->dispatchEnterFrame();
  EXPECT_EQ(stage->findNamed("field", Stage::TOPMOST), nullptr);
}

// No frame is dispatched after the removal, so the focus has to go at the moment the field leaves
// the overlay.
TEST_F(TextInputFixture, LeavingTheOverlayDropsTheFocusAndKeepsTheText) {
  tapField(*field);
  entry.type("kept");
  field->removeFromParent();
  EXPECT_FALSE(field->isFocused());
  EXPECT_FALSE(entry.wantsKeyboard());
  stage->overlay().addChild(field);
  EXPECT_EQ(field->text(), "kept");
}

TEST_F(TextInputFixture, APasswordIsDrawnAsDotsAndNeverLaidOutAsText) {
  field->password = true;
  field->insert("hunter2");
  stage->dispatchEnterFrame();
  RenderQueue queue;
  stage->render(queue, {}, 1);
  for (const auto& laid : font->laidOut) EXPECT_EQ(laid.find("hunter"), std::string::npos) << laid;
  // Seven characters give seven quads, and the shared texture shows that one dot is drawn
  // repeatedly. The field has no focus here, so no caret adds an eighth.
  ASSERT_EQ(queue.items().size(), 7u);
  for (const auto& quad : queue.items()) EXPECT_EQ(quad.texture, queue.items().front().texture);

  field->password = false;
  field->insert("!");  // a change lays it out again
  queue.clear();
  stage->render(queue, {}, 1);
  EXPECT_EQ(font->laidOut.back(), "hunter2!");
}

// The anchor lies unscaled at the origin, so drawn positions equal positions within the field.
// With the caret after the last character, the source window ends at 260 and starts at 260 minus
// the inner width.
TEST_F(TextInputFixture, LongTextScrollsSoTheCaretStaysInTheBox) {
  tapField(*field);
  entry.type("abcdefghijklmnopqrstuvwxyz");  // 260 units in a 100-unit box
  RenderQueue queue;
  stage->render(queue, {}, 1);
  ASSERT_EQ(queue.items().size(), 2u);  // the visible part of the text, then the caret
  const DrawCommand& text = queue.items()[0];
  const DrawCommand& caret = queue.items()[1];
  EXPECT_FLOAT_EQ(text.destination.x, TextInput::TEXT_INSET);
  EXPECT_FLOAT_EQ(text.destination.width, 100 - 2 * TextInput::TEXT_INSET);
  EXPECT_FLOAT_EQ(text.source.x + text.source.width, 260);  // the end of the text shows
  EXPECT_FLOAT_EQ(caret.destination.x, 100 - TextInput::TEXT_INSET);

  entry.edit(TextInput::Edit::HOME);
  queue.clear();
  stage->render(queue, {}, 1);
  // The items are read from the queue again because clearing it ended the life of what the
  // references above named. With the caret at 0 the window returns to the start of the text.
  EXPECT_FLOAT_EQ(queue.items()[0].source.x, 0);
  EXPECT_FLOAT_EQ(queue.items()[1].destination.x, TextInput::TEXT_INSET);
}
