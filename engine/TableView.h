#pragma once

#include "engine/ScrollView.h"

#include <limits>
#include <string>
#include <vector>

namespace engine {

class TableView;

/// Index of a cell that shows no row.
constexpr unsigned kTableCellInvalidIndex = std::numeric_limits<unsigned>::max();

/// One row (or column) of a table view. Cells are reused: a cell scrolled out of sight goes to
/// the table's free list, from which the data source takes it back (`dequeueCell`) for another
/// index. The reuse identifier keeps cells of different kinds apart.
class TableViewCell : public Node {
public:
    static TableViewCell* create();
    /// A cell of a kind, to be found again with `dequeueCell(identifier)`.
    static TableViewCell* create(const std::string& reuseIdentifier);

    /// The row the cell shows, kTableCellInvalidIndex while it is free.
    unsigned getIdx() const { return m_idx; }
    void setIdx(unsigned idx) { m_idx = idx; }
    /// Forgets the row (the table calls it when the cell goes to the free list).
    virtual void reset() { m_idx = kTableCellInvalidIndex; }
    void setReuseIdentifier(const std::string& identifier) { m_reuseIdentifier = identifier; }
    const std::string& getReuseIdentifier() const { return m_reuseIdentifier; }

protected:
    TableViewCell() = default;
    ~TableViewCell() override;

    unsigned m_idx = kTableCellInvalidIndex;
    std::string m_reuseIdentifier;
};

/// Where a table's rows come from.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource();
    /// Size of the cell at an index, points; by default every cell has `cellSizeForTable`.
    virtual Size tableCellSizeForIndex(TableView* table, unsigned idx);
    /// Size of every cell when all are alike, points.
    virtual Size cellSizeForTable(TableView* table);
    /// The cell for an index: one from `dequeueCell` or a new one (autoreleased).
    virtual TableViewCell* tableCellAtIndex(TableView* table, unsigned idx) = 0;
    /// Number of rows.
    virtual unsigned numberOfCellsInTableView(TableView* table) = 0;
};

/// Hears about touches on a table's cells (and, as a scroll view delegate, its scrolling).
/// Every operation does nothing by default.
class TableViewDelegate : public ScrollViewDelegate {
public:
    /// A finger went down and came up on the cell without dragging.
    virtual void tableCellTouched(TableView* table, TableViewCell* cell);
    /// A finger is down on the cell.
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell);
    /// The finger left the cell or started a drag.
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell);
    /// The cell goes to the free list.
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell);
};

/// Order of the rows of a vertical table.
enum class TableViewVerticalFillOrder : std::uint8_t {
    /// Index 0 at the top.
    TopDown,
    /// Index 0 at the bottom.
    BottomUp,
};

/// A scroll view of rows (vertical) or columns (horizontal) that asks a data source for the
/// cells it shows. Only the cells that are at least partly in the view exist; cells that scroll
/// out of sight are recycled. `reloadData` asks for everything again and keeps the scroll
/// position from the start of the table (the top, or the left), inside the new limits; the first
/// load shows the start. The direction is vertical unless set; vertical tables fill top-down
/// unless set. A tap on a cell (down and up without dragging) goes to the delegate.
class TableView : public ScrollView {
public:
    /// A table over a data source (not owned), view size in points.
    static TableView* create(TableViewDataSource* dataSource, Size viewSize,
                             Node* container = nullptr);

    bool initWithViewSize(Size viewSize, Node* container = nullptr) override;

    void setDataSource(TableViewDataSource* dataSource) { m_dataSource = dataSource; }
    TableViewDataSource* getDataSource() const { return m_dataSource; }
    /// Not owned; also the scroll view delegate.
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getTableDelegate() const { return m_tableDelegate; }
    /// Vertical or horizontal (Both counts as vertical); a loaded table lays out again.
    void setDirection(ScrollViewDirection direction) override;
    void setVerticalFillOrder(TableViewVerticalFillOrder order);
    TableViewVerticalFillOrder getVerticalFillOrder() const { return m_fillOrder; }

    /// Asks the data source for everything again.
    void reloadData();
    /// A free cell (autoreleased, off the table), or nullptr when none is free.
    TableViewCell* dequeueCell();
    /// A free cell with the reuse identifier, or nullptr.
    TableViewCell* dequeueCell(const std::string& identifier);
    /// The cell showing an index, or nullptr when that index is not in sight.
    TableViewCell* cellAtIndex(unsigned idx) const;
    /// Asks the data source for one cell again (when it is in sight).
    void updateCellAtIndex(unsigned idx);
    /// Scrolls so the cell at an index starts the view (as far as the limits allow).
    void scrollToIndex(unsigned idx, bool animated = false);

    /// The cells in sight, by index.
    std::vector<TableViewCell*> getCellsInUse() const;
    std::size_t freeCellCount() const { return m_cellsFree.size(); }
    unsigned numberOfCells() const { return unsigned(m_cellsPositions.size() - 1); }
    /// Origin of a cell's box in the container's coordinates.
    Vec2 offsetFromIndex(unsigned idx) const;
    /// The index whose cell covers a point of the container, or kTableCellInvalidIndex.
    unsigned indexFromOffset(Vec2 containerPoint) const;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    TableView() = default;
    ~TableView() override;

    void didScroll() override;
    /// Recycles the cells that left the view and asks for the ones that came in.
    void layoutCells();
    void recycleCell(TableViewCell* cell);
    void placeCell(TableViewCell* cell, unsigned idx);
    /// Cell sizes along the scrolling axis → start positions, and the container's size.
    void updateCellPositions();
    /// Distance of a point from the start of the table along the scrolling axis.
    float distanceFromStart(Vec2 containerPoint) const;
    bool isVertical() const { return m_direction != ScrollViewDirection::Horizontal; }
    void unhighlightTouched();

    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_tableDelegate = nullptr;
    TableViewVerticalFillOrder m_fillOrder = TableViewVerticalFillOrder::TopDown;
    std::vector<float> m_cellsPositions{0}; // start of each cell along the axis, then the end
    std::vector<RefPtr<TableViewCell>> m_cellsUsed; // in sight, sorted by index
    std::vector<RefPtr<TableViewCell>> m_cellsFree; // oldest first
    RefPtr<TableViewCell> m_touchedCell;
    bool m_loaded = false;
    bool m_inLayout = false;
};

} // namespace engine
