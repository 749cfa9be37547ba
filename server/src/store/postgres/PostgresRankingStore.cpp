#include "PostgresRankingStore.h"

#include <iterator>

#include "CsvField.h"

namespace ranking {

namespace {

constexpr const char* CREATE_VERSION_TABLE = R"sql(
CREATE TABLE IF NOT EXISTS schema_version (
  version    integer     PRIMARY KEY,
  applied_at timestamptz NOT NULL DEFAULT now()
)
)sql";

// Schema steps, applied in order from the database's version on; each is one version up and is
// recorded as a row of schema_version. A step, once released, is never changed.
//
// 1: score_seq orders equal scores: it is drawn from score_order each time an account's best
// score rises, so the score reached earlier has the smaller number. login_attempts holds the
// attempt limit, so that it holds across instances.
// 2: attempt limits per source as well as per account: wrong passwords carry their source, checks
// and new accounts are counted per source, and sources where an account's password was accepted
// are remembered.
// 3: row_version rises with every change of an account's row, so a copy of the board elsewhere
// (the rank index) can tell a late update from a newer one; board_epoch names this board, so such a
// copy can tell that it was made from another database or before an import.
constexpr const char* MIGRATIONS[] = {
    R"sql(
CREATE SEQUENCE score_order;
CREATE TABLE accounts (
  id            bigint      GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  email         text        NOT NULL UNIQUE,
  password_hash text        NOT NULL,
  nick          text        NOT NULL,
  score         integer     NOT NULL,
  hero          integer     NOT NULL,
  hero_level    integer     NOT NULL,
  pet           integer     NOT NULL,
  pet_level     integer     NOT NULL,
  platform      text        NOT NULL,
  score_seq     bigint      NOT NULL,
  created_at    timestamptz NOT NULL DEFAULT now(),
  score_at      timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX accounts_by_rank ON accounts (score DESC, score_seq ASC);
CREATE TABLE login_attempts (
  id      bigint  GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  email   text    NOT NULL,
  at_ms   bigint  NOT NULL,
  pending boolean NOT NULL
);
CREATE INDEX login_attempts_by_account ON login_attempts (email, at_ms);
CREATE INDEX login_attempts_by_age ON login_attempts (at_ms);
)sql",
    R"sql(
ALTER TABLE login_attempts ADD COLUMN source text NOT NULL DEFAULT '';
CREATE INDEX login_attempts_by_source ON login_attempts (source, at_ms);
CREATE TABLE source_events (
  id     bigint   GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  source text     NOT NULL,
  kind   smallint NOT NULL,
  at_ms  bigint   NOT NULL
);
CREATE INDEX source_events_by_source ON source_events (source, kind, at_ms);
CREATE INDEX source_events_by_age ON source_events (at_ms);
CREATE TABLE account_sources (
  email  text   NOT NULL,
  source text   NOT NULL,
  at_ms  bigint NOT NULL,
  PRIMARY KEY (email, source)
);
CREATE INDEX account_sources_by_age ON account_sources (at_ms);
)sql",
    R"sql(
CREATE SEQUENCE row_versions;
ALTER TABLE accounts ADD COLUMN row_version bigint NOT NULL DEFAULT nextval('row_versions');
CREATE TABLE board_epoch (epoch text NOT NULL);
INSERT INTO board_epoch (epoch) VALUES (gen_random_uuid()::text);
)sql",
};
static_assert(std::size(MIGRATIONS) == PostgresRankingStore::SCHEMA_VERSION);

constexpr PostgresStatement FIND_HASH{"find_hash", "SELECT password_hash FROM accounts WHERE email = $1"};
constexpr PostgresStatement REPLACE_HASH{
    "replace_hash", "UPDATE accounts SET password_hash = $3 WHERE email = $1 AND password_hash = $2 RETURNING id"};

// On a conflict the row is locked and the SET and WHERE read its latest committed version, so a
// send that raced another one for the same account keeps the higher score of the two. Every SET
// expression reads the row as it was, so the CASE tests see the old score. No row changes when
// the stored hash is not the one the service checked the password against.
constexpr PostgresStatement UPSERT_SCORE{"upsert_score", R"sql(
INSERT INTO accounts AS a (email, password_hash, nick, score, hero, hero_level, pet, pet_level, platform, score_seq)
VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, nextval('score_order'))
ON CONFLICT (email) DO UPDATE SET
  nick       = excluded.nick,
  score      = GREATEST(a.score, excluded.score),
  hero       = CASE WHEN excluded.score > a.score THEN excluded.hero       ELSE a.hero END,
  hero_level = CASE WHEN excluded.score > a.score THEN excluded.hero_level ELSE a.hero_level END,
  pet        = CASE WHEN excluded.score > a.score THEN excluded.pet        ELSE a.pet END,
  pet_level  = CASE WHEN excluded.score > a.score THEN excluded.pet_level  ELSE a.pet_level END,
  platform   = CASE WHEN excluded.score > a.score THEN excluded.platform   ELSE a.platform END,
  score_seq  = CASE WHEN excluded.score > a.score THEN excluded.score_seq  ELSE a.score_seq END,
  score_at   = CASE WHEN excluded.score > a.score THEN now()               ELSE a.score_at END,
  row_version = nextval('row_versions')
WHERE a.password_hash = excluded.password_hash
RETURNING nick, score, hero, hero_level, pet, pet_level, platform, floor(extract(epoch FROM score_at))::bigint,
          score_seq, row_version
)sql"};

constexpr const char* ROW_COLUMNS = R"sql(
email, nick, score, hero, hero_level, pet, pet_level, platform, floor(extract(epoch FROM score_at))::bigint,
password_hash, score_seq, row_version
)sql";

constexpr std::size_t CURSOR_BATCH = 10000;

constexpr const char* IMPORT_TABLE = R"sql(
CREATE TEMPORARY TABLE import_rows (
  ord bigint, email text, password_hash text, nick text, score integer, hero integer, hero_level integer,
  pet integer, pet_level integer, platform text, reached bigint
) ON COMMIT DROP
)sql";

// A row replaces the account only with a higher score, whole (hash included); new sequence
// numbers in file order keep the file's order among equal scores.
constexpr const char* IMPORT_MERGE = R"sql(
INSERT INTO accounts AS a (email, password_hash, nick, score, hero, hero_level, pet, pet_level, platform,
                           score_seq, created_at, score_at)
SELECT email, password_hash, nick, score, hero, hero_level, pet, pet_level, platform, $1::bigint + ord,
       to_timestamp(reached), to_timestamp(reached)
FROM import_rows
ON CONFLICT (email) DO UPDATE SET
  password_hash = excluded.password_hash, nick = excluded.nick, score = excluded.score, hero = excluded.hero,
  hero_level = excluded.hero_level, pet = excluded.pet, pet_level = excluded.pet_level,
  platform = excluded.platform, score_seq = excluded.score_seq, score_at = excluded.score_at,
  row_version = nextval('row_versions')
WHERE excluded.score > a.score
)sql";

AccountRow accountRowAt(const PostgresResult& rows, std::size_t row) {
  return AccountRow{rows.text(row, 0),
                    rows.text(row, 1),
                    static_cast<std::uint32_t>(rows.integer(row, 2)),
                    static_cast<std::uint32_t>(rows.integer(row, 3)),
                    static_cast<std::uint32_t>(rows.integer(row, 4)),
                    static_cast<std::uint32_t>(rows.integer(row, 5)),
                    static_cast<std::uint32_t>(rows.integer(row, 6)),
                    rows.text(row, 7),
                    rows.integer(row, 8),
                    rows.text(row, 9),
                    rows.integer(row, 10),
                    rows.integer(row, 11)};
}

// The top rows (own = false) in board order, then the viewer's row when it is not among them, with
// the number of rows ahead of it. One statement, so one snapshot. Both the top rows and the
// counts are ranges of accounts_by_rank.
constexpr PostgresStatement BOARD{"board", R"sql(
WITH top AS (
  SELECT id, nick, score, hero, score_seq FROM accounts ORDER BY score DESC, score_seq ASC LIMIT $1
)
SELECT nick, score, hero, 0::bigint AS ahead, false AS own, score_seq FROM top
UNION ALL
SELECT v.nick, v.score, v.hero,
       (SELECT count(*) FROM accounts h WHERE h.score > v.score)
     + (SELECT count(*) FROM accounts e WHERE e.score = v.score AND e.score_seq < v.score_seq),
       true, v.score_seq
FROM accounts v
WHERE v.email = $2 AND v.id NOT IN (SELECT id FROM top)
ORDER BY own, score DESC, score_seq ASC
)sql"};

}  // namespace

PostgresRankingStore::PostgresRankingStore(PostgresConnectionPool& givenConnections) : connections(givenConnections) {
  migrate();
}

void PostgresRankingStore::migrate() {
  Lease lease(connections);
  PostgresConnection& connection = *lease;
  PostgresConnection::Transaction transaction(connection);
  // "already exists, skipping" notices would land on standard error at every start.
  connection.execute("SET LOCAL client_min_messages = warning");
  connection.runOnce("SELECT pg_advisory_xact_lock($1, 0)", {std::to_string(SCHEMA_LOCK_KEY)});
  connection.execute(CREATE_VERSION_TABLE);
  const auto current = connection.runOnce("SELECT COALESCE(max(version), 0) FROM schema_version");
  const std::int64_t version = current.integer(0, 0);
  if (version > SCHEMA_VERSION) {
    throw StoreError(connections.shownName() + " holds leaderboard schema " + std::to_string(version) +
                     ", newer than this server's " + std::to_string(SCHEMA_VERSION));
  }
  for (std::int64_t step = version; step < SCHEMA_VERSION; ++step) {
    connection.execute(MIGRATIONS[step]);
    connection.runOnce("INSERT INTO schema_version (version) VALUES ($1)", {std::to_string(step + 1)});
  }
  transaction.commit();
}

std::optional<std::string> PostgresRankingStore::findPasswordHash(const std::string& email) {
  Lease lease(connections);
  const auto found = (*lease).run(FIND_HASH, {email});
  if (found.rows() == 0) return std::nullopt;
  return found.text(0, 0);
}

bool PostgresRankingStore::replacePasswordHash(const std::string& email, const std::string& oldHash,
                                               const std::string& newHash) {
  Lease lease(connections);
  return (*lease).run(REPLACE_HASH, {email, oldHash, newHash}).rows() > 0;
}

RankingStore::SaveResult PostgresRankingStore::saveScore(const ScoreRecord& record, const std::string& passwordHash,
                                                         AccountRow& saved) {
  Lease lease(connections);
  const auto row = (*lease).run(
      UPSERT_SCORE, {record.email, passwordHash, record.nick, std::to_string(record.score), std::to_string(record.hero),
                     std::to_string(record.heroLevel), std::to_string(record.pet), std::to_string(record.petLevel),
                     record.platform});
  if (row.rows() == 0) return SaveResult::HASH_MISMATCH;
  saved = AccountRow{record.email,
                     row.text(0, 0),
                     static_cast<std::uint32_t>(row.integer(0, 1)),
                     static_cast<std::uint32_t>(row.integer(0, 2)),
                     static_cast<std::uint32_t>(row.integer(0, 3)),
                     static_cast<std::uint32_t>(row.integer(0, 4)),
                     static_cast<std::uint32_t>(row.integer(0, 5)),
                     row.text(0, 6),
                     row.integer(0, 7),
                     passwordHash,
                     row.integer(0, 8),
                     row.integer(0, 9)};
  return SaveResult::SAVED;
}

void PostgresRankingStore::forEachAccount(const std::function<void(const AccountRow&)>& visit) {
  Lease lease(connections);
  PostgresConnection& connection = *lease;
  PostgresConnection::Transaction snapshot(connection, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  connection.execute((std::string("DECLARE board_rows NO SCROLL CURSOR FOR SELECT ") + ROW_COLUMNS +
                      " FROM accounts ORDER BY score DESC, score_seq ASC")
                         .c_str());
  const std::string fetch = "FETCH " + std::to_string(CURSOR_BATCH) + " FROM board_rows";
  for (;;) {
    const auto rows = connection.runOnce(fetch.c_str());
    for (std::size_t row = 0; row < rows.rows(); ++row) visit(accountRowAt(rows, row));
    if (rows.rows() < CURSOR_BATCH) break;
  }
  snapshot.commit();
}

std::uint64_t PostgresRankingStore::importAccounts(const std::vector<AccountRow>& rows) {
  Lease lease(connections);
  PostgresConnection& connection = *lease;
  PostgresConnection::Transaction transaction(connection);
  connection.execute(IMPORT_TABLE);
  connection.beginCopy("COPY import_rows FROM STDIN (FORMAT csv)");
  static constexpr std::size_t COPY_PIECE = 1 << 16;
  std::string piece;
  std::int64_t order = 0;
  for (const AccountRow& row : rows) {
    piece += std::to_string(order++);
    for (const std::string* text : {&row.email, &row.passwordHash, &row.nick}) {
      piece += ',';
      appendCsvField(piece, *text);
    }
    for (const std::uint32_t number : {row.score, row.hero, row.heroLevel, row.pet, row.petLevel}) {
      piece += ',';
      piece += std::to_string(number);
    }
    piece += ',';
    appendCsvField(piece, row.platform);
    piece += ',';
    piece += std::to_string(row.reachedAt);
    piece += '\n';
    if (piece.size() >= COPY_PIECE) {
      connection.putCopyData(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) connection.putCopyData(piece);
  connection.endCopy();
  // A block of sequence numbers of its own, after every score already on the board.
  const std::int64_t first = connection.runOnce("SELECT nextval('score_order')").integer(0, 0);
  if (!rows.empty()) {
    connection.runOnce("SELECT setval('score_order', $1)",
                       {std::to_string(first + static_cast<std::int64_t>(rows.size()))});
  }
  const auto merged = connection.runOnce(IMPORT_MERGE, {std::to_string(first)});
  // Copies of the board elsewhere are out of date now.
  connection.execute("UPDATE board_epoch SET epoch = gen_random_uuid()::text");
  transaction.commit();
  return merged.affectedRows();
}

std::string PostgresRankingStore::epoch() {
  Lease lease(connections);
  return (*lease).runOnce("SELECT epoch FROM board_epoch").text(0, 0);
}

Board PostgresRankingStore::board(std::size_t topCount, const std::string& viewerEmail) {
  Lease lease(connections);
  const auto rows = (*lease).run(BOARD, {std::to_string(topCount), viewerEmail});
  Board board;
  for (std::size_t row = 0; row < rows.rows(); ++row) {
    BoardRow shown{rows.text(row, 0), 0, static_cast<std::uint32_t>(rows.integer(row, 1)),
                   static_cast<std::uint32_t>(rows.integer(row, 2))};
    if (rows.boolean(row, 4)) {
      shown.position = static_cast<std::uint64_t>(rows.integer(row, 3)) + 1;
      board.own = std::move(shown);
    } else {
      shown.position = board.top.size() + 1;
      board.top.push_back(std::move(shown));
    }
  }
  return board;
}

}  // namespace ranking
