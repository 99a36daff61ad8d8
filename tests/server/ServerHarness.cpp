/*
 * Runs a real HTTP server inside the test process and gives the tests a client for it. main
 * chooses the store kind before any test starts, and for PostgreSQL an environment object starts a
 * throw-away cluster first. Each harness then gets a new store from freshStoreUrl, migrates it and
 * serves it from a thread of its own until it is destroyed. Calls such as login, social and bind
 * build a form and end in post, which turns the HTTP answer into a Reply.
 */
#include "ServerHarness.h"

#include "PostgresDatabase.h"
#include "Schema.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/reader.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace servertest {

namespace {

std::string g_storeKind = "sqlite";
// Empty until the cluster is up; freshStoreUrl takes an empty value as "not running".
std::string g_postgresUrl;
std::filesystem::path g_tempDir;
bool g_postgresMissing = false;

// mkdtemp needs the six X characters at the end and writes the real name over them, so `pattern`
// holds the path afterwards.
std::filesystem::path makeTempDir(const char* stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / stem).string() + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    return pattern;
}

std::filesystem::path tempDir() {
    // Made on first use and then shared by all SQLite stores of the run; main removes it at the
    // end.
    if (g_tempDir.empty()) {
        g_tempDir = makeTempDir("velorak-server");
    }
    return g_tempDir;
}

// Returns what the script prints and sets `status` to the raw wait status, so callers need
// WEXITSTATUS for the exit code. It is -1 when the shell could not be started.
std::string runScript(const std::string& arguments, int& status) {
    // Leading NAME=value words are the script's environment.
    std::string environment;
    std::string rest = arguments;
    // An equals sign before the first space marks an environment word. "VELORAK_PG_FAST=1 start
    // /tmp/x" has them at 15 and 17, so the first word moves over and "start /tmp/x" remains,
    // which has none and ends the loop.
    while (rest.find('=') != std::string::npos && rest.find('=') < rest.find(' ')) {
        environment += rest.substr(0, rest.find(' ') + 1);
        rest = rest.substr(rest.find(' ') + 1);
    }
    // Assignments in front of `bash` hold for this one command and leave the test process's own
    // environment unchanged.
    std::string command =
        environment + "bash " + std::string(VELORAK_PG_CLUSTER_SCRIPT) + " " + rest;
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof(buffer), pipe)) {
        output += buffer;
    }
    status = pipe ? pclose(pipe) : -1;
    // The output is used directly as the database address, and more is appended to it, so a
    // newline at its end would break it.
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) {
        output.pop_back();
    }
    return output;
}

// Starts the cluster once for the whole run and stops it at the end.
class PostgresEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // A directory of its own: the cluster's user (postgres, when we are root) must reach it.
        m_dir = makeTempDir("velorak-pg");
        int status = 0;
        std::string found = runScript("VELORAK_PG_FAST=1 start " + m_dir.string(), status);
        // Exit status 3 is the one failure that may lead to a skip; any other non-zero status
        // fails the assertion below.
        if (WEXITSTATUS(status) == 3) {
            // The server binaries are not installed.
            const char* ci = std::getenv("CI");
            if (ci && std::string(ci) == "true") {
                FAIL() << "PostgreSQL server binaries are missing: scripts/setup.sh installs the "
                          "Debian package postgresql; CI must run the PostgreSQL half";
            }
            g_postgresMissing = true;
            std::fprintf(stderr, "server_postgres: PostgreSQL server binaries not found; the "
                                 "PostgreSQL run is SKIPPED (install the Debian package "
                                 "postgresql)\n");
            // m_started is still false here, so TearDown just removes the directory.
            return;
        }
        ASSERT_EQ(status, 0) << "cannot start a throw-away PostgreSQL cluster";
        g_postgresUrl = found;
        m_started = true;
    }
    void TearDown() override {
        // The cluster has to stop before its directory is deleted.
        if (m_started) {
            int status = 0;
            runScript("stop " + m_dir.string(), status);
        }
        // With an error code, remove_all does not throw, so files left behind do not fail the run.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

private:
    std::filesystem::path m_dir;
    bool m_started = false;
};

} // namespace

const std::string& storeKind() {
    return g_storeKind;
}

bool storeMissing() {
    return g_storeKind == "postgres" && g_postgresMissing;
}

std::string freshStoreUrl() {
    // Each call gets its own number, even from several threads, so no two stores of a process
    // share a name.
    static std::atomic<int> counter{0};
    int number = ++counter;
    if (g_storeKind == "sqlite") {
        return "sqlite:" + (tempDir() / ("store" + std::to_string(number) + ".db")).string();
    }
    if (g_postgresUrl.empty()) {
        throw std::runtime_error("the PostgreSQL cluster is not running");
    }
    // The process id keeps runs on one cluster apart: the third store of process 4711 is t4711_3.
    std::string schema = "t" + std::to_string(getpid()) + "_" + std::to_string(number);
    server::PostgresDatabase admin(g_postgresUrl);
    admin.run("CREATE SCHEMA " + schema);
    // The schema travels in the address, so each connection opened with it finds the unqualified
    // table names there. %3D is the equals sign, escaped because it stands inside a query value.
    return g_postgresUrl + "?options=-csearch_path%3D" + schema;
}

std::string encode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: a negative char is not allowed for isalnum and would give a
    // wrong index into kHex. Text beyond ASCII is escaped byte by byte, so the two bytes of "ü"
    // become %C3%BC.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string formBody(const Form& form) {
    std::string body;
    for (const auto& [name, value] : form) {
        if (!body.empty()) {
            body += "&";
        }
        // Only the value is escaped, so field names must consist of characters that need no
        // escaping.
        body += name + "=" + encode(value);
    }
    return body;
}

int Reply::status() const {
    // -1 means there was no usable answer, which keeps it apart from the server's own 0 for
    // refused and 1 for success. The types are checked from the outside in, because JsonCpp does
    // not allow member access on a value such as a string or number.
    if (!json.isObject() || !json["RESULT"].isObject() || !json["RESULT"]["STATUS"].isInt()) {
        return -1;
    }
    return json["RESULT"]["STATUS"].asInt();
}

ServerHarness::ServerHarness(server::ServerConfig config) : m_config(std::move(config)) {
    // These settings replace whatever the caller passed; the rest of the config, such as floors or
    // page size, is kept. Port 0 lets harnesses run side by side without clashing.
    m_config.db = freshStoreUrl();
    m_config.host = "127.0.0.1";
    m_config.port = 0;
    m_config.threads = 4;
    m_config.accessLog = "off";
    std::string error;
    m_pool = server::DatabasePool::forUrl(m_config.db, 4, error);
    if (!m_pool) {
        throw std::runtime_error(error);
    }
    {
        server::DatabasePool::Lease lease = m_pool->acquire();
        // The tables must exist before the server is built on this pool. The block ends the lease
        // before the first request can need a connection.
        server::Schema::migrate(lease.db());
    }
    // The server asks this function for the time, so its clock is m_now and not the system's.
    m_http =
        std::make_unique<server::HttpServer>(m_config, *m_pool, [this] { return m_now.load(); });
    // Binding happens on this thread, so a failure can throw from the constructor before there is
    // a thread to join.
    if (!m_http->bind(error)) {
        throw std::runtime_error(error);
    }
    m_thread = std::thread([this] { m_http->run(); });
}

ServerHarness::~ServerHarness() {
    // run() must be told to return first, or join would wait forever. The members go after this
    // body, so the thread has ended before the pool it uses is destroyed.
    m_http->stop();
    m_thread.join();
}

Reply ServerHarness::post(const std::string& path, const std::string& body,
                          const std::string& contentType) {
    httplib::Client client("127.0.0.1", port());
    client.set_read_timeout(30, 0);
    Reply reply;
    httplib::Result result = client.Post(path.c_str(), body, contentType.c_str());
    // Without an answer the test is marked as failed but goes on, with a Reply whose status() is
    // -1.
    if (!result) {
        ADD_FAILURE() << "no answer from the server for " << path;
        return reply;
    }
    reply.http = result->status;
    reply.text = result->body;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // Text that is not JSON leaves `json` null, which also makes status() -1; the raw text stays
    // available for messages.
    if (!reader->parse(reply.text.data(), reply.text.data() + reply.text.size(), &reply.json,
                       &errors)) {
        reply.json = Json::Value();
    }
    return reply;
}

Reply ServerHarness::call(const std::string& path, const Session& session, const Form& form) {
    std::string body = formBody(form);
    std::string common = "lang=en&devicetype=2&userid=" + std::to_string(session.userId) +
                         "&sessionid=" + session.sessionId + "&version=1.0";
    // With an empty form the common fields stand alone, so the body does not start with a stray &.
    return post(path, body.empty() ? common : body + "&" + common);
}

Session ServerHarness::login(const std::string& deviceId, const std::string& nick) {
    // There is no session yet, so a default one fills the common fields. The nick is taken from
    // the answer, since the server's version of it is what later answers show.
    Reply reply =
        call("/user/login/v1.0", Session{},
             {{"country", "US"}, {"deviceid", deviceId}, {"mac", deviceId}, {"nickname", nick}});
    EXPECT_EQ(reply.status(), 1) << reply.text;
    Session session;
    session.userId = reply.json["USER_GAMEINFO"]["UID"].asInt64();
    session.sessionId = reply.json["SESSION_ID"].asString();
    session.nick = reply.json["USER_GAMEINFO"]["NICKNAME"].asString();
    return session;
}

SocialLogin ServerHarness::socialLogin(const std::string& deviceId, const std::string& name) {
    // Goes through post rather than call, because this API gets none of the game's common fields.
    // The returned values have to follow the field order of SocialLogin.
    Reply reply =
        post("/desktop-social/v1.0/login", formBody({{"deviceid", deviceId}, {"name", name}}));
    EXPECT_EQ(reply.status(), 1) << reply.text;
    return {reply.json["SOCIAL_ID"].asString(), reply.json["ACCESS_TOKEN"].asString(),
            reply.json["FRIEND_CODE"].asString()};
}

Reply ServerHarness::social(const std::string& call, const SocialLogin& member, const Form& form) {
    Form full = form;
    full.emplace_back("socialid", member.socialId);
    full.emplace_back("accesstoken", member.token);
    return post("/desktop-social/v1.0/" + call, formBody(full));
}

Reply ServerHarness::bind(const Session& player, const SocialLogin& member,
                          const std::vector<std::string>& friendIds, const std::string& nick) {
    std::string list = "[";
    // Builds a JSON array of the ids without quotes: 12 and 15 give [12,15], and no ids give [].
    for (std::size_t i = 0; i < friendIds.size(); ++i) {
        list += (i ? "," : "") + friendIds[i];
    }
    list += "]";
    return call("/friend/bind/facebook/v1.0", player,
                {{"facebookuid", member.socialId},
                 {"accesstoken", member.token},
                 {"expirationdate", "1900000000.000000"},
                 {"fbuids", list},
                 {"nickname", nick}});
}

std::pair<Session, Session> ServerHarness::friends(const std::string& first,
                                                   const std::string& second) {
    // The device ids come from the names, so the two names must differ. Each person uses one
    // device id for both the game and the desktop network.
    Session a = login("device-" + first, first);
    Session b = login("device-" + second, second);
    SocialLogin sa = socialLogin("device-" + first, first);
    SocialLogin sb = socialLogin("device-" + second, second);
    EXPECT_EQ(social("friends/add", sa, {{"code", sb.friendCode}}).status(), 1);
    EXPECT_EQ(social("friends/add", sb, {{"code", sa.friendCode}}).status(), 1);
    // Each binding lists the other's social id, so both social logins have to come first.
    EXPECT_EQ(bind(a, sa, {sb.socialId}).status(), 1);
    EXPECT_EQ(bind(b, sb, {sa.socialId}).status(), 1);
    return {a, b};
}

std::int64_t ServerHarness::rows(const std::string& table) {
    server::DatabasePool::Lease lease = m_pool->acquire();
    // The table name becomes part of the SQL text, so it must be a plain identifier chosen by the
    // test.
    server::SqlResult result = lease.db().run("SELECT COUNT(*) FROM " + table);
    return std::stoll(result.rows.at(0).at(0).value_or("0"));
}

} // namespace servertest

// The suite's own main: --store=sqlite runs the store tests on SQLite plus the tests that need
// no store; --store=postgres runs the store tests on a throw-away PostgreSQL cluster.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already taken its own flags out of argv. If --store= is given more than
    // once, the last one wins, and other arguments are ignored.
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument.rfind("--store=", 0) == 0) {
            servertest::g_storeKind = argument.substr(8);
        }
    }
    std::string filter = ::testing::GTEST_FLAG(filter);
    // googletest takes ownership of the environment object and deletes it. A filter given by the
    // caller is kept; just the default "*" is narrowed to the store tests.
    if (servertest::g_storeKind == "postgres") {
        ::testing::AddGlobalTestEnvironment(new servertest::PostgresEnvironment);
        if (filter == "*") {
            ::testing::GTEST_FLAG(filter) = "Store*";
        }
    } else if (servertest::g_storeKind != "sqlite") {
        std::fprintf(stderr, "server_tests: --store=sqlite or --store=postgres\n");
        return 2;
    }
    int result = RUN_ALL_TESTS();
    // The SQLite files go after the last test; for PostgreSQL the environment's TearDown has
    // already cleaned up.
    if (servertest::g_storeKind == "sqlite") {
        std::error_code ignored;
        std::filesystem::remove_all(servertest::tempDir(), ignored);
    }
    return result;
}
