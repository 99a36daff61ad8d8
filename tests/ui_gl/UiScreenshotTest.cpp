// The dialogs and widgets drawn by the real GL ES 2 renderer on a headless context, in English and
// Chinese, on a 480 × 320 window and a 16:9 one (1280 × 720), and in English on a 4:3 one. Every
// picture is written to VELORAK_SCREENSHOT_DIR (default: screenshots/ui under the build directory)
// so people can look at them; a few are compared with the golden pictures in tests/ui_gl/golden,
// and VELORAK_UPDATE_GOLDEN=1 writes those afresh instead of comparing.
//
//   VELORAK_SCREENSHOT_DIR=/tmp/ui build/tests/ui_gl_tests

#include "BKDialog.h"
#include "BKLockWithCompleteDlg.h"
#include "BKSkipPlusDlg.h"
#include "MXSettingView.h"
#include "MXUtility.h"
#include "SHBadgeNumber.h"
#include "SHBgLayer.h"
#include "SHDialogQueue.h"
#include "SHIndicator.h"
#include "SHLanguages.h"
#include "SHScrollPage.h"
#include "SHUtility.h"
#include "ScreenshotTest.h"
#include "VXImageLabelSpriteFormated.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Scene.h"
#include "engine/Texture2D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kChannelTolerance = 10;      // per colour channel, 0–255
constexpr double kOutlierFraction = 0.004; // pixels allowed past it (text edges)
constexpr int kPopFrames = 24;             // the grow-in animation takes 0.3 s

class UiScreenshotTest : public ScreenshotTest {
protected:
    UiScreenshotTest() : ScreenshotTest("screenshots/ui") {}

    void SetUp() override {
        m_host.setText("getAppVersion", "1.0.3");
        ScreenshotTest::SetUp();
    }

    /// A scene with the lobby's background, built on, run through the grow-in and drawn; the
    /// last frame is written as NAME_<language>_<size>.png and returned.
    engine::Image shoot(const std::string& name, const std::function<void(engine::Scene*)>& build) {
        engine::Director* director = engine::Director::getInstance();
        engine::Scene* scene = engine::Scene::create();
        if (SHUI::SHBgLayer* background = SHUI::SHBgLayer::create("lobby/bg.png")) {
            scene->addChild(background);
        }
        director->runWithScene(scene);
        director->mainLoop(1.0f / 60);
        build(scene);
        for (int i = 0; i < kPopFrames; ++i) {
            director->mainLoop(1.0f / 60);
            m_renderer->present();
        }
        engine::Image frame = ScreenshotTest::shoot(name);
        director->reset();
        SHUI::SHDialogQueue::purgeSharedQueue();
        return frame;
    }

    /// Compares with the golden picture of the same name (or writes it). Goldens are kept for the
    /// 480 × 320 window only (and one language where the picture has no text); the other shapes
    /// are checked by their own pixel probes and looked at in the screenshots.
    void compareWithGolden(const std::string& name, const engine::Image& frame,
                           bool perLanguage = true) {
        if (GetParam().width != 480 || (!perLanguage && std::string(GetParam().language) != "en")) {
            return;
        }
        const fs::path golden = fs::path(VELORAK_SOURCE_DIR) / "tests/ui_gl/golden" /
                                (name + "_" + shotName(GetParam()) + ".png");
        const char* update = std::getenv("VELORAK_UPDATE_GOLDEN");
        if (update != nullptr && std::string(update) == "1") {
            fs::create_directories(golden.parent_path());
            ASSERT_TRUE(frame.savePng(golden.string()));
            return;
        }
        const engine::Image expected = engine::Image::load(golden.string());
        ASSERT_EQ(expected.width, frame.width) << golden;
        ASSERT_EQ(expected.height, frame.height) << golden;
        std::size_t outliers = 0;
        for (std::size_t i = 0; i < frame.pixels.size(); i += 4) {
            for (int c = 0; c < 3; ++c) {
                if (std::abs(int(frame.pixels[i + c]) - int(expected.pixels[i + c])) >
                    kChannelTolerance) {
                    ++outliers;
                    break;
                }
            }
        }
        const double share = double(outliers) / double(frame.pixels.size() / 4);
        EXPECT_LE(share, kOutlierFraction) << name << " differs from " << golden;
    }
};

std::string text(const char* key) {
    return SHLanguages::curLanguages()->valueForString(key);
}

TEST_P(UiScreenshotTest, MessageDialogs) {
    struct Case {
        const char* name;
        unsigned buttons;
        bool quitStyle;
        bool golden;
    };
    const std::vector<Case> cases = {
        {"alert_ok", kBKDialogMaskOK, false, false},
        {"alert_close", kBKDialogMaskClose, false, false},
        {"alert_ok_cancel", kBKDialogMaskOK | kBKDialogMaskClose, false, true},
        {"alert_quit", kBKDialogMaskOK | kBKDialogMaskClose, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::Image frame = shoot(c.name, [&](engine::Scene*) {
            MXUtility::alert(text("Update"), text("The new version is released, please update!"),
                             c.buttons, nullptr, 0, c.quitStyle);
        });
        if (c.golden) {
            compareWithGolden(c.name, frame);
        }
    }
}

TEST_P(UiScreenshotTest, FixedDialogs) {
    shoot("lock", [](engine::Scene*) { MXUtility::showLockWithComplete(); });
    shoot("skip_plus", [](engine::Scene*) {
        SHUI::SHDialogQueue::shareQueue()->addDialog(BKSkipPlusDlg::create(3, 1));
    });
    const engine::Image settings = shoot("settings", [](engine::Scene*) {
        SHUI::SHDialogQueue::shareQueue()->insertDialog(MXSettingView::create(), 0);
    });
    compareWithGolden("settings", settings);
    shoot("activity",
          [](engine::Scene*) { MXUtility::showActivity(true, text("Please wait a moment...")); });
}

TEST_P(UiScreenshotTest, GlyphLabelsPagesAndBadges) {
    engine::Rect view; // the paged view's window, in window design units
    const engine::Image frame = shoot("widgets", [&view](engine::Scene* scene) {
        // The design area, placed as the screens place theirs.
        engine::Layer* layer = engine::Layer::create();
        layer->setContentSize(engine::Size(480, 320));
        SHSupports::SHUtility::scaleLayerToMiddleBottom(layer, engine::Size(480, 320));
        scene->addChild(layer);
        using Factory = VXImageLabelSpriteFormated* (*)(int, int, unsigned, unsigned);
        const std::vector<std::pair<Factory, const char*>> fonts = {
            {&MXUtility::font_life_num, "x5"},    {&MXUtility::font_n_stage_3, "3"},
            {&MXUtility::font_n_stage_1, "4"},    {&MXUtility::font_n_lv, "1-S12"},
            {&MXUtility::font_n_gk, "12/40"},     {&MXUtility::font_n_fs, "12s05"},
            {&MXUtility::font_level_num, "2-11"}, {&MXUtility::font_gk_number, "s-3"},
        };
        float y = 300;
        for (const auto& [factory, sample] : fonts) {
            VXImageLabelSpriteFormated* label = factory(1, 1, 0, 0);
            label->setText(sample);
            label->setPosition(engine::Vec2(100, y - 30));
            layer->addChild(label);
            y -= 36;
        }
        // Three pages of a paged view, the middle one showing; the neighbours are clipped.
        SHUI::SHScrollPage* pages = SHUI::SHScrollPage::create(engine::Size(240, 160));
        pages->setPosition(engine::Vec2(210, 90));
        const engine::Color4B colours[] = {
            {200, 60, 60, 255}, {60, 160, 60, 255}, {60, 60, 200, 255}};
        for (const engine::Color4B& colour : colours) {
            engine::Layer* page = engine::Layer::create();
            engine::LayerColor* fill = engine::LayerColor::create(colour, 220, 140);
            fill->setPosition(engine::Vec2(10, 10));
            page->addChild(fill);
            pages->addPage(page);
        }
        SHUI::SHIndicator* dots =
            SHUI::SHIndicator::create("lobby/dian2.png", "lobby/dian1.png", 3, 0, 5);
        dots->setPosition(engine::Vec2(330, 70));
        pages->setIndicatorDelegate(dots);
        pages->gotoPage(1, 0);
        layer->addChild(pages);
        layer->addChild(dots);
        view = pages->getViewRect();
        SHUI::SHBadgeNumber* badge = SHUI::SHBadgeNumber::create("", 120, "Helvetica-Bold", 16,
                                                                 engine::Color3B{255, 240, 85}, 99);
        badge->setPosition(engine::Vec2(330, 290));
        layer->addChild(badge);
    });
    // Clipping: left and right of the view's window only the background shows, never the
    // neighbouring pages' red or blue; inside it the middle page's green.
    const float scale = float(frame.height) / 320; // pixels per design unit
    const int row = int((320 - view.getMidY()) * scale);
    for (float x : {view.getMinX() - 5, view.getMaxX() + 5}) {
        const engine::Color4B pixel = at(frame, int(x * scale), row);
        EXPECT_FALSE(pixel.r > 150 && pixel.g < 100 && pixel.b < 100) << "red page at x " << x;
        EXPECT_FALSE(pixel.b > 150 && pixel.r < 100 && pixel.g < 100) << "blue page at x " << x;
    }
    const engine::Color4B middle = at(frame, int(view.getMidX() * scale), row);
    EXPECT_TRUE(middle.g > 120 && middle.r < 100) << "the middle page shows";
    compareWithGolden("widgets", frame, false);
}

INSTANTIATE_TEST_SUITE_P(Windows, UiScreenshotTest,
                         ::testing::Values(Shot{480, 320, "en"}, Shot{480, 320, "zh"},
                                           Shot{1280, 720, "en"}, Shot{1280, 720, "zh"},
                                           Shot{1024, 768, "en"}),
                         ShotNamer());

} // namespace
