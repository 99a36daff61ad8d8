#include "engine/TableView.h"
#include "engine/Director.h"
#include "engine/InputDriver.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Rows of 309 × 55 like the lives list; even rows are "normal" cells, odd rows "more" cells.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    Size cellSizeForTable(TableView*) override { return {309, 55}; }
    unsigned numberOfCellsInTableView(TableView*) override { return count; }
    TableViewCell* tableCellAtIndex(TableView* table, unsigned idx) override {
        const std::string kind = idx % 2 == 0 ? "normal" : "more";
        TableViewCell* cell = table->dequeueCell(kind);
        if (cell == nullptr) {
            cell = TableViewCell::create(kind);
            cell->setContentSize(cellSizeForTable(table));
            ++created;
        } else {
            ++reused;
            EXPECT_EQ(cell->getIdx(), kTableCellInvalidIndex); // free cells forget their row
        }
        EXPECT_EQ(cell->getReuseIdentifier(), kind);
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override {
        touched.push_back(cell->getIdx());
    }
    unsigned count = 20;
    int created = 0;
    int reused = 0;
    std::vector<unsigned> touched;
};

std::vector<unsigned> indexes(const TableView* table) {
    std::vector<unsigned> result;
    for (const TableViewCell* cell : table->getCellsInUse()) {
        result.push_back(cell->getIdx());
    }
    return result;
}

class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::setCurrent(&m_platform);
        Renderer::setCurrent(&m_renderer);
        m_director->reset();
        m_scene = Scene::create();
        m_director->runWithScene(m_scene);
        frame();
    }
    void TearDown() override {
        m_director->reset();
        Renderer::setCurrent(nullptr);
        Platform::setCurrent(nullptr);
    }
    void frame() { m_director->mainLoop(1 / 60.0f); }
    /// The lives list: 309 × 160 at (86, 97), vertical, top-down, priority −128.
    TableView* makeTable() {
        TableView* table = TableView::create(&m_rows, Size(309, 160));
        table->setDelegate(&m_rows);
        table->setDirection(ScrollViewDirection::Vertical);
        table->setVerticalFillOrder(TableViewVerticalFillOrder::TopDown);
        table->setTouchPriority(-128);
        table->setPosition({86, 97});
        table->reloadData();
        m_scene->addChild(table);
        return table;
    }

    NullPlatform m_platform; // a directory of its own: tests run side by side
    NullRenderer m_renderer;
    Director* m_director = Director::getInstance();
    InputDriver* m_input = InputDriver::getInstance();
    Scene* m_scene = nullptr;
    Rows m_rows;
};

TEST_F(TableViewTest, OnlyVisibleCellsExistTopDownAndAreReusedWhileScrolling) {
    TableView* table = makeTable();
    // 160 points show rows 0, 1 and the top of 2; row 0 is at the top of the view.
    EXPECT_EQ(indexes(table), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(table->getContentSize(), Size(309, 1100));
    const Vec2 top = table->cellAtIndex(0)->convertToWorldSpace({0, 55});
    EXPECT_EQ(top, Vec2(86, 97 + 160));
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 160 - 1100));

    struct Case {
        float scrolled; // points from the top
        std::vector<unsigned> visible;
    };
    const std::vector<Case> cases = {
        {55, {1, 2, 3}},            // row 0 just left at the top
        {80, {1, 2, 3, 4}},         // rows cut at both edges
        {550, {10, 11, 12}},        // far down: everything in between was recycled
        {1100 - 160, {17, 18, 19}}, // the end
        {0, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scrolled);
        table->setContentOffset({0, 160 - 1100 + c.scrolled});
        EXPECT_EQ(indexes(table), c.visible);
        for (TableViewCell* cell : table->getCellsInUse()) {
            EXPECT_EQ(cell->getParent(), table->getContainer());
            EXPECT_EQ(cell->getPosition(), table->offsetFromIndex(cell->getIdx()));
            EXPECT_TRUE(table->isNodeVisible(cell));
        }
    }
    // Never more cells than fit in the view at once, plus the free ones of each kind.
    EXPECT_LE(m_rows.created, 6);
    EXPECT_GT(m_rows.reused, 10);
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 3u);
}

TEST_F(TableViewTest, ReloadKeepsThePlaceAndShortTablesRestAtTheTop) {
    TableView* table = makeTable();
    table->setContentOffset({0, 160 - 1100 + 110}); // rows 2… at the top
    m_rows.count = 30;
    table->reloadData();
    EXPECT_EQ(indexes(table).front(), 2u);
    EXPECT_EQ(table->getContainer()->getChildrenCount(), indexes(table).size());

    m_rows.count = 2; // shorter than the view
    table->reloadData();
    EXPECT_EQ(indexes(table), (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(table->cellAtIndex(0)->convertToWorldSpace({0, 55}), Vec2(86, 97 + 160));

    m_rows.count = 0;
    table->reloadData();
    EXPECT_TRUE(indexes(table).empty());
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 0u);
}

TEST_F(TableViewTest, HorizontalAndBottomUpTablesLayOutAlongTheirAxis) {
    TableView* row = TableView::create(&m_rows, Size(400, 55));
    row->setDirection(ScrollViewDirection::Horizontal); // lays the loaded table out again
    EXPECT_EQ(row->getContentSize(), Size(20 * 309, 55));
    EXPECT_EQ(indexes(row), (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(row->cellAtIndex(1)->getPosition(), Vec2(309, 0));
    row->setContentOffset({-309 * 5, 0});
    EXPECT_EQ(indexes(row), (std::vector<unsigned>{5, 6}));

    TableView* up = TableView::create(&m_rows, Size(309, 110));
    up->setVerticalFillOrder(TableViewVerticalFillOrder::BottomUp);
    up->setContentOffset({0, 0});
    EXPECT_EQ(indexes(up), (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(up->cellAtIndex(0)->getPosition(), Vec2(0, 0));
}

TEST_F(TableViewTest, ATapTouchesTheCellUnderTheFingerAndADragDoesNot) {
    TableView* table = makeTable();
    // Row 1 spans 97 + 160 − 110 … 97 + 160 − 55 on the screen.
    m_input->tap({200, 97 + 160 - 80});
    frame();
    EXPECT_EQ(m_rows.touched, std::vector<unsigned>{1});

    m_input->touchDown(0, {200, 120});
    m_input->touchMove(0, {200, 200});
    frame();
    m_input->touchUp(0, {200, 200});
    frame();
    EXPECT_EQ(m_rows.touched.size(), 1u);
    EXPECT_GT(table->getContentOffset().y, 160 - 1100); // it scrolled instead

    m_input->tap({20, 120}); // beside the table
    frame();
    EXPECT_EQ(m_rows.touched.size(), 1u);
}

} // namespace
