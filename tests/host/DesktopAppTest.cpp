// The whole program in-process: events put on SDL's real queue go through the host's loop to the
// game, and the Back key's quit question ends the run when answered yes.

#include "DesktopApp.h"

#include "DDSharers.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Scene.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The record shared by the test, the application and the layer. The last two hold references, so
// it must outlive the run; the frame count is also the clock of the script.
struct Seen {
    std::vector<std::string> events;
    int frames = 0;
};

/// Pushes scripted SDL events at given frames and records what the game receives.
class ScriptLayer : public engine::Layer {
public:
    // Touch and keypad input are switched on here, before the layer joins a scene. The result is
    // autoreleased, so the caller must add it to a parent to keep it.
    static ScriptLayer* create(Seen& seen, std::map<int, std::vector<SDL_Event>> script) {
        auto* layer = new ScriptLayer(seen, std::move(script));
        layer->init();
        layer->setTouchEnabled(true);
        layer->setKeypadEnabled(true);
        return engine::autoreleased(layer);
    }
    void onEnter() override {
        Layer::onEnter();
        // Without this update() would not run, and neither the frame count nor the script would
        // advance.
        scheduleUpdate();
    }
    void update(float) override {
        ++m_seen.frames;
        // The count goes up first, so script keys start at 1. Indexing the map inserts an empty
        // list for a frame without an entry, and the loop then does nothing.
        for (SDL_Event& event : m_script[m_seen.frames]) {
            // SDL copies the event into its queue, so it comes back through the host's polling and
            // not within this update.
            SDL_PushEvent(&event);
        }
    }
    void onTouchesBegan(const engine::Touches& touches, engine::Event*) override {
        const engine::Vec2 at = touches.front()->getLocation();
        // Only the half of the layer is logged, which keeps the test free of the exact point a key
        // is mapped to.
        m_seen.events.push_back(std::string("began ") +
                                (at.x > getContentSize().width / 2 ? "right" : "left"));
    }
    void onTouchesEnded(const engine::Touches&, engine::Event*) override {
        m_seen.events.push_back("ended");
    }
    void keyBackClicked() override {
        m_seen.events.push_back("back");
        // From here on the open question takes the keys, which the later script entries depend on.
        DDSharers::showExitConfirmDlg();
    }

private:
    ScriptLayer(Seen& seen, std::map<int, std::vector<SDL_Event>> script)
        : m_seen(seen), m_script(std::move(script)) {}
    Seen& m_seen;
    std::map<int, std::vector<SDL_Event>> m_script;
};

// Hands the layer the shared record by reference and a copy of the script, and starts the scene
// that carries it.
class ScriptApplication : public engine::Application {
public:
    ScriptApplication(Seen& seen, std::map<int, std::vector<SDL_Event>> script)
        : m_seen(seen), m_script(std::move(script)) {}
    bool applicationDidFinishLaunching() override {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(ScriptLayer::create(m_seen, m_script));
        engine::Director::getInstance()->runWithScene(scene);
        return true;
    }

private:
    Seen& m_seen;
    std::map<int, std::vector<SDL_Event>> m_script;
};

// Fills in the scancode but leaves the key symbol and the repeat count at zero, so the host has to
// recognise these keys by scancode.
SDL_Event keyEvent(Uint32 type, SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    return event;
}

TEST(DesktopAppTest, QueuedEventsReachTheGameAndTheQuitQuestionEndsTheRun) {
    // The process id keeps test runs going on at the same time apart; the removal below clears
    // what an earlier process with the same id may have left.
    const fs::path directory =
        fs::temp_directory_path() / ("velorak-desktop-app-test-" + std::to_string(getpid()));
    fs::remove_all(directory);
    DesktopOptions options;
    options.width = 480;
    options.height = 320;
    options.screenshotPath = (directory / "never-written.png").string();
    // The limit also stops a run whose quit fails; the check for fewer than 20 frames tells the
    // two endings apart.
    options.frames = 600; // the quit comes long before
    options.dataDirectory = (directory / "data").string();

    Seen seen;
    // W goes down at frame 2 and up at 4, giving "began right" and "ended"; Escape at 6 gives
    // "back" and opens the question; Return at 12 answers it.
    std::map<int, std::vector<SDL_Event>> script = {
        {2, {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_W)}},
        {4, {keyEvent(SDL_KEYUP, SDL_SCANCODE_W)}},
        {6, {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), keyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE)}},
        // The question is open: this press is the dialog's, not the bike's.
        {9, {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_S), keyEvent(SDL_KEYUP, SDL_SCANCODE_S)}},
        {12, {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN)}},
    };
    // The factory captures by reference, so the record and the script are declared before the app
    // and outlive it.
    DesktopApp app(options, [&] { return std::make_unique<ScriptApplication>(seen, script); });
    EXPECT_EQ(app.run(), 0);

    // The exact list also proves that the S press at frame 9 did not reach the layer, as it would
    // have added entries.
    EXPECT_EQ(seen.events, (std::vector<std::string>{"began right", "ended", "back"}));
    EXPECT_LT(seen.frames, 20) << "answering Quit ends the run";
    EXPECT_FALSE(fs::exists(options.screenshotPath));
    fs::remove_all(directory);
}

} // namespace
