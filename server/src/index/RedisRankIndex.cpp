#include "RedisRankIndex.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <random>
#include <string_view>

namespace ranking {

namespace {

// ARGV: groups of (address, version, member, negated score). A row older than the one held is
// left out; the same row again changes nothing.
const std::string APPLY_ROWS = R"lua(
local taken = 0
for i = 1, #ARGV, 4 do
  local held = redis.call('HGET', KEYS[2], ARGV[i])
  local fresh = true
  if held then
    local bar = string.find(held, '|', 1, true)
    if tonumber(string.sub(held, 1, bar - 1)) > tonumber(ARGV[i + 1]) then
      fresh = false
    else
      redis.call('ZREM', KEYS[1], string.sub(held, bar + 1))
    end
  end
  if fresh then
    redis.call('ZADD', KEYS[1], ARGV[i + 3], ARGV[i + 2])
    redis.call('HSET', KEYS[2], ARGV[i], ARGV[i + 1] .. '|' .. ARGV[i + 2])
    taken = taken + 1
  end
end
return taken
)lua";

// ARGV: the most top rows any of the fetches wants, the fewest, the epoch expected, then each
// fetch's viewer address (may be empty). Answers 0 when the board in Redis is not that one
// (flushed, rebuilding, foreign); else the top members, then for each viewer its rank (-1 when it
// has no row) and its member, left empty when every fetch shows that rank among the top rows
// anyway. One script, so every fetch it carries sees the same board. Members carry their score,
// so no score is asked for: Redis would format each one as a floating-point text, most of a small
// fetch's cost.
const std::string FETCH_BOARDS = R"lua(
if redis.call('GET', KEYS[3]) ~= ARGV[3] then return 0 end
local most, fewest = tonumber(ARGV[1]), tonumber(ARGV[2])
local top = {}
if most > 0 then top = redis.call('ZRANGE', KEYS[1], 0, most - 1) end
local viewers = {}
for i = 4, #ARGV do
  local rank, member = -1, ''
  if ARGV[i] ~= '' then
    local held = redis.call('HGET', KEYS[2], ARGV[i])
    if held then
      local own = string.sub(held, string.find(held, '|', 1, true) + 1)
      local at = redis.call('ZRANK', KEYS[1], own)
      if at then
        rank = at
        if at >= fewest then member = own end
      end
    end
  end
  viewers[#viewers + 1] = rank
  viewers[#viewers + 1] = member
end
return {top, viewers}
)lua";

// Ends a rebuild's claim only when it is still ours.
const std::string RELEASE_LOCK = R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end
return 0
)lua";

constexpr std::size_t SEQUENCE_DIGITS = 16;
constexpr std::size_t SCORE_DIGITS = 8;
constexpr std::size_t HERO_AT = SEQUENCE_DIGITS + SCORE_DIGITS;

// Names the layout of the members below. It is part of the epoch kept in Redis, so an index
// written in another layout counts as foreign and is rebuilt rather than misread.
constexpr std::string_view MEMBER_LAYOUT = "members-seq-score-hero-nick/";

// The sequence number as fixed-width hex (so Redis's byte order of members is the number's order
// among equal scores), the score as fixed-width hex, then the hero id, then the nick.
std::string memberOf(const AccountRow& row) {
  char fixed[HERO_AT + 1];
  std::snprintf(fixed, sizeof fixed, "%016llx%08lx", static_cast<unsigned long long>(row.sequence),
                static_cast<unsigned long>(row.score));
  return std::string(fixed, HERO_AT) + static_cast<char>('0' + row.hero) + row.nick;
}

BoardRow rowOfMember(const std::string& member, std::uint64_t position) {
  BoardRow row;
  row.position = position;
  if (member.size() > HERO_AT) {
    std::from_chars(member.data() + SEQUENCE_DIGITS, member.data() + HERO_AT, row.score, 16);
    row.hero = static_cast<std::uint32_t>(member[HERO_AT] - '0');
    row.nick = member.substr(HERO_AT + 1);
  }
  return row;
}

// Counts one fallback fetch for as long as it runs.
class FallbackSlot {
 public:
  FallbackSlot(std::atomic<unsigned>& counter, unsigned limit) : underWay(counter) {
    taken = underWay.fetch_add(1) < limit;
  }
  ~FallbackSlot() { underWay.fetch_sub(1); }
  FallbackSlot(const FallbackSlot&) = delete;
  FallbackSlot& operator=(const FallbackSlot&) = delete;
  bool granted() const { return taken; }

 private:
  std::atomic<unsigned>& underWay;
  bool taken = false;
};

}  // namespace

RedisRankIndex::RedisRankIndex(RedisAddress where, unsigned fallbacks, RankingStore& store,
                               std::function<std::string()> readEpoch, std::ostream& lines)
    : address(std::move(where)),
      boardKey("{" + this->address.prefix + "}:board"),
      accountsKey("{" + this->address.prefix + "}:accounts"),
      epochKey("{" + this->address.prefix + "}:epoch"),
      rebuildLockKey("{" + this->address.prefix + "}:rebuilding"),
      fallbackLimit(fallbacks),
      source(store),
      epochOf(std::move(readEpoch)),
      log(lines),
      batcher([this](const std::vector<FetchBatcher::Fetch*>& batch) { answerTogether(batch); }) {
  if (!catchUp(true)) {
    std::string why;
    {
      std::lock_guard lock(epochGuard);
      why = lastProblem.empty() ? "another instance is rebuilding it" : lastProblem;
    }
    say("ranking-server: the rank index at " + this->address.shown() + " is not usable yet (" + why +
        "); fetches answer from PostgreSQL, at most " + std::to_string(fallbackLimit) + " at once, until it is");
  }
  watcher = std::thread([this] { watch(); });
}

RedisRankIndex::~RedisRankIndex() {
  {
    std::lock_guard lock(wake);
    stopping = true;
    stopRequested = true;
  }
  wakeUp.notify_all();
  watcher.join();
}

std::unique_ptr<RedisConnection> RedisRankIndex::connection() {
  {
    std::lock_guard lock(idleGuard);
    if (!idle.empty()) {
      auto taken = std::move(idle.back());
      idle.pop_back();
      return taken;
    }
  }
  return std::make_unique<RedisConnection>(address);
}

void RedisRankIndex::giveBack(std::unique_ptr<RedisConnection> used) {
  if (used->broken()) return;
  std::lock_guard lock(idleGuard);
  idle.push_back(std::move(used));
}

// A connection for one call, returned afterwards unless it failed.
class RedisRankIndex::Lease {
 public:
  explicit Lease(RedisRankIndex& owner) : index(owner), held(owner.connection()) {}
  ~Lease() { index.giveBack(std::move(held)); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  RedisConnection& operator*() { return *held; }

 private:
  RedisRankIndex& index;
  std::unique_ptr<RedisConnection> held;
};

void RedisRankIndex::say(const std::string& line) {
  std::lock_guard lock(logging);
  log << line << std::endl;
}

void RedisRankIndex::lost(const std::string& why) {
  bool wasServing = false;
  {
    std::lock_guard lock(stateGuard);
    losses.fetch_add(1);
    wasServing = serving.exchange(false);
  }
  if (wasServing) {
    say("ranking-server: the rank index at " + address.shown() + " is not usable (" + why +
        "); fetches answer from PostgreSQL, at most " + std::to_string(fallbackLimit) + " at once, until it is");
  }
  wakeUp.notify_all();
}

std::string RedisRankIndex::indexEpoch() const { return std::string(MEMBER_LAYOUT) + epochOf(); }

std::string RedisRankIndex::currentEpoch() const {
  std::lock_guard lock(epochGuard);
  return epoch;
}

void RedisRankIndex::apply(const AccountRow& row) {
  // While Redis is given up and no catch-up runs, the catch-up to come copies this row anyway.
  if (!serving && !catchingUp) return;
  try {
    Lease redis(*this);
    applyBatch(*redis, {row});
  } catch (const RedisError& error) {
    lost(error.what());
  }
}

void RedisRankIndex::applyBatch(RedisConnection& redis, const std::vector<AccountRow>& rows) {
  std::vector<std::string> texts;
  texts.reserve(rows.size() * 4);
  for (const AccountRow& row : rows) {
    texts.push_back(row.email);
    texts.push_back(std::to_string(row.version));
    texts.push_back(memberOf(row));
    texts.push_back(std::to_string(-static_cast<long long>(row.score)));
  }
  const std::vector<std::string_view> arguments(texts.begin(), texts.end());
  redis.script(APPLY_ROWS, {boardKey, accountsKey}, arguments);
}

Board RedisRankIndex::board(std::size_t topCount, const std::string& viewerEmail) {
  if (serving) {
    if (std::optional<Board> answer = batcher.fetch(topCount, viewerEmail)) return std::move(*answer);
  }
  return fallbackBoard(topCount, viewerEmail);
}

void RedisRankIndex::answerTogether(const std::vector<FetchBatcher::Fetch*>& batch) {
  // Given up meanwhile: a dead Redis would hold each call for its time-out.
  if (!serving || batch.empty()) return;
  std::size_t most = 0, fewest = batch.front()->topCount;
  for (const FetchBatcher::Fetch* fetch : batch) {
    most = std::max(most, fetch->topCount);
    fewest = std::min(fewest, fetch->topCount);
  }
  try {
    const std::string expected = currentEpoch();
    const std::string mostText = std::to_string(most), fewestText = std::to_string(fewest);
    std::vector<std::string_view> arguments{mostText, fewestText, expected};
    for (const FetchBatcher::Fetch* fetch : batch) arguments.emplace_back(fetch->viewerEmail);
    RedisValue answer;
    {
      Lease redis(*this);
      answer = (*redis).script(FETCH_BOARDS, {boardKey, accountsKey, epochKey}, arguments);
    }
    if (answer.kind != RedisValue::Kind::ARRAY || answer.elements.size() != 2 ||
        answer.elements[1].elements.size() != 2 * batch.size()) {
      lost("the board in Redis is gone or not this database's");
      return;
    }
    std::vector<BoardRow> top;
    for (const RedisValue& member : answer.elements[0].elements) top.push_back(rowOfMember(member.text, top.size() + 1));
    const std::vector<RedisValue>& viewers = answer.elements[1].elements;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      FetchBatcher::Fetch& fetch = *batch[i];
      Board board;
      board.top.assign(top.begin(), top.begin() + static_cast<std::ptrdiff_t>(std::min(fetch.topCount, top.size())));
      const long long rank = viewers[2 * i].integer;
      if (rank >= 0 && static_cast<std::uint64_t>(rank) >= board.top.size()) {
        board.own = rowOfMember(viewers[2 * i + 1].text, static_cast<std::uint64_t>(rank) + 1);
      }
      fetch.answer = std::move(board);
    }
  } catch (const RedisError& error) {
    for (FetchBatcher::Fetch* fetch : batch) fetch->answer.reset();
    lost(error.what());
  }
}

Board RedisRankIndex::fallbackBoard(std::size_t topCount, const std::string& viewerEmail) {
  const FallbackSlot slot(fallbacksUnderWay, fallbackLimit);
  if (!slot.granted()) throw BusyError("rank index unusable and the fallback is full");
  return source.board(topCount, viewerEmail);
}

void RedisRankIndex::watch() {
  std::unique_lock lock(wake);
  while (!stopping) {
    wakeUp.wait_for(lock, serving ? std::chrono::milliseconds(EPOCH_CHECK_PAUSE) : RETRY_PAUSE);
    if (stopping) break;
    lock.unlock();
    if (serving && repairPending.exchange(false)) {
      // The index is this board's but may lack updates of instances that ended between their
      // save and its update: one pass over every row puts that right while fetches go on.
      try {
        Lease redis(*this);
        std::uint64_t rows = 0;
        copyAll(*redis, rows);
        say("ranking-server: repair pass over the rank index done (" + std::to_string(rows) + " accounts)");
      } catch (const std::exception& error) {
        lost(error.what());
      }
    } else if (serving) {
      // An import or a move to another database changes the source's epoch.
      try {
        if (indexEpoch() != currentEpoch()) lost("the database's board changed");
      } catch (const std::exception&) {
        // The database is the fetches' problem, not the index's.
      }
    } else if (catchUp(false)) {
      say("ranking-server: the rank index at " + address.shown() + " is up to date; fetches answer from it again");
    }
    lock.lock();
  }
}

bool RedisRankIndex::catchUp(bool repairLater) {
  const std::uint64_t lossesBefore = losses.load();
  catchingUp = true;
  bool caughtUp = false;
  try {
    Lease redis(*this);
    const std::string wanted = indexEpoch();
    const RedisValue held = (*redis).command({"GET", epochKey});
    std::uint64_t rows = 0;
    if (held.kind != RedisValue::Kind::TEXT || held.text != wanted) {
      caughtUp = rebuild(*redis, wanted);
    } else {
      // The board is this database's, but updates may have been missed while it was out of reach
      // (at start: by instances that ended between a save and its update, repaired in the background).
      if (repairLater) {
        repairPending = true;
      } else {
        copyAll(*redis, rows);
      }
      caughtUp = true;
    }
    if (caughtUp) {
      std::lock_guard lock(epochGuard);
      epoch = wanted;
    }
  } catch (const std::exception& error) {
    caughtUp = false;
    std::lock_guard lock(epochGuard);
    lastProblem = error.what();
  }
  {
    std::lock_guard lock(stateGuard);
    caughtUp = caughtUp && losses.load() == lossesBefore;
    if (caughtUp) serving = true;
  }
  catchingUp = false;
  return caughtUp;
}

bool RedisRankIndex::rebuild(RedisConnection& redis, const std::string& wanted) {
  std::random_device random;
  const std::string claim = std::to_string(random()) + "-" + std::to_string(random());
  const std::string life = std::to_string(std::chrono::milliseconds(REBUILD_LOCK_LIFE).count());
  const RedisValue taken = redis.command({"SET", rebuildLockKey, claim, "NX", "PX", life});
  if (taken.kind != RedisValue::Kind::STATUS) return false;  // another instance is at it
  say("ranking-server: rebuilding the rank index at " + address.shown() + " from the database");
  // The epoch goes first, so every instance stops reading the board while it is incomplete.
  redis.command({"DEL", epochKey});
  // UNLINK frees a large old board in the background; DEL would hold Redis (and this call, past
  // its time-out) for seconds at millions of members.
  redis.command({"UNLINK", boardKey, accountsKey});
  std::uint64_t rows = 0;
  copyAll(redis, rows);
  redis.command({"SET", epochKey, wanted});
  redis.script(RELEASE_LOCK, {rebuildLockKey}, {claim});
  say("ranking-server: the rank index holds " + std::to_string(rows) + " accounts");
  return true;
}

void RedisRankIndex::copyAll(RedisConnection& redis, std::uint64_t& rows) {
  std::vector<AccountRow> batch;
  batch.reserve(BATCH_ROWS);
  const std::string life = std::to_string(std::chrono::milliseconds(REBUILD_LOCK_LIFE).count());
  auto flush = [&] {
    if (stopRequested) throw RedisError("stopping");
    applyBatch(redis, batch);
    rows += batch.size();
    batch.clear();
    redis.command({"PEXPIRE", rebuildLockKey, life});
  };
  source.forEachAccount([&](const AccountRow& row) {
    batch.push_back(row);
    if (batch.size() == BATCH_ROWS) flush();
  });
  if (!batch.empty()) flush();
}

}  // namespace ranking
