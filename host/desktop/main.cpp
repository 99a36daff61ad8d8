// velorak: the game on a desktop (window, input, sound and the host's services), or a headless
// screenshot of it.

#include "BKNetWrapper.h"
#include "DesktopApp.h"
#include "DesktopOptions.h"
#include "MXApplication.h"
#include "SampleApplication.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {
// Exit status for arguments that cannot be parsed; asking for help exits with 0.
constexpr int kUsageError = 2;
}

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const std::optional<DesktopOptions> options = DesktopOptions::parse(arguments, error);
    if (!options) {
        std::fprintf(stderr, "velorak: %s\n", error.c_str());
        return kUsageError;
    }
    if (options->help) {
        std::fputs(DesktopOptions::helpText().c_str(), stdout);
        return 0;
    }
    const DesktopOptions chosen = *options;
    // Set before the app exists, so whatever the application requests later already goes to the
    // chosen server. An empty option leaves the wrapper's own address in place.
    if (!chosen.serverURL.empty()) {
        BKNetWrapper::setBaseURL(chosen.serverURL);
    }
    // The factory holds its own copy of the options, so it does not matter when it is called. Any
    // choice other than Sample or Game starts the game with the race from the options.
    DesktopApp app(chosen, [chosen]() -> std::unique_ptr<engine::Application> {
        if (chosen.show == DesktopOptions::Show::Sample) {
            return std::make_unique<SampleApplication>();
        }
        if (chosen.show == DesktopOptions::Show::Game) {
            return std::make_unique<MXApplication>();
        }
        return std::make_unique<MXApplication>(chosen.launchRace());
    });
    return app.run();
}
