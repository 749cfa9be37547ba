/*
 * Writes the leaderboard's accounts as CSV and turns such a file back into rows for an import.
 * Writing streams the store's accounts in board order, one record each. Reading splits the input
 * into records, checks the header and then every field, and throws RefusedRow with a line number
 * at the first thing it cannot accept, so a caller gets all the rows or none. It does not touch
 * the store. Times pass through a pair of UTC conversions that work in whole seconds.
 */
#include "BoardCsv.h"

#include <charconv>
#include <ctime>
#include <unordered_map>

#include "CsvField.h"
#include "FieldRules.h"

namespace ranking {

namespace {

// The reader indexes fields 0 to 9 without further checks, relying on its comparison with this
// number.
constexpr std::size_t COLUMNS = 10;

// Splits CSV records; counts lines so a refusal can name where the record began.
class CsvReader {
 public:
  explicit CsvReader(std::istream& input) : in(input) {}

  // False at the end of the input.
  bool next(std::vector<std::string>& fields, std::uint64_t& startLine) {
    // Reads one record, which may span several lines when a quoted field holds line breaks. A last
    // record without a line break is still returned; the call after it reports the end.
    fields.clear();
    int c = in.get();
    if (c == EOF) return false;
    startLine = line;
    std::string field;
    bool quoted = false;
    // Stays set from a closing quote to the next comma, so that "ab"c is refused, as is ab"c,
    // where the quote comes late.
    bool wasQuoted = false;
    for (;; c = in.get()) {
      if (quoted) {
        if (c == EOF) throw BoardCsv::RefusedRow(startLine, "a quoted field is not closed");
        if (c == '"') {
          // A doubled quote stands for one: "a""b" gives a"b. Peeking leaves any other character
          // for the next round.
          if (in.peek() == '"') {
            in.get();
            field += '"';
          } else {
            quoted = false;
          }
        } else {
          // Moves the count on for later records, while startLine stays at the line where this one
          // began.
          if (c == '\n') ++line;
          field += static_cast<char>(c);
        }
        continue;
      }
      if (c == '"') {
        if (!field.empty() || wasQuoted) throw BoardCsv::RefusedRow(startLine, "a quote inside an unquoted field");
        quoted = wasQuoted = true;
      } else if (c == ',') {
        fields.push_back(std::move(field));
        // A string that was moved from has no defined content, so it is emptied before the next
        // field.
        field.clear();
        // Drops the carriage return of a CRLF line end; one standing alone falls through and
        // becomes part of the field.
        wasQuoted = false;
      } else if (c == '\r' && in.peek() == '\n') {
        continue;
      } else if (c == '\n' || c == EOF) {
        if (c == '\n') ++line;
        fields.push_back(std::move(field));
        return true;
      } else {
        if (wasQuoted) throw BoardCsv::RefusedRow(startLine, "text after a closing quote");
        field += static_cast<char>(c);
      }
    }
  }

 private:
  std::istream& in;
  std::uint64_t line = 1;
};

std::optional<std::uint32_t> numberField(const std::string& text, std::uint32_t maximum) {
  return FieldRules::boundedNumber(text, maximum);
}

}  // namespace

// Gives UTC whatever the server's time zone: 0 becomes 1970-01-01T00:00:00Z.
std::string BoardCsv::formatReached(std::int64_t unixSeconds) {
  const auto seconds = static_cast<std::time_t>(unixSeconds);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Reads what formatReached() writes, and also a fraction, which is checked and dropped:
// 23:11:13.250Z counts as 23:11:13Z. Returns nullopt for any other form.
std::optional<std::int64_t> BoardCsv::parseReached(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SS[.fraction]Z
  static constexpr std::size_t SECONDS_END = 19;
  // At least 20 characters, so the fixed positions read below all exist.
  if (text.size() < SECONDS_END + 1 || text.back() != 'Z') return std::nullopt;
  auto digits = [&](std::size_t from, std::size_t count) -> std::optional<int> {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') return std::nullopt;
  const auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2), hour = digits(11, 2),
             minute = digits(14, 2), second = digits(17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  // What stands between the seconds and the Z: empty, or a dot with at least one digit.
  const std::string_view rest = text.substr(SECONDS_END, text.size() - SECONDS_END - 1);
  if (!rest.empty()) {
    if (rest.size() < 2 || rest[0] != '.' || !digits(SECONDS_END + 1, rest.size() - 1)) return std::nullopt;
  }
  // A second of 60 is refused, so a leap second cannot be given.
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  std::tm utc{};
  // A tm counts years from 1900 and months from 0: December 2026 is 126 and 11.
  utc.tm_year = *year - 1900;
  utc.tm_mon = *month - 1;
  utc.tm_mday = *day;
  utc.tm_hour = *hour;
  utc.tm_min = *minute;
  utc.tm_sec = *second;
  const std::time_t seconds = timegm(&utc);
  // timegm rolls 31 February over into March; such a date is not a date.
  std::tm back{};
  gmtime_r(&seconds, &back);
  if (back.tm_mday != *day || back.tm_mon != *month - 1) return std::nullopt;
  return static_cast<std::int64_t>(seconds);
}

// Returns the number of accounts written, without the header.
std::uint64_t BoardCsv::write(RankingStore& store, std::ostream& out) {
  std::uint64_t rows = 0;
  std::string line = std::string(HEADER) + "\r\n";
  out << line;
  store.forEachAccount([&](const AccountRow& row) {
    line.clear();
    appendCsvField(line, row.email);
    line += ',';
    appendCsvField(line, row.nick);
    for (const std::uint32_t number : {row.score, row.hero, row.heroLevel, row.pet, row.petLevel}) {
      line += ',';
      line += std::to_string(number);
    }
    line += ',';
    appendCsvField(line, row.platform);
    line += ',';
    line += formatReached(row.reachedAt);
    line += ',';
    appendCsvField(line, row.passwordHash);
    line += "\r\n";
    out << line;
    ++rows;
  });
  out.flush();
  return rows;
}

std::vector<AccountRow> BoardCsv::read(std::istream& in) {
  CsvReader reader(in);
  std::vector<std::string> fields;
  std::uint64_t line = 1;
  if (!reader.next(fields, line)) throw RefusedRow(1, "empty file; the first line is the header");
  std::string header;
  // Joined from the parsed fields, so a header whose names are quoted matches as well.
  for (std::size_t i = 0; i < fields.size(); ++i) header += (i ? "," : "") + fields[i];
  if (header != HEADER) throw RefusedRow(1, std::string("the header must be ") + HEADER);

  std::vector<AccountRow> rows;
  // Keyed by the canonical address, so two spellings with the same canonical form count as one
  // account.
  std::unordered_map<std::string, std::uint64_t> lineOfEmail;
  while (reader.next(fields, line)) {
    if (fields.size() == 1 && fields[0].empty()) continue;  // a blank line, as at the end of a file
    if (fields.size() != COLUMNS) {
      throw RefusedRow(line, std::to_string(fields.size()) + " fields, not " + std::to_string(COLUMNS));
    }
    AccountRow row;
    if (!FieldRules::isEmail(fields[0])) throw RefusedRow(line, "email is not an address");
    row.email = FieldRules::canonicalEmail(fields[0]);
    if (!FieldRules::isNick(fields[1])) throw RefusedRow(line, "nick is not a valid nick");
    row.nick = fields[1];
    const auto score = numberField(fields[2], FieldRules::MAX_SCORE);
    const auto hero = numberField(fields[3], FieldRules::MAX_HERO_ID);
    const auto heroLevel = numberField(fields[4], FieldRules::MAX_LEVEL);
    const auto pet = numberField(fields[5], FieldRules::MAX_PET_ID);
    const auto petLevel = numberField(fields[6], FieldRules::MAX_LEVEL);
    if (!score) throw RefusedRow(line, "score is not a number from 0 to " + std::to_string(FieldRules::MAX_SCORE));
    if (!hero) throw RefusedRow(line, "hero is not a hero id");
    // One message serves both levels, so it does not tell whether the hero's or the pet's was
    // refused.
    if (!heroLevel || !petLevel) throw RefusedRow(line, "a level is not from 0 to " + std::to_string(FieldRules::MAX_LEVEL));
    if (!pet) throw RefusedRow(line, "pet is not a pet id");
    row.score = *score;
    row.hero = *hero;
    row.heroLevel = *heroLevel;
    row.pet = *pet;
    row.petLevel = *petLevel;
    if (!FieldRules::isPlatform(fields[7])) throw RefusedRow(line, "platform is not a platform name");
    row.platform = fields[7];
    const auto reached = parseReached(fields[8]);
    if (!reached) throw RefusedRow(line, "reached is not a UTC time like 2026-12-24T23:11:13Z");
    row.reachedAt = *reached;
    // Only hashes: a clear password must never be stored, nor a hash the service cannot check.
    if (!fields[9].starts_with(HASH_PREFIX) || fields[9].size() > MAX_HASH_LENGTH ||
        fields[9].find_first_of("\r\n") != std::string::npos) {
      throw RefusedRow(line, std::string("hash is not an encoded argon2id hash (") + HASH_PREFIX + "...)");
    }
    row.passwordHash = fields[9];
    // try_emplace leaves an existing entry as it is, so earlier points to the line of the first
    // occurrence, which the message names.
    const auto [earlier, added] = lineOfEmail.try_emplace(row.email, line);
    if (!added) throw RefusedRow(line, "the address of line " + std::to_string(earlier->second) + " again");
    // Rows keep the file's order, which matters for equal scores: importAccounts() numbers them in
    // the order it gets them.
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace ranking
