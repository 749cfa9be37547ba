#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Screens/ModalPopup.h"
#include "Screens/PopupMessage.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/display/TextInput.h"
#include "protocol/AccountRules.h"

// The leaderboard sign-in: e-mail (the user id), password and nick, checked and stored into the game
// data; the owner hears true when the form was sent, false when cancelled. The three entry fields
// live on the overlay layer above the scene, so they leave it while a message covers this popup.
class PopupSendRanking : public ModalPopup {
 public:
  static constexpr display::Point SEND_AT{240, 246};
  static constexpr display::Point CANCEL_AT{40, 246};
  static constexpr std::size_t MAX_EMAIL = protocol::AccountRules::MAX_EMAIL_LENGTH;
  static constexpr std::size_t MAX_PASSWORD = protocol::AccountRules::MAX_PASSWORD_LENGTH;
  static constexpr std::size_t MAX_NICK = protocol::AccountRules::MAX_NICK_LENGTH;
  static constexpr std::size_t MIN_LENGTH = protocol::AccountRules::MIN_PASSWORD_LENGTH;
  static_assert(protocol::AccountRules::MIN_NICK_LENGTH == MIN_LENGTH, "one minimum for password and nick");
  static constexpr float FIELD_X = 154;
  static constexpr float FIELD_WIDTH = 272;
  static constexpr float FIELD_HEIGHT = 28;
  static constexpr float FIELD_TEXT_SIZE = 16;
  static constexpr float EMAIL_Y = 90;
  static constexpr float PASSWORD_Y = 140;
  static constexpr float NICK_Y = 190;

  static inline const std::string MSG_EMAIL = "Not valid Email format";
  static inline const std::string MSG_PASSWORD = "Your password must be at least 3 characters long";
  static inline const std::string MSG_NICK = "Your nick must be at least 3 characters long";
  static inline const std::string MSG_PASSWORD_LONG = "Your password must be at most 128 characters long";
  static inline const std::string MSG_NICK_LONG = "Your nick must be at most 20 characters long";
  static inline const std::string MSG_NICK_COMMA = "Your nick must not contain commas";

  explicit PopupSendRanking(std::function<void(bool)> closeCallback);
  ~PopupSendRanking() override;

  std::string_view popupName() const override { return "PopupSendRanking"; }
  display::DisplayObject* closeControl() override { return btnCancel.get(); }
  void dispose() override;

  // The whole text is an address of the accepted form (letters and digits of ASCII only).
  static bool checkEmail(std::string_view text);
  // The message that refuses the form, or nothing when it may be sent.
  static std::optional<std::string> validate(std::string_view email, std::string_view password, std::string_view nick);

  void putOverlay();
  void removeOverlay();

 private:
  std::shared_ptr<display::TextInput> makeField(const char* controlName, float y, std::size_t maxLength);
  void sendScore();
  void closePopup();
  void closePopupMessage();

  std::shared_ptr<display::Image> bgImage;
  std::shared_ptr<display::Button> btnSend;
  std::shared_ptr<display::Button> btnCancel;
  std::shared_ptr<display::TextInput> txtEmail;
  std::shared_ptr<display::TextInput> txtPass;
  std::shared_ptr<display::TextInput> txtNick;
  std::shared_ptr<PopupMessage> popupMessage;
  std::function<void(bool)> closeCallback;
  std::weak_ptr<display::Container> overlayLayer;
};
