#pragma once

#include "engine/Layer.h"
#include "engine/TableView.h"

/// A layer that is the data source and the delegate of one vertical list: a table view filled
/// from the top that takes touches at the menus' priority (-128). The leaderboard and the lives
/// requests list derive from it and answer for the rows.
class MXTableLayer : public engine::Layer,
                     public engine::TableViewDataSource,
                     public engine::TableViewDelegate {
public:
    /// The list (nullptr before `addTable`).
    engine::TableView* getTableView() const { return m_tableView; }

    /// Touch priority of the list, that of the menus.
    static constexpr int kTouchPriority = -128;

protected:
    MXTableLayer() = default;

    /// Adds the list of `size` design units at `origin` on the layer and loads its rows once
    /// (the data source is asked from here on). False on failure.
    bool addTable(engine::Size size, engine::Vec2 origin);

    engine::TableView* m_tableView = nullptr;
};
