// velorak-widgets-demo: drives a menu and a table view with scripted touches, headless, and
// prints what happens.

#include "CommandLine.h"

#include "engine/Director.h"
#include "engine/InputDriver.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/TableView.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kFrameSeconds = 1.0f / 60;
constexpr unsigned kRows = 12;
constexpr Size kCellSize{300, 40};   // points
constexpr Size kTableSize{300, 160}; // points: four rows at a time
// The table covers x 150 to 450 and y 20 to 180, so scripted touches at x = 300 fall on it and
// those at x = 60 fall on the menu items.
constexpr Vec2 kTablePosition{150, 20};

constexpr const char* kHelp =
    "usage: velorak-widgets-demo [--help]\n"
    "\n"
    "Runs a small screen of Velorak's engine widgets headless (null renderer, 480 x 320\n"
    "design units): a menu with a button and an on/off toggle, and a table of 12 rows\n"
    "of system-font labels. Scripted touches go through the same input queue as the\n"
    "window's: a tap on the button, a press that slides off it, two taps on the toggle,\n"
    "a drag that scrolls the table and a tap on a row. It prints every activation, the\n"
    "rows the table holds after each step and how many cells it had to create.\n";

/// The screen: menu handlers, and the table's data source and delegate.
class DemoLayer : public Layer, public TableViewDataSource, public TableViewDelegate {
public:
    // Returns null if init() fails, after dropping the new layer's reference. On success the layer
    // is autoreleased, so the caller must attach it to a parent to keep it.
    static DemoLayer* create() {
        auto* layer = new DemoLayer;
        if (!layer->init()) {
            layer->release();
            return nullptr;
        }
        return autoreleased(layer);
    }

    bool init() override {
        if (!Layer::init()) {
            return false;
        }
        auto* play = MenuItemLabel::create(Label::create("Play", "Helvetica-Bold", 20), this,
                                           menu_selector(&DemoLayer::onPlay));
        play->setPosition({60, 260});
        // The order of the items matters: onSound() reads index 0 as on and index 1 as off.
        auto* sound = MenuItemToggle::createWithTarget(
            this, menu_selector(&DemoLayer::onSound),
            {MenuItemLabel::create(Label::create("Sound: on", "Helvetica", 16)),
             MenuItemLabel::create(Label::create("Sound: off", "Helvetica", 16))});
        sound->setPosition({60, 200});
        Menu* menu = Menu::createWithArray({play, sound});
        // With the menu at the origin, item positions equal the screen coordinates that main()
        // taps, such as {60, 260} for "Play".
        menu->setPosition({0, 0});
        addChild(menu, 1);

        // The data source methods below use only constants, m_cellsCreated and the table passed
        // in, so they do not depend on m_table being set yet.
        m_table = TableView::create(this, kTableSize);
        m_table->setDelegate(this);
        m_table->setTouchPriority(kMenuHandlerPriority);
        m_table->setPosition(kTablePosition);
        addChild(m_table);
        return true;
    }

    void onPlay(Ref*) { std::puts("  menu: \"Play\" activated"); }
    void onSound(Ref* sender) {
        // The cast holds because only the toggle is created with this handler.
        const auto* toggle = static_cast<MenuItemToggle*>(sender);
        std::printf("  menu: sound switched %s\n", toggle->getSelectedIndex() == 0 ? "on" : "off");
    }

    Size cellSizeForTable(TableView*) override { return kCellSize; }
    unsigned numberOfCellsInTableView(TableView*) override { return kRows; }
    // Reuses a spare "row" cell if the table has one and builds a new one otherwise. Both paths
    // end by setting the text, because a recycled cell still shows its previous row. Index 0 reads
    // "Friend 1".
    TableViewCell* tableCellAtIndex(TableView* table, unsigned idx) override {
        TableViewCell* cell = table->dequeueCell("row");
        Label* label = nullptr;
        if (cell == nullptr) {
            cell = TableViewCell::create("row");
            cell->setContentSize(kCellSize);
            label = Label::create("", "Helvetica", 14, kCellSize, TextHAlignment::Left,
                                  TextVAlignment::Center);
            label->setAnchorPoint({0, 0});
            // This tag is how the reuse path and tableCellTouched() find the label again, so all
            // three places must agree.
            label->setTag(1);
            cell->addChild(label);
            ++m_cellsCreated;
        } else {
            label = static_cast<Label*>(cell->getChildByTag(1));
        }
        label->setString("Friend " + std::to_string(idx + 1));
        return cell;
    }
    // Prints the zero-based index beside the one-based text: index 8 gives row 8 and "Friend 9".
    void tableCellTouched(TableView*, TableViewCell* cell) override {
        const auto* label = static_cast<Label*>(cell->getChildByTag(1));
        std::printf("  table: row %u touched (\"%s\")\n", cell->getIdx(),
                    label->getString().c_str());
    }

    // Joins the indices in the order the table holds them, so cells 3 and 4 print as [3, 4] and no
    // cells as []. Needs m_table, which init() sets.
    void report() const {
        std::string rows;
        for (const TableViewCell* cell : m_table->getCellsInUse()) {
            rows += (rows.empty() ? "" : ", ") + std::to_string(cell->getIdx());
        }
        std::printf("  table: offset y %.1f, rows in use [%s], cells created %d\n",
                    double(m_table->getContentOffset().y), rows.c_str(), m_cellsCreated);
    }

private:
    TableView* m_table = nullptr;
    // Counts only cells built from scratch, so reused cells leave it unchanged.
    int m_cellsCreated = 0;
};

void frames(int count) {
    for (int i = 0; i < count; ++i) {
        Director::getInstance()->mainLoop(kFrameSeconds);
    }
}

} // namespace

int main(int argc, char** argv) {
    CommandLine args("velorak-widgets-demo", kHelp);
    args.optionsOnly();
    // Any value ends the program here, including a status of 0, before the engine is set up.
    if (const std::optional<int> status = args.parse(argc, argv)) {
        return *status;
    }

    // Set-up: headless platform and renderer, one scene with the demo screen.
    NullPlatform platform(
        (std::filesystem::temp_directory_path() / "velorak-widgets-demo/").string());
    // The engine is given pointers to locals of main(), so both are cleared again before main()
    // returns.
    Platform::setCurrent(&platform);
    NullRenderer renderer;
    Renderer::setCurrent(&renderer);
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    DemoLayer* screen = DemoLayer::create();
    scene->addChild(screen);
    director->runWithScene(scene);
    frames(1);
    InputDriver* input = InputDriver::getInstance();

    // The script.
    std::puts("tap on \"Play\":");
    input->tap({60, 260});
    frames(1);
    std::puts("press on \"Play\", slide off and lift (nothing happens):");
    // All three events are queued before one frame runs. The finger lifts 40 points above where it
    // went down.
    input->touchDown(0, {60, 260});
    input->touchMove(0, {60, 300});
    input->touchUp(0, {60, 300});
    frames(1);
    std::puts("tap the sound toggle twice:");
    input->tap({60, 200});
    frames(1);
    input->tap({60, 200});
    frames(1);
    std::puts("the table at rest:");
    screen->report();
    std::puts("drag the table up by 130 points and let it glide to rest:");
    input->touchDown(1, {300, 40});
    // The first move repeats the touch-down point; the 13 after it add up to 130 points. One move
    // per frame makes it a steady drag of 600 points per second.
    for (int y = 40; y <= 170; y += 10) {
        input->touchMove(1, {300, float(y)});
        frames(1);
    }
    input->touchUp(1, {300, 170});
    frames(90);
    screen->report();
    std::puts("tap the row at the top of the view:");
    // This is y = 20 + 160 - 10 = 170, ten points below the table's top edge.
    input->tap({300, kTablePosition.y + kTableSize.height - 10});
    frames(1);
    std::printf("frames run: %llu\n", static_cast<unsigned long long>(director->getTotalFrames()));

    // Tear-down.
    director->reset();
    Renderer::setCurrent(nullptr);
    Platform::setCurrent(nullptr);
    std::error_code ignored;
    // The error_code overload reports failure without throwing, so a directory that is absent or
    // cannot be removed does not change the exit status.
    std::filesystem::remove_all(platform.writableDirectory(), ignored);
    return 0;
}
