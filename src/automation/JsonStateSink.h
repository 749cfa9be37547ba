#pragma once
#include "GameMain/StateSink.h"
#include "automation/Json.h"

namespace automation {

// Writes what the game reports into a JSON object or array: keys keep the order they are first written
// in, and a key written again replaces its value in place.
class JsonStateSink final : public StateSink {
 public:
  explicit JsonStateSink(Json& target) : out(target) {}

  void putObject(std::string_view key, const Fill& fill) override;
  void putList(std::string_view key, const Fill& fill) override;
  void addObject(const Fill& fill) override;

 protected:
  void putBool(std::string_view key, bool value) override;
  void putNumber(std::string_view key, double value) override;
  void putText(std::string_view key, std::string_view text) override;
  void addNumber(double value) override;
  void addText(std::string_view text) override;

 private:
  static Json filled(Json start, const Fill& fill);

  Json& out;
};

}  // namespace automation
