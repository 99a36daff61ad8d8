/*
 * Sends malformed, forged and oversized requests to a running server and checks the HTTP status,
 * the JSON answer and the row counts of the store. Refusals by the request handlers come back as
 * HTTP 200 with status 0, while a wrong content type, path or size gets a 4xx code with the same
 * JSON shape. Further tests check that a refused body does not upset the next request on its
 * connection, and that SQL inside accepted text is stored as plain text.
 */
#include "ServerHarness.h"

#include <httplib.h>

namespace servertest {
namespace {

using StoreHostile = StoreTest;

// A POST of the tables below and the HTTP status it must get.
struct PostCase {
    const char* what;
    // Owned strings, because many paths and bodies are joined at run time from ids and session ids
    // that exist only after the logins.
    std::string path;
    std::string body;
    std::string type;
    int http;
};

// A table left out of this list is not watched by the check that nothing was stored.
const char* const kTables[] = {"users",           "sessions",       "push_tokens",
                               "social_bindings", "friends",        "scores",
                               "life_asks",       "life_gifts",     "social_accounts",
                               "social_invites",  "social_friends", "social_requests"};

// The counts follow the order of kTables, so two results compare entry by entry.
std::vector<std::int64_t> counts(ServerHarness& server) {
    std::vector<std::int64_t> list;
    for (const char* table : kTables) {
        list.push_back(server.rows(table));
    }
    return list;
}

// Every hostile request gets a status-0 answer, nothing crashes and nothing is stored.
TEST_F(StoreHostile, RequestsAreRefusedAndStoreNothing) {
    Session anna = server->login("phone-anna", "Anna");
    Session ben = server->login("phone-ben", "Ben");
    Session carl = server->login("phone-carl", "Carl");
    {
        // Carl's session went idle long ago.
        server::DatabasePool::Lease lease = server->pool().acquire();
        // The update has a scope of its own so that the lease ends before the first request is
        // sent. Setting last_seen to 0 leaves the session row in place, so Carl's request must
        // fail on idle time and not on an unknown session.
        lease.db().run("UPDATE sessions SET last_seen = 0 WHERE user_id = $1", {carl.userId});
    }
    // Starts with & so that it can be appended to the fields of a case. It already names userid
    // and sessionid, and a repeated name refuses the whole body: the cases that attack one of
    // these two write their own fields instead, or they would be refused for the repetition and
    // prove nothing about the value.
    const std::string who = "&lang=en&devicetype=2&userid=" + std::to_string(anna.userId) +
                            "&sessionid=" + anna.sessionId + "&version=1.0";
    // Anna's user id with Ben's session id: both are live, but they do not belong together.
    const std::string asBen = "&lang=en&devicetype=2&userid=" + std::to_string(anna.userId) +
                              "&sessionid=" + ben.sessionId + "&version=1.0";
    // Carl's own id with his own session id, a matching pair that has only gone idle.
    const std::string asCarl = "&lang=en&devicetype=2&userid=" + std::to_string(carl.userId) +
                               "&sessionid=" + carl.sessionId + "&version=1.0";
    const std::string score = "/ranking/upload/levelscore/v1.0";
    const std::string rank = "/ranking/level/friend/v1.0";
    const std::string give = "/friend/givelife/v1.0";
    const std::string login = "/user/login/v1.0";
    const std::string bind = "/friend/bind/facebook/v1.0";
    const std::string form = "application/x-www-form-urlencoded";
    // Apart from the field it attacks, a case tries to be a request that would pass, so that the
    // refusal can be put down to that field. The two smuggling cases repeat a name on purpose:
    // userid=5 stands before the real one in who, and lv is given as 1001 and again as 1002. For
    // the missing id list, substr(1) drops the leading & of who.
    const std::vector<PostCase> cases = {
        {"SQL in a number", score, "lv=1001%3BDROP%20TABLE%20scores&score=30.0" + who, form, 200},
        {"SQL in the score", score, "lv=1001&score=30.0%20OR%201%3D1" + who, form, 200},
        {"SQL in the page", rank, "lv=1001&page=0%20UNION%20SELECT%201" + who, form, 200},
        {"SQL in the user id", score,
         "lv=1001&score=30.0&lang=en&userid=1%20OR%201%3D1&sessionid=x", form, 200},
        {"quote in the session id", score,
         "lv=1001&score=30.0&userid=" + std::to_string(anna.userId) +
             "&sessionid=%27%20OR%20%271%27%3D%271",
         form, 200},
        {"SQL in an id list", give, "fuids=%5B1)%20OR%20(1%3D1%5D" + who, form, 200},
        {"quotes in an id list", give, "fuids=%5B%22%27%3B--%22%5D" + who, form, 200},
        {"smuggled user id", score, "lv=1001&score=30.0&userid=5" + who, form, 200},
        {"smuggled level", score, "lv=1001&score=30.0&lv=1002" + who, form, 200},
        {"NUL in the nick", login, "deviceid=new-1&nickname=a%00b", form, 200},
        {"NUL in the device id", login, "deviceid=new%002&nickname=x", form, 200},
        {"NUL in the session id", score,
         "lv=1001&score=30.0&userid=" + std::to_string(anna.userId) +
             "&sessionid=" + anna.sessionId + "%00",
         form, 200},
        {"invalid UTF-8 nick", login, "deviceid=new-3&nickname=%C0%AF", form, 200},
        {"invalid UTF-8 device id", login, "deviceid=%FF%FE&nickname=x", form, 200},
        {"huge user id", score, "lv=1001&score=30.0&userid=99999999999999999999&sessionid=x", form,
         200},
        {"huge level", score, "lv=18446744073709551616&score=30.0" + who, form, 200},
        {"huge score", score, "lv=1001&score=1e309" + who, form, 200},
        {"huge page", rank, "lv=1001&page=99999999999" + who, form, 200},
        {"huge id in a list", give, "fuids=%5B99999999999999999999%5D" + who, form, 200},
        {"negative user id", score, "lv=1001&score=30.0&userid=-1&sessionid=x", form, 200},
        {"negative level", score, "lv=-1001&score=30.0" + who, form, 200},
        {"negative score", score, "lv=1001&score=-30.0" + who, form, 200},
        {"negative page", rank, "lv=1001&page=-1" + who, form, 200},
        {"missing score", score, "lv=1001" + who, form, 200},
        {"missing level", rank, "page=0" + who, form, 200},
        {"missing session", score, "lv=1001&score=30.0&userid=1", form, 200},
        {"missing device", login, "nickname=x&country=US", form, 200},
        {"missing id list", give, who.substr(1), form, 200},
        {"missing social id", bind, "accesstoken=x&expirationdate=1.0&fbuids=%5B%5D" + who, form,
         200},
        {"broken escape", score, "lv=1001&score=30.0%" + who, form, 200},
        {"someone else's session", score, "lv=1001&score=30.0" + asBen, form, 200},
        {"expired session", score, "lv=1001&score=30.0" + asCarl, form, 200},
        {"10 MB body", score, "lv=1001&score=30.0" + who + "&pad=" + std::string(10 << 20, 'x'),
         form, 413},
        {"plain text", score, "lv=1001&score=30.0" + who, "text/plain", 415},
        {"JSON", score, "{\"lv\":1001,\"score\":30.0}", "application/json", 415},
        // The HTTP layer reads multipart bodies itself and refuses this broken one first.
        {"multipart", score, "lv=1001&score=30.0" + who, "multipart/form-data; boundary=x", 400},
        {"unknown path", "/user/login/v2.0", "deviceid=new-4", form, 404},
        {"path with SQL", "/ranking/level/friend/v1.0';--", "lv=1001" + who, form, 404},
    };
    // Taken after the three logins, which add users and sessions of their own; taken earlier, the
    // comparison at the end would fail on those rows.
    const std::vector<std::int64_t> before = counts(*server);
    for (const PostCase& c : cases) {
        Reply reply = server->post(c.path, c.body, c.type);
        EXPECT_EQ(reply.http, c.http) << c.what << ": " << reply.text;
        // Holds for the 4xx answers too: even a 404 or 413 must carry the JSON result with a
        // message.
        EXPECT_EQ(reply.status(), 0) << c.what << ": " << reply.text;
        EXPECT_FALSE(reply.json["RESULT"]["MSG"].asString().empty()) << c.what;
    }
    EXPECT_EQ(counts(*server), before);
    // A plain client is used because this request is a GET: the path exists for POST, and any
    // other method gets the same 404 as an unknown path.
    httplib::Client client("127.0.0.1", server->port());
    httplib::Result got = client.Get("/ranking/level/friend/v1.0");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 404);
    // The same session data in a well-formed request still succeeds. This shows that the server
    // survived the table and that who itself was not the reason for the refusals.
    EXPECT_EQ(server->post("/ranking/level/friend/v1.0", "lv=1001&page=0" + who).status(), 1);
}

// A refused body that was read is read to its end: the next request on the same keep-alive
// connection is answered as it should be. (A body over the configured limit is not read: its
// refusal may close the connection.)
TEST_F(StoreHostile, RefusedBodiesLeaveTheConnectionInStep) {
    Session anna = server->login("phone-anna", "Anna");
    const std::string rank = "/ranking/level/friend/v1.0";
    const std::string form = "application/x-www-form-urlencoded";
    // A complete, valid ranking request. It serves twice: as the body that is refused for its type
    // or path, and as the follow-up that must succeed.
    const std::string read =
        "lv=1001&page=0&userid=" + std::to_string(anna.userId) + "&sessionid=" + anna.sessionId;
    const std::vector<PostCase> cases = {
        {"plain text", rank, read, "text/plain", 415},
        {"multipart", rank,
         "--x\r\nContent-Disposition: form-data; name=\"lv\"\r\n\r\n1001\r\n--x--\r\n",
         "multipart/form-data; boundary=x", 415},
        {"unknown path", "/ranking/nothing/v1.0", read, form, 404},
    };
    // One client for all cases, so that each follow-up can travel on the connection of the refused
    // request. Bytes of a refused body left unread there would be taken for the start of the next
    // request.
    httplib::Client client("127.0.0.1", server->port());
    client.set_keep_alive(true);
    client.set_read_timeout(30, 0);
    for (const PostCase& c : cases) {
        httplib::Result refused = client.Post(c.path, c.body, c.type);
        ASSERT_TRUE(refused) << c.what;
        EXPECT_EQ(refused->status, c.http) << c.what << ": " << refused->body;
        // The result is tested before use because it is empty when no answer arrived at all, for
        // example after a broken connection or the 30 second read timeout.
        httplib::Result next = client.Post(rank, read, form);
        ASSERT_TRUE(next) << c.what;
        EXPECT_NE(next->body.find("\"STATUS\":1"), std::string::npos)
            << c.what << ": " << next->body;
    }
}

// Text with SQL in it is a name like any other: kept verbatim, harming nothing.
TEST_F(StoreHostile, SqlInTextIsStoredAsText) {
    // Holds a single and a double quote, a statement end, a comment mark, a backslash and a
    // percent sign, each of which would show up as a change if the text were spliced into SQL or
    // escaped twice.
    const std::string nasty = "Bob'); DROP TABLE users;--\"\\%";
    Session player = server->login("phone-'; DELETE FROM sessions;--", nasty);
    EXPECT_EQ(player.nick, nasty);
    // Finding the same player again shows that the device id, too, was stored and compared
    // verbatim. The second login replaces the first session, hence one row in each table below.
    EXPECT_EQ(server->login("phone-'; DELETE FROM sessions;--", "other").userId, player.userId);
    EXPECT_EQ(server->rows("users"), 1);
    EXPECT_EQ(server->rows("sessions"), 1);
}

} // namespace
} // namespace servertest
