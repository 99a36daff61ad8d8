// The tools' shared kit: JSON output that any reader takes back whatever the text held,
// checked number arguments, and jobs run side by side in worker processes.

#include "CommandLine.h"
#include "ForkedJobs.h"
#include "JsonWriter.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <csignal>
#include <cstdio>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Holds the tools' shared helpers to exact results: JSON text, parsed arguments, and job outputs
// with their messages. Written JSON is checked against the literal text expected and also read
// back through this strict reader, so a wrong escape shows even where a reader would accept it.
// The job tests let each job name the process it ran in and write to stderr, which shows where the
// work was done and in what order the results are handed back. Stderr is captured around each run,
// and one capture has to be fetched before the next can start.
Json::Value parsed(const std::string& text) {
    Json::CharReaderBuilder builder;
    // With strictRoot the reader takes only an object or an array at the top level, so a bare
    // string or number fails here.
    builder["strictRoot"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // A fatal assertion cannot be used in a function that returns a value, so after a parse error
    // the caller still gets root and its own checks run on.
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors))
        << errors << text;
    return root;
}

TEST(JsonWriterTest, StringsAreEscapedSoEveryTextStaysValidJson) {
    const struct {
        const char* what;
        std::string text;
        std::string literal;
        /// What a reader gets back (the text itself unless bytes had to be replaced).
        std::string readBack;
    } cases[] = {
        {"plain", "level000.plist", "\"level000.plist\"", ""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\"", ""},
        {"line break and tab", "a\nb\tc\r", "\"a\\u000ab\\u0009c\\u000d\"", ""},
        {"other control characters", std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\"",
         ""},
        {"a zero byte", std::string("a\0b", 3), "\"a\\u0000b\"", ""},
        {"UTF-8 kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\x8d",
         "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\x8d\"", ""},
        {"stray byte", "a\xff", "\"a\\ufffd\"", "a\xef\xbf\xbd"},
        {"cut-off sequence", "\xe2\x82", "\"\\ufffd\\ufffd\"", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"overlong form", "\xc0\xaf", "\"\\ufffd\\ufffd\"", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"surrogate", "\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\"",
         "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JsonWriter::quoted(c.text), c.literal);
        JsonWriter json;
        // The text serves as name and as value, so both ways into the output have to escape it.
        json.beginObject().field(c.text, c.text).endObject();
        const Json::Value root = parsed(json.text());
        const std::string expected = c.readBack.empty() ? c.text : c.readBack;
        // The name went through the same replacement as the value, so the lookup uses the text
        // read back. A missing name yields null on a const value, whose string is empty, and the
        // comparison fails.
        EXPECT_EQ(root[expected].asString(), expected);
    }
}

TEST(JsonWriterTest, NumbersNestingAndOrder) {
    Json::Value tree(Json::objectValue);
    // "b" goes in before "a", yet "a" is expected first, because Json::Value keeps its names
    // sorted. The writer's own fields stay in the order of the calls.
    tree["b"] = "x\n";
    tree["a"].append(1);
    JsonWriter json;
    json.beginObject()
        .field("z", 1)
        .field("whole", 44.0f)
        .field("tenth", 0.1f)
        .field("double", 0.1)
        .field("infinite", std::numeric_limits<float>::infinity())
        .field("nan", std::numeric_limits<double>::quiet_NaN())
        .key("seconds")
        .fixed(12.566, 2)
        .key("list")
        .beginArray()
        .value(true)
        .value(nullptr)
        .beginArray()
        .endArray()
        .beginObject()
        .endObject()
        .endArray()
        .field("tree", tree)
        .field("big", 18446744073709551615ull)
        .endObject();
    // A whole float keeps its ".0", 0.1f comes out in its short form, and infinity and NaN become
    // null because JSON has no number for them. 12.566 at two places rounds to 12.57. The last
    // number is 2^64 - 1, which no signed 64-bit type holds.
    EXPECT_EQ(json.text(), "{\"z\":1,\"whole\":44.0,\"tenth\":0.1,\"double\":0.1,\"infinite\":null,"
                           "\"nan\":null,\"seconds\":12.57,\"list\":[true,null,[],{}],"
                           "\"tree\":{\"a\":[1],\"b\":\"x\\u000a\"},\"big\":18446744073709551615}");
    const Json::Value root = parsed(json.text());
    // The short form loses nothing: 0.1 read as a double and narrowed gives the same float again.
    EXPECT_EQ(root["tenth"].asFloat(), 0.1f);
    EXPECT_TRUE(root["whole"].isDouble());
}

TEST(JsonWriterTest, TextIsUtf8WithoutControlCharacters) {
    EXPECT_TRUE(JsonWriter::isText("{\"a\": 1}\r\n\tcaf\xc3\xa9"));
    EXPECT_TRUE(JsonWriter::isText(""));
    // The length is given because a plain literal would end at the zero byte and leave only "a",
    // which is text.
    EXPECT_FALSE(JsonWriter::isText(std::string("a\0b", 3)));
    EXPECT_FALSE(JsonWriter::isText("a\x1b[31m"));
    EXPECT_FALSE(JsonWriter::isText("\xff\xfe"));
}

TEST(CommandLineTest, IntegersAreCheckedAgainstTheirRange) {
    // Both ends belong to the range: 1 and 8 are taken, 0 and 9 are not. The whole argument must
    // be a decimal number, so "08" is 8 and not a bad octal, while a blank, a trailing letter or a
    // number too long for the type gives no value.
    const NumberRange bikes{1, 8};
    const struct {
        const char* text;
        std::optional<long long> value;
    } cases[] = {
        {"1", 1},
        {"8", 8},
        {"+3", 3},
        {"08", 8},
        {"0", std::nullopt},
        {"9", std::nullopt},
        {"99999", std::nullopt},
        {"-1", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"abc", std::nullopt},
        {"1x", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"0x1", std::nullopt},
        {"1.0", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommandLine::parseInteger(c.text, bikes), c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(CommandLine::parseInteger("-5", {-10, 10}), -5);
    EXPECT_EQ(CommandLine::describe(bikes), "a whole number from 1 to 8");
}

TEST(CommandLineTest, OptionsWordsAndHelp) {
    CommandLine args("tool", "usage: tool\n");
    // An option that was not given leaves its target alone: an optional would stay empty, and
    // height below keeps its 480.
    std::optional<int> scene;
    int height = 480;
    std::string output;
    bool quiet = false;
    args.number("--scene", {0, 3}, &scene);
    args.number("--height", {16, 4096}, &height);
    args.text("--output", &output, "-o");
    args.flag("--quiet", &quiet);
    // "--" ends the options, so the "--height" after it is a plain word. Otherwise it would be an
    // option with its value missing.
    const char* argv[] = {"tool",    "render", "--scene", "2",  "-o",
                          "out.png", "in",     "--quiet", "--", "--height"};
    // No value means that the program should go on; a value is the exit code to stop with.
    EXPECT_EQ(args.parse(10, argv), std::nullopt);
    EXPECT_EQ(scene, 2);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(output, "out.png");
    EXPECT_TRUE(quiet);
    // The option came as "-o" but is asked for by its long name.
    EXPECT_TRUE(args.given("--output"));
    EXPECT_FALSE(args.given("--height"));
    EXPECT_EQ(args.words(), (std::vector<std::string>{"render", "in", "--height"}));

    CommandLine help("tool", "usage: tool\n");
    const char* helpArgs[] = {"tool", "--bogus-later", "-h"};
    // The first bad option stops the parse before the help is reached.
    EXPECT_EQ(help.parse(3, helpArgs), CommandLine::kExitUsage);
}

// Jobs that finish out of order (later ones are quicker) and say which process ran them.
std::string slowFirst(int index, int count) {
    // The wait after this line depends on the index: with 5 jobs, jobs 0 to 4 sleep 2, 0, 6, 4 and
    // 2 ms, so side by side they finish out of order.
    std::fprintf(stderr, "e%d\n", index);
    ::usleep(static_cast<useconds_t>((count - index) % 4 * 2000));
    return "job " + std::to_string(index) + " in " + std::to_string(::getpid());
}

TEST(ForkedJobsTest, OutputsAndErrorsComeBackInJobOrder) {
    const std::string here = std::to_string(::getpid());
    for (const int count : {0, 1, 5, 23}) {
        for (const int workers : {1, 3, 100}) {
            SCOPED_TRACE(std::to_string(count) + " jobs, " + std::to_string(workers) + " workers");
            // The capture starts before the run so that it also takes in what worker processes
            // write.
            testing::internal::CaptureStderr();
            const std::vector<std::string> outputs = ForkedJobs::run(
                "tool", count, workers, [count](int index) { return slowFirst(index, count); });
            const std::string errors = testing::internal::GetCapturedStderr();
            // Stops the test on a wrong size, since the loop below indexes outputs by job number.
            ASSERT_EQ(outputs.size(), static_cast<std::size_t>(count));
            std::string expected;
            int elsewhere = 0;
            for (int i = 0; i < count; ++i) {
                const std::string& output = outputs[static_cast<std::size_t>(i)];
                // The " in " after the number keeps job 1 from passing for job 12.
                EXPECT_EQ(output.rfind("job " + std::to_string(i) + " in ", 0), 0u) << output;
                // The process id is whatever follows the last space.
                elsewhere += output.substr(output.rfind(' ') + 1) != here ? 1 : 0;
                expected += "e" + std::to_string(i) + "\n";
            }
            EXPECT_EQ(errors, expected);
            // One worker or one job: no process of its own.
            EXPECT_EQ(elsewhere, workers > 1 && count > 1 ? count : 0);
        }
    }
}

TEST(ForkedJobsTest, WithAnotherThreadRunningTheJobsRunHere) {
    std::promise<void> stop;
    // The thread blocks until the promise is set, so it is certain to be alive during the whole
    // run.
    std::thread other([done = stop.get_future()] { done.wait(); });
    testing::internal::CaptureStderr();
    const std::vector<std::string> outputs =
        ForkedJobs::run("tool", 3, 3, [](int index) { return slowFirst(index, 3); });
    const std::string errors = testing::internal::GetCapturedStderr();
    // The thread has to be released before the join, or the join would wait forever. Both come
    // before the assertion below, because leaving the test with a joinable thread would end the
    // program.
    stop.set_value();
    other.join();
    ASSERT_EQ(outputs.size(), 3u);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        EXPECT_EQ(outputs[i], "job " + std::to_string(i) + " in " + std::to_string(::getpid()));
    }
    // The two threads are this one and the waiting one. The notice comes ahead of the jobs' own
    // messages.
    EXPECT_EQ(errors, "tool: 2 threads are running, so the jobs run here one after another\n"
                      "e0\ne1\ne2\n");
}

TEST(ForkedJobsTest, AJobWhoseWorkerDiedRunsAgainHere) {
    // Taken before any worker exists, so a job can tell a worker from the calling process. Without
    // that test the second try of job 4 would kill the test program itself.
    const pid_t here = ::getpid();
    testing::internal::CaptureStderr();
    const std::vector<std::string> outputs = ForkedJobs::run("tool", 9, 2, [here](int index) {
        if (index == 4 && ::getpid() != here) {
            std::fprintf(stderr, "lost with its worker\n");
            // SIGKILL cannot be caught, so the worker gets no chance to hand over anything it
            // still holds.
            std::raise(SIGKILL);
        }
        return slowFirst(index, 9);
    });
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(outputs.size(), 9u);
    EXPECT_EQ(outputs[4], "job 4 in " + std::to_string(here));
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        EXPECT_EQ(outputs[i].rfind("job " + std::to_string(i) + " in ", 0), 0u) << outputs[i];
    }
    EXPECT_NE(errors.find("tool: worker process "), std::string::npos) << errors;
    EXPECT_NE(errors.find(" ended by signal 9 "), std::string::npos) << errors;
    // What the dead worker's job had written is dropped, so only the second try's messages appear.
    EXPECT_EQ(errors.find("lost with its worker"), std::string::npos) << errors;
    // The other jobs' messages stay in order around the one run again.
    const std::size_t fourth = errors.find("e4\n");
    EXPECT_LT(errors.find("e3\n"), fourth);
    // If "e4" were missing, fourth would be npos and this comparison would fail.
    EXPECT_LT(fourth, errors.find("e5\n"));
}

} // namespace
