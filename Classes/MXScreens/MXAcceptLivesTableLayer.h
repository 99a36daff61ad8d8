#pragma once

#include "MXTableLayer.h"

#include <string>
#include <vector>

/// The friends of the lives requests list: those who sent the player lives (accept mode), or,
/// when there are none, those who asked the player for one. A touch on a row flips its
/// selection and posts "NOTIFICATION_LIFESELECTED".
class MXAcceptLivesTableLayer : public MXTableLayer {
public:
    /// Rows from the account's last poll. nullptr on failure.
    static MXAcceptLivesTableLayer* create();
    bool init() override;

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    /// Selects every row.
    void selectAll();
    bool isAllSelected() const { return m_selectedCount == m_uids.size(); }
    bool isAcceptMode() const { return m_acceptMode; }
    unsigned getSelectedCount() const { return m_selectedCount; }
    /// The selected rows' game user ids, in row order.
    std::vector<unsigned> selectedUids() const;
    const std::vector<std::string>& getNicks() const { return m_nicks; }
    /// The text of a row as shown.
    std::string rowText(unsigned row) const;

    static constexpr engine::Size kCellSize{309, 55};
    static constexpr engine::Size kTableSize{309, 160};
    static constexpr engine::Vec2 kTableOrigin{86, 97};
    static constexpr const char* kLifeSelectedNotification = "NOTIFICATION_LIFESELECTED";

protected:
    MXAcceptLivesTableLayer() = default;
    ~MXAcceptLivesTableLayer() override;

    bool m_acceptMode = false;
    std::vector<unsigned> m_uids;
    std::vector<std::string> m_nicks;
    std::vector<bool> m_selected;
    unsigned m_selectedCount = 0;
};
