#include "PostgresRankingStore.h"

#include <iterator>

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
  score_at   = CASE WHEN excluded.score > a.score THEN now()               ELSE a.score_at END
WHERE a.password_hash = excluded.password_hash
)sql"};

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

RankingStore::SaveResult PostgresRankingStore::saveScore(const ScoreRecord& record, const std::string& passwordHash) {
  Lease lease(connections);
  const auto saved = (*lease).run(
      UPSERT_SCORE, {record.email, passwordHash, record.nick, std::to_string(record.score), std::to_string(record.hero),
                     std::to_string(record.heroLevel), std::to_string(record.pet), std::to_string(record.petLevel),
                     record.platform});
  return saved.affectedRows() == 0 ? SaveResult::HASH_MISMATCH : SaveResult::SAVED;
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
