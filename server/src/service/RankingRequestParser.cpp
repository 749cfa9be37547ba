/*
 * Checks a decoded form field by field and moves the accepted values into a typed request. Control
 * goes from the type field to one of two parsers, which share a reader over the same form and stop
 * at the first field they cannot accept. The reader hands out views into the caller's form, so
 * that form has to outlive the parsing; accepted values are copied into the request.
 */
#include "RankingRequestParser.h"

#include "FieldRules.h"

namespace ranking {

// Looks fields up by name; a name given twice counts as unreadable, since the two sides of a
// proxy or a library could each pick a different one.
class RankingRequestParser::FieldReader {
 public:
  explicit FieldReader(const platform::FormFields& givenFields) : fields(givenFields) {}

  // Walks the whole form even after a match, since only that shows the name is not repeated.
  // Missing and repeated names both come back as nullopt, while a field present with no text gives
  // an empty view.
  std::optional<std::string_view> single(std::string_view name) const {
    std::optional<std::string_view> found;
    for (const auto& [fieldName, value] : fields) {
      if (fieldName != name) continue;
      if (found) return std::nullopt;
      found = value;
    }
    return found;
  }

 private:
  const platform::FormFields& fields;
};

namespace {

// Keeps the view without copying the name, so callers pass string literals, which outlive the
// result.
RankingRequestParser::Result refuse(std::string_view field) { return {std::nullopt, field}; }

}  // namespace

// An absent or repeated type is nullopt, which equals neither constant, so it ends in the same
// refusal as an unknown type.
RankingRequestParser::Result RankingRequestParser::parse(const platform::FormFields& fields) {
  FieldReader reader(fields);
  const auto type = reader.single("type");
  if (type == SEND_TYPE) return parseSend(reader);
  if (type == FETCH_TYPE) return parseFetch(reader);
  return refuse("type");
}

RankingRequestParser::Result RankingRequestParser::parseSend(FieldReader& reader) {
  SendRanking send;

  const auto email = reader.single("userId");
  if (!email || !FieldRules::isEmail(*email)) return refuse("userId");
  send.email = FieldRules::canonicalEmail(*email);

  const auto password = reader.single("userPass");
  if (!password || !FieldRules::isPassword(*password)) return refuse("userPass");
  send.password = *password;

  const auto nick = reader.single("userNick");
  if (!nick || !FieldRules::isNick(*nick)) return refuse("userNick");
  send.nick = *nick;

  const auto platform = reader.single("plataform");
  if (!platform || !FieldRules::isPlatform(*platform)) return refuse("plataform");
  send.platform = *platform;

  struct NumberField {
    std::string_view name;
    std::uint32_t maximum;
    std::uint32_t& target;
  };
  // Each row refers to a member of send, so send must stay in place until the loop is done. Row
  // order decides which bad number is reported.
  const NumberField numbers[] = {
      {"score", FieldRules::MAX_SCORE, send.score},       {"charName", FieldRules::MAX_HERO_ID, send.hero},
      {"charLvl", FieldRules::MAX_LEVEL, send.heroLevel}, {"petName", FieldRules::MAX_PET_ID, send.pet},
      {"petLvl", FieldRules::MAX_LEVEL, send.petLevel},
  };
  for (const auto& number : numbers) {
    const auto text = reader.single(number.name);
    const auto value = text ? FieldRules::boundedNumber(*text, number.maximum) : std::nullopt;
    if (!value) return refuse(number.name);
    number.target = *value;
  }
  return {RankingRequest{std::move(send)}, {}};
}

RankingRequestParser::Result RankingRequestParser::parseFetch(FieldReader& reader) {
  // The game fetches the board also before the player has signed in, with an empty address.
  const auto email = reader.single("userId");
  // An empty userId passes, but a form without the field, or with it twice, is refused.
  if (!email || (!email->empty() && !FieldRules::isEmail(*email))) return refuse("userId");
  return {RankingRequest{RequestRanking{FieldRules::canonicalEmail(*email)}}, {}};
}

}  // namespace ranking
