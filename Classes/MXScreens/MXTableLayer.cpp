/*
 * Creates the list with this layer as data source and delegate; rows load last, once direction,
 * fill order and delegate are set, because reloadData queries the layer.
 */
#include "MXTableLayer.h"

bool MXTableLayer::addTable(engine::Size size, engine::Vec2 origin) {
    m_tableView = engine::TableView::create(this, size);
    if (m_tableView == nullptr) {
        return false;
    }
    m_tableView->setDirection(engine::ScrollViewDirection::Vertical);
    m_tableView->setVerticalFillOrder(engine::TableViewVerticalFillOrder::TopDown);
    m_tableView->setTouchPriority(kTouchPriority);
    m_tableView->setDelegate(this);
    m_tableView->setPosition(origin);
    addChild(m_tableView);
    m_tableView->reloadData();
    return true;
}
