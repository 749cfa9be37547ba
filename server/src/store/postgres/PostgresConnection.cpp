/*
 * Wraps libpq so that handles and results free themselves and failures surface as StoreError with
 * a one-line message. Statements go out through execute, run or runOnce, and their results pass
 * through checked, which takes ownership before it looks at the status. Bulk loads go beginCopy,
 * putCopyData, endCopy, in that order, with no other statement between. Transaction ties a BEGIN
 * to a scope, and reusable tells an owner whether the connection can serve another caller.
 */
#include "PostgresConnection.h"

#include <libpq-fe.h>

#include <charconv>
#include <optional>
#include <vector>

#include "RankingStore.h"

namespace ranking {

namespace {

// libpq's messages run over several lines (a hint on the next, indented); a log takes one.
std::string oneLine(std::string_view message) {
  std::string line;
  bool pendingSpace = false;
  for (const char c : message) {
    if (c == '\n' || c == '\r' || c == '\t') {
      // A run of breaks becomes one space, written only once more text follows, so none is left at
      // either end: "failed\n\tHINT: retry\n" gives "failed HINT: retry".
      pendingSpace = !line.empty();
      continue;
    }
    if (pendingSpace) line += ' ';
    pendingSpace = false;
    line += c;
  }
  return line;
}

// The pointers borrow from the caller's strings, so they hold only while the parameter list lives.
// No lengths are sent with them, so a value ends at its first zero byte.
std::vector<const char*> valuePointers(std::initializer_list<std::string> parameters) {
  std::vector<const char*> values;
  values.reserve(parameters.size());
  for (const auto& parameter : parameters) values.push_back(parameter.c_str());
  return values;
}

}  // namespace

void PostgresResult::Clearer::operator()(pg_result* owned) const { PQclear(owned); }

PostgresResult::PostgresResult(pg_result* givenResult) : result(givenResult) {}

std::size_t PostgresResult::rows() const { return static_cast<std::size_t>(PQntuples(result.get())); }

std::string PostgresResult::text(std::size_t row, int column) const {
  const int index = static_cast<int>(row);
  return std::string(PQgetvalue(result.get(), index, column),
                     static_cast<std::size_t>(PQgetlength(result.get(), index, column)));
}

std::int64_t PostgresResult::integer(std::size_t row, int column) const {
  const std::string value = text(row, column);
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // Text that is only partly a number, such as "12a", is refused, as is a value beyond 64 bits.
  if (error != std::errc{} || end != value.data() + value.size()) {
    throw StoreError("PostgreSQL: expected a number in column " + std::to_string(column) + ", got '" + value + "'");
  }
  return number;
}

bool PostgresResult::boolean(std::size_t row, int column) const { return text(row, column) == "t"; }

// PQcmdTuples gives no digits for statements that count no rows, and the number then stays 0.
std::uint64_t PostgresResult::affectedRows() const {
  const std::string count = PQcmdTuples(result.get());
  std::uint64_t number = 0;
  std::from_chars(count.data(), count.data() + count.size(), number);
  return number;
}

void PostgresConnection::Finisher::operator()(pg_conn* connection) const { PQfinish(connection); }

PostgresConnection::PostgresConnection(const std::string& uri) {
  // Entries before the URI are defaults it may override; entries after it override the URI.
  const char* const keywords[] = {"connect_timeout", "dbname", "fallback_application_name", nullptr};
  const char* const values[] = {DEFAULT_CONNECT_TIMEOUT_SECONDS, uri.c_str(), APPLICATION_NAME, nullptr};
  // The 1 makes libpq expand the URI passed as dbname into its separate settings; without it the
  // URI would be taken as a plain database name.
  handle.reset(PQconnectdbParams(keywords, values, 1));
  if (!handle) throw StoreError("PostgreSQL: out of memory while connecting");
  if (PQstatus(handle.get()) != CONNECTION_OK) {
    throw StoreError("PostgreSQL: " + oneLine(PQerrorMessage(handle.get())));
  }
}

PostgresResult PostgresConnection::checked(pg_result* result, const char* what) const {
  // Owned before any check, so the throw below frees it too. A null result carries no message of
  // its own, so the connection's is used.
  PostgresResult owned(result);
  const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const char* message = result ? PQresultErrorMessage(result) : PQerrorMessage(handle.get());
    throw StoreError(std::string("PostgreSQL: ") + what + ": " + oneLine(message));
  }
  return owned;
}

// PQexec accepts several statements in one text, which the schema migrations rely on; the calls
// that take parameters accept just one.
void PostgresConnection::execute(const char* sql) { checked(PQexec(handle.get(), sql), sql); }

PostgresResult PostgresConnection::run(const PostgresStatement& statement,
                                       std::initializer_list<std::string> parameters) {
  const int count = static_cast<int>(parameters.size());
  // The name alone identifies a statement here, so two statements sharing a name would both run
  // the SQL prepared first. It is noted only after the prepare succeeded, so a failed one is tried
  // again.
  if (!prepared.contains(statement.name)) {
    checked(PQprepare(handle.get(), statement.name, statement.sql, count, nullptr), statement.name);
    prepared.emplace(statement.name);
  }
  const auto values = valuePointers(parameters);
  return checked(PQexecPrepared(handle.get(), statement.name, count, values.data(), nullptr, nullptr, 0),
                 statement.name);
}

PostgresResult PostgresConnection::runOnce(const char* sql, std::initializer_list<std::string> parameters) {
  const auto values = valuePointers(parameters);
  return checked(PQexecParams(handle.get(), sql, static_cast<int>(parameters.size()), nullptr, values.data(),
                              nullptr, nullptr, 0),
                 "statement");
}

void PostgresConnection::beginCopy(const char* sql) {
  PGresult* started = PQexec(handle.get(), sql);
  // Tested before checked is called, because checked treats PGRES_COPY_IN as a failure.
  const bool copying = started && PQresultStatus(started) == PGRES_COPY_IN;
  if (copying) {
    PQclear(started);
    return;
  }
  checked(started, "COPY");
  throw StoreError("PostgreSQL: COPY did not start");
}

void PostgresConnection::putCopyData(std::string_view data) {
  if (PQputCopyData(handle.get(), data.data(), static_cast<int>(data.size())) != 1) {
    throw StoreError("PostgreSQL: COPY: " + oneLine(PQerrorMessage(handle.get())));
  }
}

void PostgresConnection::endCopy() {
  if (PQputCopyEnd(handle.get(), nullptr) != 1) {
    throw StoreError("PostgreSQL: COPY: " + oneLine(PQerrorMessage(handle.get())));
  }
  // The verdict, then the end of results; the statement's outcome decides.
  std::optional<StoreError> failure;
  // Results must be read until null, or the connection can't take its next command. That is why an
  // error is kept until after the loop.
  while (PGresult* result = PQgetResult(handle.get())) {
    try {
      checked(result, "COPY");
    } catch (const StoreError& error) {
      if (!failure) failure = error;
    }
  }
  if (failure) throw *failure;
}

bool PostgresConnection::reusable() const {
  return PQstatus(handle.get()) == CONNECTION_OK && PQtransactionStatus(handle.get()) == PQTRANS_IDLE;
}

PostgresConnection::Transaction::Transaction(PostgresConnection& givenConnection, const char* begin)
    : connection(givenConnection) {
  connection.execute(begin);
}

PostgresConnection::Transaction::~Transaction() {
  // Calls PQexec directly, since execute may throw and a throw from a destructor would end the
  // program. If the rollback fails, reusable turns false and the pool drops the connection.
  if (open) PQclear(PQexec(connection.handle.get(), "ROLLBACK"));
}

void PostgresConnection::Transaction::commit() {
  connection.execute("COMMIT");
  // Reached only when COMMIT succeeded; after a throw the destructor still sends ROLLBACK.
  open = false;
}

}  // namespace ranking
