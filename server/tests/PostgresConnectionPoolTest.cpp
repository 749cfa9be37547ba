#include <gtest/gtest.h>

#include "PostgresConnectionPool.h"
#include "RankingBackend.h"
#include "RankingStore.h"

namespace ranking {
namespace {

TEST(PostgresConnectionPoolTest, ShownFormNamesTheDatabaseButNeverThePassword) {
  struct Case {
    const char* uri;
    const char* shown;
  };
  const Case cases[] = {
      {"postgresql://ranking:Hidden-Word-1@db.internal:5433/board", "postgresql://ranking@db.internal:5433/board"},
      {"postgres://ranking:Hidden-Word-1@db.internal/board?sslmode=verify-full", "postgresql://ranking@db.internal/board"},
      {"postgresql://ranking@db.internal/board?password=Hidden-Word-1", "postgresql://ranking@db.internal/board"},
      {"postgresql://r%40nking:Hidden%2DWord@[::1]:5432/b%20oard", "postgresql://r%40nking@%3A%3A1:5432/b%20oard"},
      {"postgresql:///board?host=/run/postgresql&sslpassword=Hidden-Word-1", "postgresql://%2Frun%2Fpostgresql/board"},
      {"postgresql://db1,db2/board?target_session_attrs=read-write", "postgresql://db1,db2/board"},
  };
  for (const auto& testCase : cases) {
    const std::string shown = PostgresConnectionPool::shownFormOf(testCase.uri);
    EXPECT_EQ(shown, testCase.shown) << testCase.uri;
    EXPECT_EQ(shown.find("Hidden"), std::string::npos) << testCase.uri;
  }
}

TEST(PostgresConnectionPoolTest, AnotherDatabaseOnTheSameServerKeepsTheSettings) {
  struct Case {
    const char* uri;
    const char* moved;
  };
  const Case cases[] = {
      {"postgresql://u:p@127.0.0.1:5432/postgres", "postgresql://u:p@127.0.0.1:5432/other_db"},
      {"postgresql://u:p@127.0.0.1:5432", "postgresql://u:p@127.0.0.1:5432/other_db"},
      {"postgresql://u@h/postgres?sslmode=require", "postgresql://u@h/other_db?sslmode=require"},
      {"postgresql://u@h?sslmode=require", "postgresql://u@h/other_db?sslmode=require"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(PostgresConnectionPool::withDatabase(testCase.uri, "other_db"), testCase.moved) << testCase.uri;
  }
}

TEST(PostgresConnectionPoolTest, OnlyPostgresUrisChooseTheBackend) {
  for (const char* location : {"postgresql://db/board", "postgres://db/board", "postgresql:///board"}) {
    EXPECT_TRUE(RankingBackend::isPostgres(location)) << location;
  }
  for (const char* location : {"ranking.sqlite3", "/var/lib/postgresql://x", "./postgres://x", "host=db dbname=board",
                               "POSTGRESQL://db/board", ""}) {
    EXPECT_FALSE(RankingBackend::isPostgres(location)) << location;
  }
}

TEST(PostgresConnectionPoolTest, AMalformedUriIsRefusedWithoutQuotingIt) {
  for (const char* uri : {"postgresql://ranking:Hidden%zz@db/board", "postgresql://db/board?no_such_setting=1"}) {
    try {
      PostgresConnectionPool pool(uri);
      ADD_FAILURE() << "taken: " << uri;
    } catch (const StoreError& error) {
      EXPECT_EQ(std::string(error.what()).find("Hidden"), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace ranking
