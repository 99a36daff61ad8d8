// velorak-level: checks a level file and dumps what the game reads from it.

#include "CNLevelData.h"

#include "engine/FileUtils.h"

#include <json/json.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitProblems = 1;
constexpr int kExitUsage = 2;

void printHelp(std::FILE* out) {
    std::fputs("usage: velorak-level [--resources DIR] check FILE\n"
               "       velorak-level [--resources DIR] dump FILE\n"
               "\n"
               "Checks and inspects Velorak level files (level<scene><level>.plist).\n"
               "\n"
               "  check FILE  reports every problem of the level, one per line with the element\n"
               "              index: missing start or finish, no horizontal ground under them,\n"
               "              ground whose left end is at x <= 0, elements with missing keys or\n"
               "              bad codes, geometry outside the camera bounds. Exits 1 when there\n"
               "              is any problem, 0 when the level is clean.\n"
               "  dump FILE   prints the level as the game loads it, as JSON: tag, main and pit\n"
               "              segments, start, finish, finish kind, and where the flag and the\n"
               "              bike are placed. Problems go to standard error.\n"
               "\n"
               "FILE is a path, or a resource name looked up in the resources.\n"
               "  --resources DIR  resource root to look names up in\n"
               "  --help           shows this text\n",
               out);
}

// A path that exists as typed is used as it is; anything else is a resource name.
std::string resolve(const std::string& file) {
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) {
        return std::filesystem::absolute(file, error).string();
    }
    return file;
}

std::string describe(const CNLevelProblem& problem) {
    if (problem.element < 0) {
        return problem.message;
    }
    return "element " + std::to_string(problem.element) + ": " + problem.message;
}

// jsoncpp sorts object members by name; the dump keeps them in the order people read them, so
// objects are laid out here and jsoncpp writes the values.
class JsonOut {
public:
    JsonOut() {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        // Nine significant digits give every float back exactly.
        builder["precision"] = 9;
        m_writer.reset(builder.newStreamWriter());
    }

    void value(const Json::Value& v) { m_writer->write(v, &std::cout); }
    void point(engine::Vec2 p) {
        Json::Value pair(Json::arrayValue);
        pair.append(static_cast<double>(p.x));
        pair.append(static_cast<double>(p.y));
        value(pair);
    }
    void optionalPoint(const std::optional<engine::Vec2>& p) {
        if (p) {
            point(*p);
        } else {
            value(Json::Value(Json::nullValue));
        }
    }
    void key(const char* name, bool first = false) {
        std::cout << (first ? "" : ",") << Json::valueToQuotedString(name) << ':';
    }
    void lines(const std::vector<CNLineTag>& list) {
        std::cout << '[';
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::cout << (i == 0 ? "{" : ",{");
            key("start", true);
            point(list[i].start);
            key("end");
            point(list[i].end);
            key("kind");
            value(static_cast<int>(list[i].kind));
            std::cout << '}';
        }
        std::cout << ']';
    }

private:
    std::unique_ptr<Json::StreamWriter> m_writer;
};

int check(const std::string& file, const CNLevelData& data) {
    for (const CNLevelProblem& problem : data.problems) {
        std::printf("%s: %s\n", file.c_str(), describe(problem).c_str());
    }
    if (!data.problems.empty()) {
        std::printf("%s: %zu problem%s\n", file.c_str(), data.problems.size(),
                    data.problems.size() == 1 ? "" : "s");
        return kExitProblems;
    }
    std::printf("%s: ok (%zu segments, %zu pit segments)\n", file.c_str(), data.mainLines.size(),
                data.pitLines.size());
    return kExitOk;
}

int dump(const std::string& file, const CNLevelData& data) {
    for (const CNLevelProblem& problem : data.problems) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), describe(problem).c_str());
        if (problem.kind == CNLevelProblemKind::FileUnreadable) {
            return kExitProblems;
        }
    }
    JsonOut out;
    std::cout << '{';
    out.key("tag", true);
    out.value(data.tag);
    out.key("mainLines");
    out.lines(data.mainLines);
    out.key("pitLines");
    out.lines(data.pitLines);
    out.key("start");
    out.optionalPoint(data.startFound ? std::optional(data.startPoint) : std::nullopt);
    out.key("finish");
    out.optionalPoint(data.finishFound ? std::optional(data.finishPoint) : std::nullopt);
    out.key("finishKind");
    out.value(data.finishKind);
    out.key("flag");
    out.optionalPoint(data.flagPosition);
    out.key("bike");
    out.optionalPoint(data.bikePosition);
    std::cout << "}\n";
    return kExitOk;
}

} // namespace

int main(int argc, char** argv) {
    std::string resources;
    int arg = 1;
    for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
        const std::string option = argv[arg];
        if (option == "--help") {
            printHelp(stdout);
            return kExitOk;
        }
        if (option == "--resources" && arg + 1 < argc) {
            resources = argv[++arg];
        } else {
            std::fprintf(stderr, "velorak-level: unknown option %s\n\n", option.c_str());
            printHelp(stderr);
            return kExitUsage;
        }
    }
    if (argc - arg != 2) {
        printHelp(stderr);
        return kExitUsage;
    }
    const std::string command = argv[arg];
    const std::string file = argv[arg + 1];
    if (command != "check" && command != "dump") {
        std::fprintf(stderr, "velorak-level: unknown command %s\n\n", command.c_str());
        printHelp(stderr);
        return kExitUsage;
    }

    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setPopupNotify(false);
    if (!resources.empty()) {
        files->setResourceRoot(resources);
    }
    const CNLevelData data = CNLoadLevelFile(resolve(file));
    return command == "check" ? check(file, data) : dump(file, data);
}
