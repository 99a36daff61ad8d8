#pragma once

namespace SHUI {

/// Told by a paged scroll view which page it went to.
class SHIndicatorDelegate {
public:
    virtual ~SHIndicatorDelegate() = default;
    /// The page now shown (0-based; −1 when there are no pages).
    virtual void gotoPage(int page) = 0;
};

} // namespace SHUI
