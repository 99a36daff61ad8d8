/*
 * Checks Schema::migrate on stores of different versions: up to date, newer than the program, and
 * set back to an earlier version. A store is set back by dropping what later versions added and
 * deleting their rows from schema_migrations, so both must match. The tests use the running
 * server's own pool, and its HTTP answers then show whether data survived and the rebuilt parts
 * work.
 */
#include "ServerHarness.h"

#include "Schema.h"

namespace servertest {
namespace {

using StoreSchema = StoreTest;

TEST_F(StoreSchema, MigratesOnceAndRefusesANewerStore) {
    // The harness migrated the fresh store already.
    server::DatabasePool::Lease lease = server->pool().acquire();
    // migrate returns the version it found, not the one it leaves behind. Here the two are equal,
    // and the row count shows that nothing was recorded twice.
    EXPECT_EQ(server::Schema::migrate(lease.db()), server::Schema::latestVersion());
    EXPECT_EQ(server->rows("schema_migrations"), server::Schema::latestVersion());
    // One version above the latest stands for a store that a newer program has migrated; migrate
    // must throw rather than work on it.
    lease.db().run("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, 0)",
                   {static_cast<std::int64_t>(server::Schema::latestVersion() + 1)});
    EXPECT_THROW(server::Schema::migrate(lease.db()), server::DatabaseError);
}

TEST_F(StoreSchema, AnOlderStoreIsBroughtUpToDateKeepingItsData) {
    Session anna = server->login("phone-1", "Anna");
    ASSERT_EQ(server
                  ->call("/ranking/upload/levelscore/v1.0", anna,
                         {{"lv", "1001"}, {"score", "40.250000"}})
                  .status(),
              1);
    {
        // Back to version 2: the desktop social network's tables did not exist yet.
        server::DatabasePool::Lease lease = server->pool().acquire();
        for (const char* table :
             {"social_requests", "social_friends", "social_invites", "social_accounts"}) {
            // A table name cannot be a bound parameter in SQL, so it is joined into the statement.
            lease.db().run(std::string("DROP TABLE ") + table);
        }
        // Without this, migrate would take the store for current and not create the dropped tables
        // again.
        lease.db().run("DELETE FROM schema_migrations WHERE version > 2");
        EXPECT_EQ(server::Schema::migrate(lease.db()), 2);
    }
    // Anna's session was made before the store was set back; that it still works shows her login
    // was kept, as the time below shows for her score.
    EXPECT_EQ(server->call("/friend/givelife/list/v1.0", anna).status(), 1);
    Reply ranking =
        server->call("/ranking/level/friend/v1.0", anna, {{"lv", "1001"}, {"page", "0"}});
    EXPECT_EQ(ranking.json["ME"]["COINSGEMS"].asDouble(), 40.25) << ranking.text;
    EXPECT_EQ(server->socialLogin("desk", "Desk").friendCode.size(), 8u);
}

// The circles' times of a PostgreSQL store are built from its friends and times when it comes
// from a server that did not keep them, and kept up from then on (SQLite has none to build).
TEST_F(StoreSchema, AStoreWithoutCirclesGetsThemFromItsFriendsAndTimes) {
    auto [anna, ben] = server->friends("Anna", "Ben");
    // Pointers keep the sessions from being copied into the list.
    for (const auto& [who, score] : {std::pair{&anna, "50.000000"}, std::pair{&ben, "45.000000"}}) {
        ASSERT_EQ(
            server
                ->call("/ranking/upload/levelscore/v1.0", *who, {{"lv", "1001"}, {"score", score}})
                .status(),
            1);
    }
    {
        server::DatabasePool::Lease lease = server->pool().acquire();
        // These triggers and the table exist on PostgreSQL alone; on SQLite the statements would
        // fail, so there just the version rows are taken back.
        if (storeKind() == "postgres") {
            for (const char* statement :
                 {"DROP TRIGGER scores_circle_times ON scores",
                  "DROP TRIGGER friends_circle_times ON friends",
                  "DROP TRIGGER users_circle_times ON users", "DROP TABLE circle_times"}) {
                lease.db().run(statement);
            }
        }
        lease.db().run("DELETE FROM schema_migrations WHERE version > 7");
        EXPECT_EQ(server::Schema::migrate(lease.db()), 7);
    }
    // Reads the board over HTTP, so the check covers what players get and not the tables behind
    // it.
    auto places = [&](const Session& who) {
        Reply ranking =
            server->call("/ranking/level/friend/v1.0", who, {{"lv", "1001"}, {"page", "0"}});
        std::vector<std::pair<std::string, double>> entries;
        for (const Json::Value& entry : ranking.json["RANK100"]) {
            entries.emplace_back(entry["USER_GAMEINFO"]["NICKNAME"].asString(),
                                 entry["COINSGEMS"].asDouble());
        }
        return entries;
    };
    using Places = std::vector<std::pair<std::string, double>>;
    // Both times were uploaded before the table was dropped, so on PostgreSQL they can only come
    // from the rebuild.
    EXPECT_EQ(places(anna), (Places{{"Ben", 45.0}, {"Anna", 50.0}}));
    ASSERT_EQ(
        server
            ->call("/ranking/upload/levelscore/v1.0", ben, {{"lv", "1001"}, {"score", "40.000000"}})
            .status(),
        1);
    // This upload came after the migration, so it checks that new times are followed too, not just
    // the old ones copied.
    EXPECT_EQ(places(anna), (Places{{"Ben", 40.0}, {"Anna", 50.0}}));
}

} // namespace
} // namespace servertest
