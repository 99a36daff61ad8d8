/*
 * Shows a long row or column of cells inside a scroll view while keeping only the cells in sight
 * attached. reloadData asks the data source for the count and sizes and turns them into running
 * start positions, which the lookups between index, offset and touch point rely on. Scrolling
 * arrives in didScroll, where layoutCells recycles cells that left the view and asks the data
 * source for those that came in. Recycled cells wait in a free list until the data source takes
 * them back with dequeueCell. Touches are first handled by the scroll view, and a press that did
 * not become a drag is reported as a tap.
 */
#include "engine/TableView.h"

#include <algorithm>

namespace engine {

// --- Cell, data source, delegate ---------------------------------------------------------------

TableViewCell* TableViewCell::create() {
    return create("");
}

TableViewCell* TableViewCell::create(const std::string& reuseIdentifier) {
    auto* cell = new TableViewCell;
    if (!cell->init()) {
        // Gives back the reference from `new`; on success that reference goes to the autorelease
        // pool instead.
        cell->release();
        return nullptr;
    }
    cell->setReuseIdentifier(reuseIdentifier);
    return autoreleased(cell);
}

TableViewCell::~TableViewCell() = default;

TableViewDataSource::~TableViewDataSource() = default;

Size TableViewDataSource::tableCellSizeForIndex(TableView* table, unsigned) {
    // Sources with cells of one size override only cellSizeForTable; those with varying sizes
    // override this method.
    return cellSizeForTable(table);
}

Size TableViewDataSource::cellSizeForTable(TableView*) {
    return {};
}

void TableViewDelegate::tableCellTouched(TableView*, TableViewCell*) {}
void TableViewDelegate::tableCellHighlight(TableView*, TableViewCell*) {}
void TableViewDelegate::tableCellUnhighlight(TableView*, TableViewCell*) {}
void TableViewDelegate::tableCellWillRecycle(TableView*, TableViewCell*) {}

// --- TableView ---------------------------------------------------------------------------------

TableView* TableView::create(TableViewDataSource* dataSource, Size viewSize, Node* container) {
    auto* table = new TableView;
    if (!table->initWithViewSize(viewSize, container)) {
        table->release();
        return nullptr;
    }
    // Must come before reloadData, which reads the cell count and sizes from it.
    table->setDataSource(dataSource);
    if (dataSource != nullptr) {
        table->reloadData();
    }
    return autoreleased(table);
}

TableView::~TableView() = default;

bool TableView::initWithViewSize(Size viewSize, Node* container) {
    if (!ScrollView::initWithViewSize(viewSize, container)) {
        return false;
    }
    m_direction = ScrollViewDirection::Vertical;
    m_fillOrder = TableViewVerticalFillOrder::TopDown;
    // The list has one entry more than there are cells, the last being the total length. A single
    // 0 therefore means an empty table, and back() is valid from the start.
    m_cellsPositions.assign(1, 0.0f);
    return true;
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    // Kept here for the cell notices as well as in the base class, which gets the same object.
    m_tableDelegate = delegate;
    ScrollView::setDelegate(delegate);
}

void TableView::setDirection(ScrollViewDirection direction) {
    if (direction == m_direction) {
        return;
    }
    // The direction changes before the reload, because positions and content size are measured
    // along the new axis.
    ScrollView::setDirection(direction);
    if (m_loaded) {
        m_loaded = false; // the old place means nothing along the other axis: show the start
        reloadData();
    }
}

void TableView::setVerticalFillOrder(TableViewVerticalFillOrder order) {
    if (order == m_fillOrder) {
        return;
    }
    m_fillOrder = order;
    if (m_loaded) {
        m_loaded = false; // show the start, now at the other end
        reloadData();
    }
}

void TableView::updateCellPositions() {
    const unsigned count =
        m_dataSource != nullptr ? m_dataSource->numberOfCellsInTableView(this) : 0;
    m_cellsPositions.assign(std::size_t(count) + 1, 0.0f);
    float position = 0;
    // Stores running sums: cells 40, 60 and 50 long give 0, 40, 100, 150, so cell i reaches from
    // entry i up to entry i + 1.
    for (unsigned i = 0; i < count; ++i) {
        m_cellsPositions[i] = position;
        const Size size = m_dataSource->tableCellSizeForIndex(this, i);
        // A negative size counts as 0, which keeps the positions ascending, as the binary searches
        // need.
        position += std::max(0.0f, isVertical() ? size.height : size.width);
    }
    m_cellsPositions[count] = position;
    ScrollView::setContentSize(isVertical() ? Size(m_viewSize.width, position)
                                            : Size(position, m_viewSize.height));
}

float TableView::distanceFromStart(Vec2 containerPoint) const {
    if (!isVertical()) {
        return containerPoint.x;
    }
    if (m_fillOrder == TableViewVerticalFillOrder::TopDown) {
        // y grows upwards while a top-down table starts at the top: with a total of 150, y = 150
        // is distance 0 and y = 20 is distance 130.
        return m_cellsPositions.back() - containerPoint.y;
    }
    return containerPoint.y;
}

Vec2 TableView::offsetFromIndex(unsigned idx) const {
    if (idx >= numberOfCells()) {
        return {};
    }
    if (!isVertical()) {
        return {m_cellsPositions[idx], 0};
    }
    if (m_fillOrder == TableViewVerticalFillOrder::TopDown) {
        // A cell is placed by its bottom edge, which in a top-down table is where the next cell
        // starts. With a total of 150, a first cell 40 high sits at y = 110.
        return {0, m_cellsPositions.back() - m_cellsPositions[idx + 1]};
    }
    return {0, m_cellsPositions[idx]};
}

unsigned TableView::indexFromOffset(Vec2 containerPoint) const {
    const float d = distanceFromStart(containerPoint);
    if (numberOfCells() == 0 || d < 0 || d >= m_cellsPositions.back()) {
        return kTableCellInvalidIndex;
    }
    // Finds the last start position not beyond `d`. With positions 0, 40, 100, 150, a distance of
    // 40 finds the entry 100 at place 2 and gives cell 1. Cells of length 0 are passed over, as
    // nothing can lie on them.
    auto it = std::upper_bound(m_cellsPositions.begin(), m_cellsPositions.end(), d);
    const auto idx = unsigned(it - m_cellsPositions.begin()) - 1;
    return std::min(idx, numberOfCells() - 1);
}

TableViewCell* TableView::cellAtIndex(unsigned idx) const {
    for (const auto& cell : m_cellsUsed) {
        if (cell->getIdx() == idx) {
            return cell.get();
        }
    }
    // Only cells in use are searched, so a valid index that is out of sight also gives nullptr.
    return nullptr;
}

std::vector<TableViewCell*> TableView::getCellsInUse() const {
    std::vector<TableViewCell*> cells;
    for (const auto& cell : m_cellsUsed) {
        cells.push_back(cell.get());
    }
    return cells;
}

TableViewCell* TableView::dequeueCell() {
    // Takes the cell that has been free longest, whatever its identifier; nullptr tells the data
    // source to create one.
    if (m_cellsFree.empty()) {
        return nullptr;
    }
    TableViewCell* cell = m_cellsFree.front().get();
    // The free list held the last reference: hand it over to the autorelease pool.
    cell->retain();
    m_cellsFree.erase(m_cellsFree.begin());
    return autoreleased(cell);
}

TableViewCell* TableView::dequeueCell(const std::string& identifier) {
    auto it = std::find_if(m_cellsFree.begin(), m_cellsFree.end(), [&](const auto& cell) {
        return cell->getReuseIdentifier() == identifier;
    });
    if (it == m_cellsFree.end()) {
        return nullptr;
    }
    TableViewCell* cell = it->get();
    // Retained before the erase, which may drop the last reference to the cell.
    cell->retain();
    m_cellsFree.erase(it);
    return autoreleased(cell);
}

void TableView::recycleCell(TableViewCell* cell) {
    // Keeps the cell alive while it leaves the used list and its parent, which may hold the only
    // references.
    const RefPtr<TableViewCell> keep(cell);
    // The highlight ends first, so the delegate hears of that before the recycling, and both while
    // the cell is still in the used list.
    if (m_touchedCell == cell) {
        unhighlightTouched();
    }
    if (m_tableDelegate != nullptr) {
        m_tableDelegate->tableCellWillRecycle(this, cell);
    }
    m_cellsUsed.erase(std::remove(m_cellsUsed.begin(), m_cellsUsed.end(), keep), m_cellsUsed.end());
    if (cell->getParent() != nullptr) {
        cell->removeFromParentAndCleanup(true);
    }
    // Reset only after the delegate has seen the cell with its old state, and before it can be
    // dequeued.
    cell->reset();
    m_cellsFree.push_back(keep);
}

void TableView::placeCell(TableViewCell* cell, unsigned idx) {
    const RefPtr<TableViewCell> keep(cell);
    // The data source may return a cell still on the free list; it must leave that list or it
    // could be handed out again while in use.
    m_cellsFree.erase(std::remove(m_cellsFree.begin(), m_cellsFree.end(), keep), m_cellsFree.end());
    cell->setIdx(idx);
    // With the anchor at the bottom-left corner, the position is the corner that offsetFromIndex
    // computes.
    cell->setAnchorPoint(Vec2(0, 0));
    cell->setIgnoreAnchorPointForPosition(false);
    cell->setPosition(offsetFromIndex(idx));
    if (cell->getParent() != m_container) {
        if (cell->getParent() != nullptr) {
            // Only moved to another parent, so no cleanup is asked for.
            cell->removeFromParentAndCleanup(false);
        }
        m_container->addChild(cell);
    }
    if (std::find(m_cellsUsed.begin(), m_cellsUsed.end(), keep) == m_cellsUsed.end()) {
        // Inserts by index, so the list is ordered by table position and not by the order of
        // scrolling in.
        auto position = std::upper_bound(
            m_cellsUsed.begin(), m_cellsUsed.end(), idx,
            [](unsigned i, const RefPtr<TableViewCell>& c) { return i < c->getIdx(); });
        m_cellsUsed.insert(position, keep);
    }
}

void TableView::layoutCells() {
    // The data source and delegate are called below and might scroll the table; the flag keeps
    // such a call from starting a second layout inside this one.
    if (m_dataSource == nullptr || m_container == nullptr || m_inLayout) {
        return;
    }
    m_inLayout = true;
    const unsigned count = numberOfCells();
    const float total = m_cellsPositions.back();
    // The view in the container's coordinates.
    const Vec2 p = m_container->getPosition();
    // A scale of 0 counts as 1 to avoid dividing by zero.
    const float sx = m_container->getScaleX() != 0 ? m_container->getScaleX() : 1;
    const float sy = m_container->getScaleY() != 0 ? m_container->getScaleY() : 1;
    const Vec2 low(-p.x / sx, -p.y / sy);
    const Vec2 high((m_viewSize.width - p.x) / sx, (m_viewSize.height - p.y) / sy);
    // Example for a top-down table of 20 cells, each 50 high, in a view 200 high with the
    // container at y = -800: the view covers y 800 to 1000, which is distance 200 to 0, swapped to
    // 0 to 200. The searches below then give cells 0 to 3.
    float from = distanceFromStart(low), to = distanceFromStart(high);
    if (from > to) {
        std::swap(from, to);
    }

    unsigned first = 1, last = 0; // empty range
    if (count > 0 && to > 0 && from < total) {
        auto start = std::upper_bound(m_cellsPositions.begin(), m_cellsPositions.end(),
                                      std::max(from, 0.0f));
        first = std::min(unsigned(start - m_cellsPositions.begin()) - 1, count - 1);
        // A cell that only touches the far edge is not in sight.
        auto end =
            std::lower_bound(m_cellsPositions.begin(), m_cellsPositions.end(), std::min(to, total));
        last = std::min(unsigned(end - m_cellsPositions.begin()) - 1, count - 1);
        // A view of no length would otherwise give an empty range: at distance 50 with cells of
        // 50, `first` is 1 and `last` is 0.
        last = std::max(last, first);
    }

    // A copy, because recycleCell erases from m_cellsUsed during the walk.
    const std::vector<RefPtr<TableViewCell>> used = m_cellsUsed;
    for (const auto& cell : used) {
        const unsigned idx = cell->getIdx();
        // Cells out of sight are recycled before new ones are requested, so the data source can
        // dequeue them straight away.
        if (idx >= count || first > last || idx < first || idx > last) {
            recycleCell(cell.get());
        }
    }
    for (unsigned i = first; first <= last && i <= last; ++i) {
        if (cellAtIndex(i) != nullptr) {
            continue;
        }
        // A null cell leaves its place empty, and the next layout asks for it again.
        if (TableViewCell* cell = m_dataSource->tableCellAtIndex(this, i)) {
            placeCell(cell, i);
        }
    }
    m_inLayout = false;
}

void TableView::reloadData() {
    // Keep the reader's place: how far the view's start edge is from the table's start.
    float scrolled = 0;
    // Measured against the old positions, so this has to precede updateCellPositions. When
    // m_loaded is false the table shows its start.
    if (m_loaded && m_container != nullptr) {
        const Vec2 p = m_container->getPosition();
        const float sx = m_container->getScaleX() != 0 ? m_container->getScaleX() : 1;
        const float sy = m_container->getScaleY() != 0 ? m_container->getScaleY() : 1;
        if (!isVertical()) {
            scrolled = -p.x / sx;
        } else if (m_fillOrder == TableViewVerticalFillOrder::TopDown) {
            // With a total of 1000, a view of 200 and y = -700, the result is 100. If the total
            // becomes 1200, the offset below is 200 - 1100 = -900, again 100 from the start.
            scrolled = m_cellsPositions.back() - (m_viewSize.height - p.y) / sy;
        } else {
            scrolled = -p.y / sy;
        }
        // A table pulled beyond its start is put back at the start.
        scrolled = std::max(scrolled, 0.0f);
    }
    unhighlightTouched();
    // Every used cell is recycled, even one staying in sight, since its content or size may have
    // changed.
    const std::vector<RefPtr<TableViewCell>> used = m_cellsUsed;
    for (const auto& cell : used) {
        recycleCell(cell.get());
    }
    updateCellPositions();
    // Set before didScroll below, which lays out cells only in a loaded table.
    m_loaded = true;
    if (m_container == nullptr) {
        return;
    }
    const float total = m_cellsPositions.back();
    const float sx = m_container->getScaleX(), sy = m_container->getScaleY();
    Vec2 offset;
    if (!isVertical()) {
        offset = Vec2(-scrolled * sx, 0);
    } else if (m_fillOrder == TableViewVerticalFillOrder::TopDown) {
        offset = Vec2(0, m_viewSize.height - (total - scrolled) * sy);
    } else {
        offset = Vec2(0, -scrolled * sy);
    }
    // A running scroll animation aims at a place computed from the old content.
    stopAnimatedScroll();
    // The kept distance may lie beyond the end if the table became shorter, hence the clamping.
    m_container->setPosition(clampOffset(offset));
    didScroll();
}

void TableView::updateCellAtIndex(unsigned idx) {
    if (m_dataSource == nullptr || idx >= numberOfCells()) {
        return;
    }
    if (TableViewCell* old = cellAtIndex(idx)) {
        // Recycled first, so the data source can reuse this very cell for the new content.
        recycleCell(old);
    } else {
        return; // not in sight: it is asked for when it scrolls in
    }
    if (TableViewCell* cell = m_dataSource->tableCellAtIndex(this, idx)) {
        placeCell(cell, idx);
    }
}

void TableView::scrollToIndex(unsigned idx, bool animated) {
    if (idx >= numberOfCells() || m_container == nullptr) {
        return;
    }
    const float start = m_cellsPositions[idx];
    const float total = m_cellsPositions.back();
    const float sx = m_container->getScaleX(), sy = m_container->getScaleY();
    Vec2 offset;
    if (!isVertical()) {
        offset = Vec2(-start * sx, 0);
    } else if (m_fillOrder == TableViewVerticalFillOrder::TopDown) {
        // Puts the cell's top edge at the view's top: with a total of 1000, a view of 200 and a
        // start of 300, y is 200 - 700 = -500.
        offset = Vec2(0, m_viewSize.height - (total - start) * sy);
    } else {
        offset = Vec2(0, -start * sy);
    }
    setContentOffset(clampOffset(offset), animated);
}

void TableView::didScroll() {
    if (m_loaded) {
        // Cells are updated before the base class acts, so whatever it calls finds them matching
        // the new offset.
        layoutCells();
    }
    ScrollView::didScroll();
}

void TableView::unhighlightTouched() {
    if (!m_touchedCell) {
        return;
    }
    const RefPtr<TableViewCell> cell = m_touchedCell;
    // Cleared before the delegate is called, so a nested call returns at once and the notice is
    // given once; the local reference keeps the cell alive meanwhile.
    m_touchedCell = RefPtr<TableViewCell>();
    if (m_tableDelegate != nullptr) {
        m_tableDelegate->tableCellUnhighlight(this, cell.get());
    }
}

bool TableView::onTouchBegan(Touch* touch, Event* event) {
    if (!ScrollView::onTouchBegan(touch, event)) {
        return false;
    }
    const Vec2 point = m_container->convertToNodeSpace(touch->getLocation());
    const unsigned idx = indexFromOffset(point);
    // A touch on no cell is still accepted for scrolling, only without a highlight.
    if (TableViewCell* cell = idx != kTableCellInvalidIndex ? cellAtIndex(idx) : nullptr) {
        m_touchedCell = cell;
        if (m_tableDelegate != nullptr) {
            m_tableDelegate->tableCellHighlight(this, cell);
        }
    }
    return true;
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
    ScrollView::onTouchMoved(touch, event);
    // Once the touch counts as a drag the pressed cell is forgotten, so lifting the finger cannot
    // report a tap.
    if (m_touchedCell && isTouchMoved()) {
        unhighlightTouched();
    }
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
    if (touch != m_touch) {
        return;
    }
    // Delegate calls below may release the table, so it holds itself until the method returns.
    const RefPtr<TableView> keep(this);
    // Read now because unhighlightTouched clears m_touchedCell, and the drag state is taken before
    // the base class ends the touch.
    const RefPtr<TableViewCell> cell = m_touchedCell;
    const bool dragged = isTouchMoved();
    ScrollView::onTouchEnded(touch, event);
    unhighlightTouched();
    if (!cell || dragged || m_tableDelegate == nullptr) {
        return;
    }
    // A tap counts when it is lifted inside the view on the cell it went down on.
    const Vec2 location = touch->getLocation();
    const Vec2 point = m_container->convertToNodeSpace(location);
    // The callbacks above may have recycled or moved the cell, so its parent and index are checked
    // afresh.
    if (getViewRect().containsPoint(location) && cell->getParent() == m_container &&
        indexFromOffset(point) == cell->getIdx()) {
        m_tableDelegate->tableCellTouched(this, cell.get());
    }
}

void TableView::onTouchCancelled(Touch* touch, Event* event) {
    if (touch != m_touch) {
        return;
    }
    // A cancelled touch ends the highlight without reporting a tap.
    unhighlightTouched();
    ScrollView::onTouchCancelled(touch, event);
}

} // namespace engine
