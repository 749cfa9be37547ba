#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "platform/display/Container.h"
#include "platform/display/Letterbox.h"
#include "platform/display/Stage.h"
#include "platform/display/TextFieldMirror.h"
#include "platform/display/TextInput.h"

using namespace display;

namespace {

// The platform's side as a page would keep it: one control per number, what it shows, and the
// player's doings queued for the next report.
struct FakeControls final : TextControls {
  struct Control {
    Look look;
    bool shown = false;
    bool focused = false;
    std::string text;
  };
  std::map<int, Control>* controls;
  Report* pending;
  FakeControls(std::map<int, Control>& all, Report& queued) : controls(&all), pending(&queued) {}
  void show(int control, const Look& look) override {
    (*controls)[control].look = look;
    (*controls)[control].shown = true;
  }
  void hide(int control) override {
    (*controls)[control].shown = false;
    (*controls)[control].focused = false;
  }
  void destroy(int control) override { controls->erase(control); }
  void setText(int control, const std::string& text) override { (*controls)[control].text = text; }
  void setFocus(int control, bool focused) override { (*controls)[control].focused = focused; }
  Report takeReport() override { return std::exchange(*pending, Report{}); }
};

struct TextFieldMirrorFixture : ::testing::Test {
  std::map<int, FakeControls::Control> controls;
  TextControls::Report player;
  std::shared_ptr<Stage> stage = std::make_shared<Stage>();
  std::shared_ptr<Container> root = std::make_shared<Container>();
  std::shared_ptr<Container> popup = std::make_shared<Container>();
  std::shared_ptr<Container> emailPlace = std::make_shared<Container>();
  std::shared_ptr<Container> passPlace = std::make_shared<Container>();
  std::shared_ptr<TextInput> email = std::make_shared<TextInput>(200, 30, "none", 15);
  std::shared_ptr<TextInput> pass = std::make_shared<TextInput>(200, 30, "none", 15);
  std::unique_ptr<TextFieldMirror> mirror;

  void SetUp() override {
    // A phone's 1830 x 824 pixels: the canvas scaled by 824 / 480 and centred between bars.
    const Transform toWindow = Letterbox(1830, 824).toWindow();
    root->x = toWindow.tx;
    root->y = toWindow.ty;
    root->scaleX = toWindow.sx;
    root->scaleY = toWindow.sy;
    stage->addScene(root);
    root->addChild(popup);
    popup->x = 200;
    popup->y = 100;
    emailPlace->x = 40;
    emailPlace->y = 60;
    passPlace->x = 40;
    passPlace->y = 110;
    popup->addChild(emailPlace);
    popup->addChild(passPlace);
    email->name = "txtEmail";
    email->purpose = TextInput::Purpose::EMAIL;
    email->setMaxLength(50);
    email->follow(emailPlace);
    pass->name = "txtPass";
    pass->password = true;
    pass->follow(passPlace);
    stage->overlay().addChild(email);
    stage->overlay().addChild(pass);
    mirror = std::make_unique<TextFieldMirror>(std::make_unique<FakeControls>(controls, player));
  }
  const FakeControls::Control* controlNamed(const std::string& name) const {
    for (const auto& [number, control] : controls) {
      if (control.look.name == name) return &control;
    }
    return nullptr;
  }
  // The player types into a control: it holds the text at once, the game hears of it at its next step.
  void type(int control, const std::string& text) {
    controls[control].text = text;
    player.edited.push_back({control, text});
  }
  int numberOf(const std::string& name) const {
    for (const auto& [number, control] : controls) {
      if (control.look.name == name) return number;
    }
    return 0;
  }
};

}  // namespace

TEST_F(TextFieldMirrorFixture, ControlsStandOverTheFieldsThroughTheSceneTransform) {
  mirror->follow(*stage);
  const double scale = 824.0 / 480.0;
  const double left = Letterbox(1830, 824).toWindow().tx;
  EXPECT_NEAR(left, (1830 - 800 * scale) / 2, 1);
  const auto* control = controlNamed("txtEmail");
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(control->shown);
  EXPECT_NEAR(control->look.box.x, left + 240 * scale, 0.01);
  EXPECT_NEAR(control->look.box.y, 160 * scale, 0.01);
  EXPECT_NEAR(control->look.box.width, 200 * scale, 0.01);
  EXPECT_NEAR(control->look.box.height, 30 * scale, 0.01);
  EXPECT_NEAR(control->look.fontPixels, 15 * scale, 0.01);
  EXPECT_EQ(control->look.purpose, TextInput::Purpose::EMAIL);
  EXPECT_EQ(control->look.maxLength, 50u);
  EXPECT_FALSE(control->look.password);
  ASSERT_NE(controlNamed("txtPass"), nullptr);
  EXPECT_TRUE(controlNamed("txtPass")->look.password);
  EXPECT_NEAR(controlNamed("txtPass")->look.box.y, 210 * scale, 0.01);
  // The scene no longer draws the fields itself.
  EXPECT_TRUE(email->shownByPlatform);

  // A moved popup moves its controls at the next step.
  popup->x = 250;
  mirror->follow(*stage);
  EXPECT_NEAR(controlNamed("txtEmail")->look.box.x, left + 290 * scale, 0.01);
}

TEST_F(TextFieldMirrorFixture, FieldsTakenOffTheOverlayHideTheirControlsWhichKeepTheirText) {
  mirror->follow(*stage);
  type(numberOf("txtEmail"), "me@example.org");
  player.focus.push_back({numberOf("txtEmail"), true});
  mirror->follow(*stage);
  ASSERT_TRUE(email->isFocused());

  // A message popup over the sign-in takes the fields off; the controls hide and lose the focus.
  email->removeFromParent();
  pass->removeFromParent();
  mirror->follow(*stage);
  EXPECT_FALSE(controlNamed("txtEmail")->shown);
  EXPECT_FALSE(controlNamed("txtEmail")->focused);
  EXPECT_FALSE(controlNamed("txtPass")->shown);

  stage->overlay().addChild(email);
  stage->overlay().addChild(pass);
  mirror->follow(*stage);
  EXPECT_TRUE(controlNamed("txtEmail")->shown);
  EXPECT_EQ(controlNamed("txtEmail")->text, "me@example.org");
  EXPECT_EQ(email->text(), "me@example.org");

  // A hidden anchor hides the control as well.
  popup->visible = false;
  mirror->follow(*stage);
  EXPECT_FALSE(controlNamed("txtEmail")->shown);

  // A field that is gone takes its control with it.
  email->removeFromParent();
  email.reset();
  mirror->follow(*stage);
  EXPECT_EQ(controlNamed("txtEmail"), nullptr);
  EXPECT_NE(controlNamed("txtPass"), nullptr);
}

TEST_F(TextFieldMirrorFixture, TextFlowsBothWaysUnderTheFieldsRules) {
  struct Case {
    const char* typed;
    const char* kept;
  } cases[] = {
      {"player@example.org", "player@example.org"},
      // A control character never enters, and the field's limit holds; the control is told.
      {"a\tb", "ab"},
      {"0123456789012345678901234567890123456789012345678901234", "01234567890123456789012345678901234567890123456789"},
  };
  mirror->follow(*stage);
  const int control = numberOf("txtEmail");
  for (const Case& c : cases) {
    type(control, c.typed);
    mirror->follow(*stage);
    EXPECT_EQ(email->text(), c.kept) << c.typed;
    EXPECT_EQ(controls[control].text, c.kept) << c.typed;
  }
  // What the game puts into a field (an input script's text) reaches the control.
  pass->setText("secret");
  mirror->follow(*stage);
  EXPECT_EQ(controlNamed("txtPass")->text, "secret");
}

TEST_F(TextFieldMirrorFixture, FocusFollowsThePlayerAndTheGame) {
  mirror->follow(*stage);
  const int emailControl = numberOf("txtEmail");
  const int passControl = numberOf("txtPass");
  player.focus.push_back({emailControl, true});
  mirror->follow(*stage);
  EXPECT_TRUE(email->isFocused());

  // Moving to the next control blurs the first and focuses the second.
  player.focus.push_back({emailControl, false});
  player.focus.push_back({passControl, true});
  mirror->follow(*stage);
  EXPECT_FALSE(email->isFocused());
  EXPECT_TRUE(pass->isFocused());
  EXPECT_FALSE(controls[emailControl].focused);

  // A touch on the canvas elsewhere blurs the field in the game: the control lets go too, so the
  // on-screen keyboard can go.
  pass->blur();
  mirror->follow(*stage);
  EXPECT_FALSE(controls[passControl].focused);

  // The game focusing a field (a controller, a script's tap) focuses its control.
  email->focus();
  mirror->follow(*stage);
  EXPECT_TRUE(controls[emailControl].focused);

  // The keyboard closed by the player blurs the field.
  player.focus.push_back({emailControl, false});
  mirror->follow(*stage);
  EXPECT_FALSE(email->isFocused());
}

TEST(TextControlsReport, DecodesWhatThePageHandsOverAndStopsAtTheFirstFault) {
  const auto report = TextControls::Report::decode("B1;F2;E2,9:a;b,c:d\xc3\xa9" "E12,0:");
  ASSERT_EQ(report.focus.size(), 2u);
  EXPECT_EQ(report.focus[0].control, 1);
  EXPECT_FALSE(report.focus[0].gained);
  EXPECT_EQ(report.focus[1].control, 2);
  EXPECT_TRUE(report.focus[1].gained);
  ASSERT_EQ(report.edited.size(), 2u);
  EXPECT_EQ(report.edited[0].control, 2);
  EXPECT_EQ(report.edited[0].text, "a;b,c:d\xc3\xa9");
  EXPECT_EQ(report.edited[1].control, 12);
  EXPECT_EQ(report.edited[1].text, "");

  struct Case {
    const char* encoded;
    std::size_t entries;
  } faults[] = {
      {"", 0}, {"F;", 0}, {"F1", 0}, {"X1;F2;", 0}, {"F1;E2,5:abc", 1}, {"E2,3abc", 0}, {"F1;Fx;F3;", 1},
  };
  for (const Case& c : faults) {
    const auto decoded = TextControls::Report::decode(c.encoded);
    EXPECT_EQ(decoded.focus.size() + decoded.edited.size(), c.entries) << c.encoded;
  }
}
