/*
 * Translates state sink calls into writes on the Json value it was given. A nested object or list
 * is filled through a second sink first and stored in out only when complete.
 */
#include "automation/JsonStateSink.h"

#include <string>

namespace automation {

// inner holds a reference to start, so fill's writes land in the value returned; a fill that
// writes nothing yields an empty object or array.
Json JsonStateSink::filled(Json start, const Fill& fill) {
  JsonStateSink inner(start);
  fill(inner);
  return start;
}

void JsonStateSink::putObject(std::string_view key, const Fill& fill) {
  out[std::string(key)] = filled(Json::object(), fill);
}
void JsonStateSink::putList(std::string_view key, const Fill& fill) {
  out[std::string(key)] = filled(Json::array(), fill);
}
void JsonStateSink::addObject(const Fill& fill) { out.push(filled(Json::object(), fill)); }

void JsonStateSink::putBool(std::string_view key, bool value) { out[std::string(key)] = value; }
void JsonStateSink::putNumber(std::string_view key, double value) { out[std::string(key)] = value; }
void JsonStateSink::putText(std::string_view key, std::string_view text) { out[std::string(key)] = std::string(text); }
void JsonStateSink::addNumber(double value) { out.push(value); }
void JsonStateSink::addText(std::string_view text) { out.push(std::string(text)); }

}  // namespace automation
