// Fuzzes whole requests: the first byte picks an endpoint, the rest is its form body, answered
// by the real endpoints over an SQLite store that holds two logged-in friends. "@S0"/"@S1" in
// the body become their session ids and "@U0"/"@U1" their user ids, so the fuzzer gets past the
// session check.
#include "DatabasePool.h"
#include "GameService.h"
#include "Schema.h"
#include "SocialService.h"

#include <json/reader.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const char* const kPaths[] = {
    "/user/login/v1.0",
    "/user/iospush/create/v1.0",
    "/friend/bind/facebook/v1.0",
    "/friend/asklife/v1.0",
    "/friend/givelife/v1.0",
    "/friend/givelife/accept/v1.0",
    "/friend/asklife/received/v1.0",
    "/friend/givelife/list/v1.0",
    "/ranking/level/friend/v1.0",
    "/ranking/upload/levelscore/v1.0",
    "/desktop-social/v1.0/login",
    "/desktop-social/v1.0/friends",
    "/desktop-social/v1.0/friends/add",
    "/desktop-social/v1.0/requests",
    "/desktop-social/v1.0/requests/send",
    "/desktop-social/v1.0/requests/delete",
};

struct World {
    server::ServerConfig config;
    std::unique_ptr<server::DatabasePool> pool;
    std::unique_ptr<server::GameService> game;
    std::unique_ptr<server::SocialService> social;
    std::string sessions[2];
    std::string users[2];

    World() {
        std::string dir = (std::filesystem::temp_directory_path() / "velorak-fuzz-XXXXXX");
        if (!mkdtemp(dir.data())) {
            std::abort();
        }
        std::string error;
        pool = server::DatabasePool::forUrl("sqlite:" + dir + "/fuzz.db", 1, error);
        {
            server::DatabasePool::Lease lease = pool->acquire();
            server::Schema::migrate(lease.db());
        }
        auto clock = [] { return std::int64_t{1'800'000'000}; };
        game = std::make_unique<server::GameService>(config, *pool, clock);
        social = std::make_unique<server::SocialService>(config, *pool, clock);
        for (int i = 0; i < 2; ++i) {
            std::string body = "deviceid=fuzz" + std::to_string(i) + "&nickname=F";
            server::Answer login = game->handle(kPaths[0], *server::FormData::parse(body, error));
            sessions[i] = login.body["SESSION_ID"].asString();
            users[i] = login.body["USER_GAMEINFO"]["UID"].asString();
        }
    }
};

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    if (size == 0) {
        return 0;
    }
    const std::string path = kPaths[data[0] % (sizeof(kPaths) / sizeof(kPaths[0]))];
    std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    for (int i = 0; i < 2; ++i) {
        replaceAll(body, "@S" + std::to_string(i), world.sessions[i]);
        replaceAll(body, "@U" + std::to_string(i), world.users[i]);
    }
    std::string error;
    std::optional<server::FormData> form = server::FormData::parse(body, error);
    if (!form) {
        return 0;
    }
    server::Answer answer = server::GameService::handles(path) ? world.game->handle(path, *form)
                                                               : world.social->handle(path, *form);
    // Every answer is a JSON document with a status, whatever came in (its text is what goes
    // out, whether it was written from a document or straight as text).
    const std::string text = answer.text();
    Json::Value document;
    std::string parseError;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &document, &parseError) ||
        !document["RESULT"].isObject() || !document["RESULT"]["STATUS"].isInt() ||
        document["RESULT"]["STATUS"].asInt() != answer.status) {
        std::abort();
    }
    return 0;
}
