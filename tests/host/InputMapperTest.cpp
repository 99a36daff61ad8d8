// The window's events, mapped and handed through the engine's input queue: what the game's
// handlers receive (touch locations in design units, tilt readings, keys).

#include "InputMapper.h"
#include "HostTestSupport.h"

#include "engine/Touch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hosttest;
using engine::Vec2;

namespace {

constexpr double kFrame = 1.0 / 60;

/// Receives what the game would: every touch batch, key and reading.
class GameInput : public engine::TouchDelegate,
                  public engine::KeypadDelegate,
                  public engine::AccelerometerDelegate {
public:
    // One callback, one Delivery. The two lists run in parallel: ids[i] was at locations[i].
    struct Delivery {
        engine::TouchPhase phase;
        std::vector<int> ids;
        std::vector<Vec2> locations; // design units
    };

    void onTouchesBegan(const engine::Touches& t, engine::Event*) override {
        record(engine::TouchPhase::Began, t);
    }
    void onTouchesMoved(const engine::Touches& t, engine::Event*) override {
        record(engine::TouchPhase::Moved, t);
    }
    void onTouchesEnded(const engine::Touches& t, engine::Event*) override {
        record(engine::TouchPhase::Ended, t);
    }
    void onTouchesCancelled(const engine::Touches& t, engine::Event*) override {
        record(engine::TouchPhase::Cancelled, t);
    }
    void keyBackClicked() override { keys.push_back("Back"); }
    void keyMenuClicked() override { keys.push_back("Menu"); }
    void didAccelerate(const engine::Acceleration& a) override { readings.push_back(a); }

    std::vector<Delivery> touches;
    std::vector<std::string> keys;
    std::vector<engine::Acceleration> readings;

private:
    // Copies ids and positions out of the batch instead of keeping the pointers, so an entry still
    // shows what held at the time of its callback after the touch has moved or ended.
    void record(engine::TouchPhase phase, const engine::Touches& batch) {
        Delivery delivery{phase, {}, {}};
        for (engine::Touch* touch : batch) {
            delivery.ids.push_back(touch->getID());
            delivery.locations.push_back(touch->getLocation());
        }
        touches.push_back(delivery);
    }
};

class InputMapperTest : public EngineTest {
protected:
    void SetUp() override {
        // Has to come first: it sets a 960 × 640 window and removes all delegates, which would
        // undo the steps below.
        EngineTest::SetUp();
        // A high-DPI window: 960 × 640 screen coordinates, 1920 × 1280 pixels, 480 × 320 points.
        platform.setWindowSizeInPixels({1920, 1280});
        // The mapper needs both sizes, because mouse events arrive in screen coordinates while the
        // engine's window is measured in pixels.
        mapper.setWindowGeometry({960, 640}, {1920, 1280});
        // The delegates are removed again by the base TearDown, before the game member is
        // destroyed.
        engine::TouchDispatcher::getInstance()->addStandardDelegate(&game, 0);
        engine::KeypadDispatcher::getInstance()->addDelegate(&game);
        engine::Accelerometer::getInstance()->addDelegate(&game);
    }

    /// Feeds events and runs one frame's input step.
    void feed(const std::vector<SDL_Event>& events) {
        // The commands of all events are collected and applied before the one dispatch, so events
        // passed in one call share a frame. Tests use this to get several touches in one batch, or
        // separate calls to keep them apart.
        std::vector<InputCommand> commands;
        for (const SDL_Event& event : events) {
            mapper.handleEvent(event, commands);
        }
        InputMapper::apply(commands, *engine::InputDriver::getInstance());
        frame();
    }
    void frame() {
        // There is a value only while the tilt is changing. It is sent before the dispatch so that
        // the reading arrives in the same frame.
        if (const std::optional<double> tilt = mapper.stepTilt(kFrame)) {
            InputMapper::sendTilt(*tilt, *engine::InputDriver::getInstance());
        }
        engine::InputDriver::getInstance()->dispatchPending(kFrame);
    }

    InputMapper mapper;
    GameInput game;
};

// A hundredth of a design unit leaves room for float rounding in the conversions.
void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
}

TEST_F(InputMapperTest, MouseIsOneTouchInDesignUnitsWithTheOriginBottomLeft) {
    feed({mouseMotion(100, 100),                                        // no button: nothing
          mouseButton(SDL_MOUSEBUTTONDOWN, 720, 160, SDL_BUTTON_RIGHT), // not the finger
          mouseButton(SDL_MOUSEBUTTONDOWN, 720, 160)});
    feed({mouseMotion(240, 480)});
    feed({mouseButton(SDL_MOUSEBUTTONUP, 240, 480, SDL_BUTTON_RIGHT),
          mouseButton(SDL_MOUSEBUTTONUP, 240, 480)});

    ASSERT_EQ(game.touches.size(), 3u);
    EXPECT_EQ(game.touches[0].phase, engine::TouchPhase::Began);
    EXPECT_EQ(game.touches[0].ids, std::vector<int>{InputMapper::kMouseTouchId});
    // Two screen coordinates make one point, and y is flipped: 720 / 2 = 360, and 320 - 160 / 2 =
    // 240.
    expectNear(game.touches[0].locations[0], {360, 240}); // right half, upper part
    EXPECT_EQ(game.touches[1].phase, engine::TouchPhase::Moved);
    // The same conversion: 240 / 2 = 120, and 320 - 480 / 2 = 80.
    expectNear(game.touches[1].locations[0], {120, 80});
    EXPECT_EQ(game.touches[2].phase, engine::TouchPhase::Ended);
    EXPECT_EQ(mapper.touchCount(), 0u);
}

TEST_F(InputMapperTest, TouchScreenFingersAreSeveralTouchesAndNotAlsoAMouse) {
    constexpr SDL_TouchID kScreen = 7;
    // Four events, but only the two real fingers may count. The other two carry SDL's marker ids
    // for a mouse made from touch and a touch made from the mouse; accepting them would double
    // each press.
    feed({finger(SDL_FINGERDOWN, kScreen, 100, 0.25f, 0.5f),
          finger(SDL_FINGERDOWN, kScreen, 101, 0.75f, 0.25f),
          // What SDL adds for the same fingers when asked to, and the mouse posing as a finger.
          mouseButton(SDL_MOUSEBUTTONDOWN, 240, 320, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
          finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f)});
    feed({finger(SDL_FINGERMOTION, kScreen, 101, 1.5f, -0.5f)}); // clamped to the window
    feed({finger(SDL_FINGERUP, kScreen, 100, 0.25f, 0.5f)});
    feed({finger(SDL_FINGERDOWN, kScreen, 102, 0.5f, 0.5f)});

    ASSERT_EQ(game.touches.size(), 4u);
    const GameInput::Delivery& began = game.touches[0];
    ASSERT_EQ(began.ids.size(), 2u) << "both fingers arrive in one multi-touch batch";
    EXPECT_NE(began.ids[0], began.ids[1]);
    // Fractions scale to the 480 × 320 points with y flipped: 0.25 × 480 = 120, and 320 - 0.5 ×
    // 320 = 160.
    expectNear(began.locations[0], {120, 160});
    expectNear(began.locations[1], {360, 240});
    // The position 1.5, -0.5 is clamped to 1, 0, the top right corner, which is 480, 320 once y
    // counts from the bottom.
    expectNear(game.touches[1].locations[0], {480, 320});
    EXPECT_EQ(game.touches[2].phase, engine::TouchPhase::Ended);
    EXPECT_EQ(game.touches[2].ids, std::vector<int>{began.ids[0]});
    // The lifted finger's id is free again; the one still down keeps its own.
    EXPECT_EQ(game.touches[3].ids, std::vector<int>{began.ids[0]});
    // Fingers 101 and 102 are still down.
    EXPECT_EQ(mapper.touchCount(), 2u);
}

// One row of the table below: a key, the touch it must hold and the place of that touch.
struct HeldKey {
    SDL_Scancode key;
    int touchId;
    Vec2 location; // design units
};

TEST_F(InputMapperTest, ThrottleKeysHoldATouchOnTheirHalfOfTheScreen) {
    // The touches sit at half height, a quarter of the width in from their side: 480 × 3/4 = 360
    // for the throttle and 480 / 4 = 120 for the brake.
    const HeldKey cases[] = {
        {SDL_SCANCODE_UP, InputMapper::kAccelerateTouchId, {360, 160}},
        {SDL_SCANCODE_W, InputMapper::kAccelerateTouchId, {360, 160}},
        {SDL_SCANCODE_DOWN, InputMapper::kBrakeTouchId, {120, 160}},
        {SDL_SCANCODE_S, InputMapper::kBrakeTouchId, {120, 160}},
    };
    for (const HeldKey& held : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(held.key));
        game.touches.clear();
        feed({key(SDL_KEYDOWN, held.key)});
        // Auto-repeat must neither start a second touch nor move the first, so each key yields
        // just two deliveries.
        feed({key(SDL_KEYDOWN, held.key, true), key(SDL_KEYDOWN, held.key, true)}); // auto-repeat
        feed({key(SDL_KEYUP, held.key)});
        ASSERT_EQ(game.touches.size(), 2u);
        EXPECT_EQ(game.touches[0].phase, engine::TouchPhase::Began);
        EXPECT_EQ(game.touches[0].ids, std::vector<int>{held.touchId});
        expectNear(game.touches[0].locations[0], held.location);
        EXPECT_EQ(game.touches[1].phase, engine::TouchPhase::Ended);
    }
}

TEST_F(InputMapperTest, TwoKeysOfOneControlHoldOneTouchUntilBothAreUp) {
    // Both keys go down in one frame and give a single Began, because they belong to the same
    // control.
    feed({key(SDL_KEYDOWN, SDL_SCANCODE_W), key(SDL_KEYDOWN, SDL_SCANCODE_UP)});
    feed({key(SDL_KEYUP, SDL_SCANCODE_W)});
    EXPECT_TRUE(mapper.isAccelerating());
    feed({key(SDL_KEYDOWN, SDL_SCANCODE_S)}); // brake too: a second finger on the left
    // The last throttle key and the brake key rise in one frame, so both touches end in a single
    // batch; that is why three phases are expected and not four.
    feed({key(SDL_KEYUP, SDL_SCANCODE_UP), key(SDL_KEYUP, SDL_SCANCODE_S)});

    std::vector<engine::TouchPhase> phases;
    for (const auto& delivery : game.touches) {
        phases.push_back(delivery.phase);
    }
    EXPECT_EQ(phases,
              (std::vector<engine::TouchPhase>{engine::TouchPhase::Began, engine::TouchPhase::Began,
                                               engine::TouchPhase::Ended}));
    EXPECT_EQ(game.touches.back().ids.size(), 2u);
    EXPECT_EQ(mapper.touchCount(), 0u);
}

TEST_F(InputMapperTest, TiltKeysEaseTheAccelerometerToThreeTenthsOfAGAndBack) {
    // The keys to hold and the reading, in g along x, that they must settle on.
    struct Case {
        std::vector<SDL_Scancode> keys;
        double target;
    };
    const Case cases[] = {
        {{SDL_SCANCODE_LEFT}, -0.3},
        {{SDL_SCANCODE_A}, -0.3},
        {{SDL_SCANCODE_RIGHT}, 0.3},
        {{SDL_SCANCODE_D}, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Each row starts with an empty list, so its first reading belongs to its own key.
        game.readings.clear();
        for (SDL_Scancode k : c.keys) {
            feed({key(SDL_KEYDOWN, k)});
        }
        // Sixty frames are one second, ample for the tilt to arrive.
        for (int i = 0; i < 60; ++i) {
            frame();
        }
        // With fewer than three readings there would be a jump and no easing to check.
        ASSERT_GE(game.readings.size(), 3u);
        // Eases: the first reading is part of the way, each one further, the last one there.
        EXPECT_GT(std::abs(game.readings.front().x), 0.0);
        EXPECT_LT(std::abs(game.readings.front().x), 0.3);
        for (std::size_t i = 1; i < game.readings.size(); ++i) {
            EXPECT_GE(std::abs(game.readings[i].x), std::abs(game.readings[i - 1].x));
        }
        // Compared for equality: the easing has to land on the target, not merely come close.
        EXPECT_DOUBLE_EQ(game.readings.back().x, c.target);
        // The reading keeps a length of 1 g, so z follows from x: 0.3 squared is 0.09, and the
        // root of 0.91 is about 0.954, negative here.
        EXPECT_NEAR(game.readings.back().z, -std::sqrt(1 - 0.09), 1e-9);
        const std::size_t whileHeld = game.readings.size();
        // Once the target is reached, stepTilt() returns nothing and no further reading is sent.
        frame();
        EXPECT_EQ(game.readings.size(), whileHeld) << "a steady tilt sends nothing new";

        for (SDL_Scancode k : c.keys) {
            feed({key(SDL_KEYUP, k)});
        }
        for (int i = 0; i < 60; ++i) {
            frame();
        }
        EXPECT_DOUBLE_EQ(game.readings.back().x, 0.0);
    }
    EXPECT_TRUE(game.touches.empty()) << "tilting is not touching";
}

TEST_F(InputMapperTest, OppositeTiltKeysCancelOut) {
    // Held keys add up, -0.3 + 0.3 = 0, instead of the later one winning. Releasing A therefore
    // leaves the full 0.3 of D, which is still down.
    feed({key(SDL_KEYDOWN, SDL_SCANCODE_A), key(SDL_KEYDOWN, SDL_SCANCODE_D)});
    EXPECT_DOUBLE_EQ(mapper.tiltTarget(), 0.0);
    feed({key(SDL_KEYUP, SDL_SCANCODE_A)});
    EXPECT_DOUBLE_EQ(mapper.tiltTarget(), 0.3);
}

TEST_F(InputMapperTest, EscapeAndBackspaceAreTheBackKeyOncePerPress) {
    // The repeated key-down adds nothing, so this whole stroke counts as one Back.
    feed({key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, true),
          key(SDL_KEYUP, SDL_SCANCODE_ESCAPE)});
    feed({key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE), key(SDL_KEYUP, SDL_SCANCODE_BACKSPACE)});
    // The dedicated Back key joins the other two, Menu is reported separately, and Q produces
    // nothing.
    feed({key(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK), key(SDL_KEYDOWN, SDL_SCANCODE_MENU),
          key(SDL_KEYDOWN, SDL_SCANCODE_Q)});
    EXPECT_EQ(game.keys, (std::vector<std::string>{"Back", "Back", "Back", "Menu"}));
    EXPECT_TRUE(game.touches.empty());
}

TEST_F(InputMapperTest, ControllerTriggersStickAndButtonsDoTheSame) {
    constexpr SDL_JoystickID kPad = 3;
    // The trigger has two thresholds. 5000 is too little to start, 20000 starts, 10000 still holds
    // and 2000 lets go. With a single threshold, a trigger trembling around it would press and
    // release over and over.
    feed({axis(kPad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 5000)}); // resting finger on the trigger
    EXPECT_FALSE(mapper.isAccelerating());
    feed({axis(kPad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000)});
    EXPECT_TRUE(mapper.isAccelerating());
    feed({axis(kPad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 10000)}); // between the two thresholds
    EXPECT_TRUE(mapper.isAccelerating());
    feed({axis(kPad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 2000),
          axis(kPad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767)});
    EXPECT_FALSE(mapper.isAccelerating());
    EXPECT_TRUE(mapper.isBraking());

    feed({axis(kPad, SDL_CONTROLLER_AXIS_LEFTX, 6000)}); // inside the dead zone
    EXPECT_DOUBLE_EQ(mapper.tiltTarget(), 0.0);
    // The negative end lies one step further from zero than the positive end, 32767; the tilt must
    // still be exactly -0.3 and not slightly more.
    feed({axis(kPad, SDL_CONTROLLER_AXIS_LEFTX, -32768)});
    EXPECT_DOUBLE_EQ(mapper.tiltTarget(), -0.3);
    // The stick returns to the centre in the same call, so the 0.3 comes from the D-pad alone.
    feed({axis(kPad, SDL_CONTROLLER_AXIS_LEFTX, 0),
          button(SDL_CONTROLLERBUTTONDOWN, kPad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)});
    EXPECT_DOUBLE_EQ(mapper.tiltTarget(), 0.3);

    feed({button(SDL_CONTROLLERBUTTONDOWN, kPad, SDL_CONTROLLER_BUTTON_B),
          button(SDL_CONTROLLERBUTTONUP, kPad, SDL_CONTROLLER_BUTTON_B)});
    EXPECT_EQ(game.keys, std::vector<std::string>{"Back"});

    // Unplugged with the brake held: the finger is lifted.
    SDL_Event removed{};
    // A removed controller sends no releases for what it held, so the mapper must drop the state
    // kept under this id.
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = kPad;
    feed({removed});
    EXPECT_FALSE(mapper.isBraking());
    // The D-pad was still held to the right as well, so the tilt has to be dropped together with
    // the brake.
    EXPECT_DOUBLE_EQ(mapper.tiltTarget(), 0.0);
    ASSERT_FALSE(game.touches.empty());
    EXPECT_EQ(game.touches.back().phase, engine::TouchPhase::Ended);
    EXPECT_EQ(game.touches.back().ids, std::vector<int>{InputMapper::kBrakeTouchId});
}

TEST_F(InputMapperTest, ReleaseAllCancelsWhatIsHeldAndLevelsTheTilt) {
    // Three touches from three sources, namely mouse, throttle key and finger, plus a key that
    // only tilts.
    feed({mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100), key(SDL_KEYDOWN, SDL_SCANCODE_W),
          key(SDL_KEYDOWN, SDL_SCANCODE_D), finger(SDL_FINGERDOWN, 1, 1, 0.5f, 0.5f)});
    // The tilt eases in over several frames, so it is given time to leave zero before being
    // levelled.
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    ASSERT_GT(game.readings.back().x, 0.0);

    std::vector<InputCommand> commands;
    // This only fills the command list; the game hears of it once the commands are applied and a
    // frame has run.
    mapper.releaseAll(commands);
    InputMapper::apply(commands, *engine::InputDriver::getInstance());
    frame();
    ASSERT_FALSE(game.touches.empty());
    // Cancelled, not Ended, tells the game that the touches were broken off and not lifted by the
    // player.
    EXPECT_EQ(game.touches.back().phase, engine::TouchPhase::Cancelled);
    EXPECT_EQ(game.touches.back().ids.size(), 3u);
    // Level after a single frame, so releasing everything leaves no tilt to ease out.
    EXPECT_DOUBLE_EQ(game.readings.back().x, 0.0);
    EXPECT_EQ(engine::InputDriver::getInstance()->activeTouchCount(), 0u);

    // The releases that come after (the keys went up in another window) change nothing.
    const std::size_t deliveries = game.touches.size();
    // None of these is held any more, so no second end may reach the game for a touch already
    // cancelled.
    feed({key(SDL_KEYUP, SDL_SCANCODE_W), mouseButton(SDL_MOUSEBUTTONUP, 100, 100),
          finger(SDL_FINGERUP, 1, 1, 0.5f, 0.5f)});
    EXPECT_EQ(game.touches.size(), deliveries);
}

} // namespace
