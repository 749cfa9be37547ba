#include "Screens/PopupSendRanking.h"

#include "GameData/GameData.h"
#include "GameMain/GameMain.h"
#include "Manager/AssetsManager.h"
#include "Module/MenuParts.h"
#include "platform/display/Stage.h"
#include "protocol/NickRule.h"
#include "util/TextLength.h"

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiAlnum(char c) { return isAsciiLetter(c) || (c >= '0' && c <= '9'); }
bool isNameCharacter(char c) { return isAsciiAlnum(c) || c == '-' || c == '.' || c == '_'; }

// One letter or digit, then any of letters, digits, '-', '.', '_'.
bool isName(std::string_view text) {
  if (text.empty() || !isAsciiAlnum(text.front())) return false;
  for (char c : text) {
    if (!isNameCharacter(c)) return false;
  }
  return true;
}

// The address limits of the leaderboard service that the form's own check leaves open: no empty
// label between two full stops, labels of at most 63 characters, a mailbox name of at most 64 and
// the whole address at most 254.
bool serviceTakesAddress(std::string_view email) {
  constexpr std::size_t MAX_ADDRESS = protocol::AccountRules::MAX_EMAIL_LENGTH;
  constexpr std::size_t MAX_MAILBOX = protocol::AccountRules::MAX_EMAIL_LOCAL_LENGTH;
  constexpr std::size_t MAX_LABEL = protocol::AccountRules::MAX_DOMAIN_LABEL_LENGTH;
  if (email.size() > MAX_ADDRESS) return false;
  const std::size_t at = email.find('@');
  if (at == std::string_view::npos || at > MAX_MAILBOX) return false;
  std::string_view domain = email.substr(at + 1);
  for (;;) {
    const std::size_t stop = domain.find('.');
    const std::size_t label = stop == std::string_view::npos ? domain.size() : stop;
    if (label == 0 || label > MAX_LABEL) return false;
    if (stop == std::string_view::npos) return true;
    domain.remove_prefix(stop + 1);
  }
}

}  // namespace

PopupSendRanking::PopupSendRanking(std::function<void(bool)> callback) : closeCallback(std::move(callback)) {
  name = "PopupSendRanking";
  const unsigned art = AssetsManager::RANKING_POPUP_VET;
  bgImage = std::make_shared<display::Image>(MenuParts::texture(art, 0));
  addChild(bgImage);
  btnSend = MenuParts::button(*this, "btnSend", MenuParts::texture(art, 1), SEND_AT, MenuParts::texture(art, 2));
  btnCancel = MenuParts::button(*this, "btnCancel", MenuParts::texture(art, 3), CANCEL_AT, MenuParts::texture(art, 4));

  txtEmail = makeField("txtEmail", EMAIL_Y, MAX_EMAIL);
  txtEmail->purpose = display::TextInput::Purpose::EMAIL;
  txtPass = makeField("txtPass", PASSWORD_Y, MAX_PASSWORD);
  txtPass->password = true;
  txtNick = makeField("txtNick", NICK_Y, MAX_NICK);
  txtNick->purpose = display::TextInput::Purpose::NICKNAME;

  if (GameMain* root = GameMain::getInstance(); root && root->stage()) {
    overlayLayer = std::static_pointer_cast<display::Container>(root->stage()->overlay().shared_from_this());
  }
  putOverlay();
  MenuParts::onRelease(*btnSend, [this] { sendScore(); });
  MenuParts::onRelease(*btnCancel, [this] { closePopup(); });
}

PopupSendRanking::~PopupSendRanking() { removeOverlay(); }

std::shared_ptr<display::TextInput> PopupSendRanking::makeField(const char* controlName, float atY, std::size_t maxLength) {
  // The field is drawn over this placeholder of the popup, wherever the popup stands.
  auto place = std::make_shared<display::Container>();
  place->x = FIELD_X;
  place->y = atY;
  addChild(place);
  auto field = std::make_shared<display::TextInput>(FIELD_WIDTH, FIELD_HEIGHT, MenuParts::VECTOR_FONT, FIELD_TEXT_SIZE,
                                                    MenuParts::TEXT_DARK);
  field->name = controlName;
  field->setMaxLength(maxLength);
  field->follow(place);
  return field;
}

void PopupSendRanking::dispose() {
  removeOverlay();
  ModalPopup::dispose();
}

void PopupSendRanking::putOverlay() {
  auto layer = overlayLayer.lock();
  if (!layer) return;
  for (const auto& field : {txtEmail, txtPass, txtNick}) {
    if (field->parent() != layer.get()) layer->addChild(field);
    field->followAnchor();
  }
}

void PopupSendRanking::removeOverlay() {
  for (const auto& field : {txtEmail, txtPass, txtNick}) {
    if (field) field->removeFromParent();
  }
}

bool PopupSendRanking::checkEmail(std::string_view text) {
  const std::size_t at = text.find('@');
  if (at == std::string_view::npos) return false;
  if (!isName(text.substr(0, at))) return false;
  // After the at sign: labels that each end with a full stop, then 2 to 4 letters. The letters hold no
  // full stop, so they are what follows the last one; the labels before it run together into one name.
  const std::string_view domain = text.substr(at + 1);
  const std::size_t lastStop = domain.rfind('.');
  if (lastStop == std::string_view::npos || lastStop == 0) return false;
  if (!isName(domain.substr(0, lastStop + 1))) return false;
  const std::string_view ending = domain.substr(lastStop + 1);
  if (ending.size() < 2 || ending.size() > 4) return false;
  for (char c : ending) {
    if (!isAsciiLetter(c)) return false;
  }
  return true;
}

std::optional<std::string> PopupSendRanking::validate(std::string_view email, std::string_view password,
                                                      std::string_view nick) {
  if (!checkEmail(email)) return MSG_EMAIL;
  if (TextLength::units16(password) < MIN_LENGTH) return MSG_PASSWORD;
  if (TextLength::units16(nick) < MIN_LENGTH) return MSG_NICK;
  // What the leaderboard service refuses, so that no account is kept that could never send: its
  // address limits, its lengths in characters rather than 16-bit units, and a comma, which would
  // split the nick lists of its replies.
  if (!serviceTakesAddress(email)) return MSG_EMAIL;
  const std::size_t passwordLength = TextLength::characters(password);
  if (passwordLength < MIN_LENGTH) return MSG_PASSWORD;
  if (passwordLength > MAX_PASSWORD) return MSG_PASSWORD_LONG;
  const std::size_t nickLength = TextLength::characters(nick);
  if (nickLength < MIN_LENGTH) return MSG_NICK;
  if (nickLength > MAX_NICK) return MSG_NICK_LONG;
  if (nick.find(',') != std::string_view::npos || TextLength::hasControl(nick)) return MSG_NICK_COMMA;
  // The service counts what a reader sees and refuses invisible characters; a nick it would
  // refuse gets the nick message here instead of a send that fails.
  if (!protocol::NickRule::accepts(nick)) return MSG_NICK;
  return std::nullopt;
}

void PopupSendRanking::sendScore() {
  if (std::optional<std::string> refusal = validate(txtEmail->text(), txtPass->text(), txtNick->text())) {
    if (popupMessage) popupMessage->removeFromParent();
    popupMessage = std::make_shared<PopupMessage>(*refusal, [this] { closePopupMessage(); });
    popupMessage->x = 0;
    popupMessage->y = 0;
    addChild(popupMessage);
    removeOverlay();
    return;
  }
  GameData& data = GameData::getInstance();
  data.userId = txtEmail->text();
  data.passwordEntered(txtPass->text());
  data.userNick = txtNick->text();
  removeOverlay();
  // The owner takes this popup away in the callback: nothing of it is touched afterwards.
  if (auto callback = closeCallback) callback(true);
}

void PopupSendRanking::closePopup() {
  removeOverlay();
  if (auto callback = closeCallback) callback(false);
}

void PopupSendRanking::closePopupMessage() {
  if (popupMessage) popupMessage->removeFromParent();
  putOverlay();
}
