#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <string_view>

struct pg_conn;
struct pg_result;

namespace ranking {

// A statement run often: prepared under its name on each connection, the first time that
// connection runs it, and from then on sent as the name and the parameters only.
struct PostgresStatement {
  const char* name;
  const char* sql;
};

// The rows of one statement, in libpq's text form.
class PostgresResult {
 public:
  explicit PostgresResult(pg_result* result);

  std::size_t rows() const;
  std::string text(std::size_t row, int column) const;
  std::int64_t integer(std::size_t row, int column) const;
  bool boolean(std::size_t row, int column) const;
  // Rows inserted, updated or deleted by the statement.
  std::uint64_t affectedRows() const;

 private:
  struct Clearer {
    void operator()(pg_result* owned) const;
  };
  std::unique_ptr<pg_result, Clearer> result;
};

// One connection to a PostgreSQL server, used by one thread at a time. Parameters always travel
// apart from the statement's text, so no value is ever read as SQL.
class PostgresConnection {
 public:
  // Applies unless the URI says otherwise: without it a server that does not answer would hold
  // a request for as long as the operating system lets a connection attempt run.
  static constexpr const char* DEFAULT_CONNECT_TIMEOUT_SECONDS = "10";
  // How the server's views (pg_stat_activity) name us, unless the URI names us otherwise.
  static constexpr const char* APPLICATION_NAME = "ranking-server";

  // `uri` is a postgresql:// URI; what it leaves out comes from libpq's defaults, environment
  // (PGPASSWORD, PGSSLMODE, ...) and password file. Throws StoreError when the connection fails.
  explicit PostgresConnection(const std::string& uri);

  // A statement without parameters or rows, such as a transaction's BEGIN.
  void execute(const char* sql);
  PostgresResult run(const PostgresStatement& statement, std::initializer_list<std::string> parameters = {});
  // For statements run once, such as schema changes.
  PostgresResult runOnce(const char* sql, std::initializer_list<std::string> parameters = {});

  // Bulk loading: a COPY ... FROM STDIN statement, then its data in pieces of any size, then the
  // end, which reports the server's verdict on the whole.
  void beginCopy(const char* sql);
  void putCopyData(std::string_view data);
  void endCopy();

  // Connected and outside any transaction: fit for the next caller.
  bool reusable() const;

  // BEGIN on construction, ROLLBACK unless commit() was reached.
  class Transaction {
   public:
    explicit Transaction(PostgresConnection& connection, const char* begin = "BEGIN");
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

   private:
    PostgresConnection& connection;
    bool open = true;
  };

 private:
  struct Finisher {
    void operator()(pg_conn* connection) const;
  };

  PostgresResult checked(pg_result* result, const char* what) const;

  std::unique_ptr<pg_conn, Finisher> handle;
  std::set<std::string, std::less<>> prepared;
};

}  // namespace ranking
