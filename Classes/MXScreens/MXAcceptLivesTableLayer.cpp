/*
 * Copies the friends to list out of the shared data once, at init(), and serves them as table rows
 * that can be ticked. The ids, nicknames and selection flags are parallel vectors in which one
 * index means the same row, so they must stay equal in length. The number of ticked rows is kept
 * beside the flags and has to change together with them. Touches report through a notification;
 * selecting all rows does not.
 */
#include "MXAcceptLivesTableLayer.h"

#include "BKDataShare.h"
#include "MXLifeCell.h"
#include "MXScreenTexts.h"
#include "SHLanguages.h"

#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"

MXAcceptLivesTableLayer* MXAcceptLivesTableLayer::create() {
    auto* layer = new MXAcceptLivesTableLayer;
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    return engine::autoreleased(layer);
}

MXAcceptLivesTableLayer::~MXAcceptLivesTableLayer() = default;

bool MXAcceptLivesTableLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    const BKDataShare* share = BKDataShare::shareData();
    // Gifts take precedence: with 2 gifts and 3 requests, the 2 gifts are listed and the requests
    // are left out.
    m_acceptMode = !share->getLifeGifts().friends.empty();
    for (const BKDataGame& game :
         m_acceptMode ? share->getLifeGifts().friends : share->getLifeAsks().friends) {
        m_uids.push_back(game.uid);
        m_nicks.push_back(game.nick);
    }
    m_selected.assign(m_uids.size(), false);
    // Comes last, so a table that asks for its rows while being built finds the vectors filled.
    return addTable(kTableSize, kTableOrigin);
}

engine::Size MXAcceptLivesTableLayer::cellSizeForTable(engine::TableView*) {
    return kCellSize;
}

unsigned MXAcceptLivesTableLayer::numberOfCellsInTableView(engine::TableView*) {
    return static_cast<unsigned>(m_uids.size());
}

std::string MXAcceptLivesTableLayer::rowText(unsigned row) const {
    if (row >= m_nicks.size()) {
        return {};
    }
    const std::string format = SHLanguages::curLanguages()->valueForString(
        m_acceptMode ? "%s Give you an extra life" : "Send an extra life to %s");
    return MXScreenTexts::fillTexts(format, {m_nicks[row]});
}

engine::TableViewCell* MXAcceptLivesTableLayer::tableCellAtIndex(engine::TableView* table,
                                                                 unsigned idx) {
    // A reused cell still shows its former row, so text, bar and check mark are all set again
    // below. The cast gives null both for an empty queue and for a cell of another type.
    auto* cell = dynamic_cast<MXLifeCell*>(table->dequeueCell());
    if (cell == nullptr) {
        cell = MXLifeCell::create();
        if (cell == nullptr) {
            return engine::TableViewCell::create();
        }
        cell->setContentSize(kCellSize);
    }
    cell->setText(rowText(idx));
    cell->setBar(idx % 2 == 1 ? "lobby/Lbar_1.png" : "lobby/Lbar.png");
    cell->getCheckMark()->setVisible(idx < m_selected.size() && m_selected[idx]);
    return cell;
}

void MXAcceptLivesTableLayer::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
    auto* lifeCell = dynamic_cast<MXLifeCell*>(cell);
    if (lifeCell == nullptr) {
        return;
    }
    const unsigned idx = static_cast<unsigned>(lifeCell->getIdx());
    if (idx >= m_selected.size()) {
        return;
    }
    m_selected[idx] = !m_selected[idx];
    lifeCell->getCheckMark()->setVisible(m_selected[idx]);
    // The flag has already been flipped, so it tells the direction: ticking a second row takes the
    // count from 1 to 2, and touching it again takes it back to 1. The notification follows,
    // because its observer reads the new count.
    m_selectedCount = m_selected[idx] ? m_selectedCount + 1 : m_selectedCount - 1;
    engine::NotificationCenter::getInstance()->postNotification(kLifeSelectedNotification);
}

// Changes the data alone; the caller has to reload the table for the check marks to show.
void MXAcceptLivesTableLayer::selectAll() {
    m_selected.assign(m_uids.size(), true);
    m_selectedCount = static_cast<unsigned>(m_uids.size());
}

std::vector<unsigned> MXAcceptLivesTableLayer::selectedUids() const {
    std::vector<unsigned> uids;
    for (std::size_t i = 0; i < m_uids.size(); ++i) {
        if (m_selected[i]) {
            uids.push_back(m_uids[i]);
        }
    }
    return uids;
}
