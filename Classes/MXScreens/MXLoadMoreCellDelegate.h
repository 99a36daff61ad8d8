#pragma once

class MXLoadMoreCell;

/// Told when the button of a load-more cell is pressed. The default does nothing.
class MXLoadMoreCellDelegate {
public:
    virtual ~MXLoadMoreCellDelegate() = default;
    /// The cell's button was released inside.
    virtual void loadMore(MXLoadMoreCell* /*cell*/) {}
};
