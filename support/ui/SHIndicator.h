#pragma once

#include "SHIndicatorDelegate.h"

#include "engine/Node.h"

#include <string>

namespace SHUI {

/// A row of page dots: one sprite per page (tagged with its page index), the current page's dot
/// in the highlight picture. Invisible for a single page. Anchor in the middle; its content size
/// is the row's.
class SHIndicator : public engine::Node, public SHIndicatorDelegate {
public:
    /// `space` is the gap between dots in points; nullptr when the normal picture cannot be
    /// loaded.
    static SHIndicator* create(const std::string& normalPicture,
                               const std::string& highlightPicture, int totalPages, int currentPage,
                               float space);
    virtual bool initWithPictures(const std::string& normalPicture,
                                  const std::string& highlightPicture, int totalPages,
                                  int currentPage, float space);

    /// Highlights the page's dot (no dot for a page outside the row).
    void gotoPage(int page) override;
    /// gotoPage only when the page differs from the current one.
    void setCurrentPage(int page);
    int getCurrentPage() const { return m_currentPage; }
    int getTotalPages() const { return m_totalPages; }

protected:
    SHIndicator() = default;
    ~SHIndicator() override;

    std::string m_normalPicture;
    std::string m_highlightPicture;
    int m_totalPages = 0;
    int m_currentPage = 0;
};

} // namespace SHUI
