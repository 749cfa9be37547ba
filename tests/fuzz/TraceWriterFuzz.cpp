// The trace's JSON writer fed texts of any bytes (as a leaderboard reply or a typed nick may hold) as
// keys, values and array items, nested as the input says. Every line it writes must be valid JSON in
// UTF-8 that a strict reader accepts, and text that was valid UTF-8 must read back unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "automation/Json.h"

namespace {

using fuzz_support::require;

constexpr std::size_t MAX_TEXT = 96;
constexpr int MAX_ITEMS = 24;

bool validUtf8(const std::string& text) {
  // The strict writer decides: it refuses to write text that is not UTF-8.
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider input(bytes, size);
  automation::Json line = automation::Json::object();
  automation::Json list = automation::Json::array();
  std::vector<std::pair<std::string, std::string>> fields;
  std::vector<std::string> items;
  const int count = input.ConsumeIntegralInRange<int>(0, MAX_ITEMS);
  for (int i = 0; i < count && input.remaining_bytes() > 0; ++i) {
    // The separator keeps keys apart: "k1" + "2x" would otherwise be "k12" + "x".
    std::string key = "k" + std::to_string(i) + ":" + input.ConsumeRandomLengthString(MAX_TEXT);
    std::string value = input.ConsumeRandomLengthString(MAX_TEXT);
    if (input.ConsumeBool()) {
      list.push(automation::Json(value));
      items.push_back(value);
    } else {
      line[key] = value;
      fields.emplace_back(key, value);
    }
  }
  line["list"] = list;

  const std::string written = line.dump();
  require(written.find('\n') == std::string::npos, "one line stays one line");
  require(nlohmann::json::accept(written), "every line is valid JSON in UTF-8");
  const nlohmann::json read = nlohmann::json::parse(written);
  for (const auto& [key, value] : fields) {
    if (validUtf8(key) && validUtf8(value)) require(read.at(key) == value, "valid text reads back unchanged");
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (validUtf8(items[i])) require(read.at("list").at(i) == items[i], "valid items read back unchanged");
  }
  return 0;
}
