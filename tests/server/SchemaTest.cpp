#include "ServerHarness.h"

#include "Schema.h"

namespace servertest {
namespace {

using StoreSchema = StoreTest;

TEST_F(StoreSchema, MigratesOnceAndRefusesANewerStore) {
    // The harness migrated the fresh store already.
    server::DatabasePool::Lease lease = server->pool().acquire();
    EXPECT_EQ(server::Schema::migrate(lease.db()), server::Schema::latestVersion());
    EXPECT_EQ(server->rows("schema_migrations"), server::Schema::latestVersion());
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
            lease.db().run(std::string("DROP TABLE ") + table);
        }
        lease.db().run("DELETE FROM schema_migrations WHERE version > 2");
        EXPECT_EQ(server::Schema::migrate(lease.db()), 2);
    }
    EXPECT_EQ(server->call("/friend/givelife/list/v1.0", anna).status(), 1);
    Reply ranking =
        server->call("/ranking/level/friend/v1.0", anna, {{"lv", "1001"}, {"page", "0"}});
    EXPECT_EQ(ranking.json["ME"]["COINSGEMS"].asDouble(), 40.25) << ranking.text;
    EXPECT_EQ(server->socialLogin("desk", "Desk").friendCode.size(), 8u);
}

} // namespace
} // namespace servertest
