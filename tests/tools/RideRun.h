#pragma once

// Runs the built velorak-ride and reads the JSON result it prints.

#include "../common/ProgramRun.h"

#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

/// A velorak-ride run: its exit status and the parsed JSON it printed (null when none).
struct RideRun {
    int exitCode = -1;
    Json::Value result;
};

inline RideRun ride(const std::vector<std::string>& args) {
    const velorak::test::ProgramRun program = velorak::test::runProgram(VELORAK_RIDE_TOOL, args);
    RideRun run;
    run.exitCode = program.exitCode;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    reader->parse(program.output.data(), program.output.data() + program.output.size(), &run.result,
                  &errors);
    return run;
}
