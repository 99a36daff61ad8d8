/*
 * Lays out one dot sprite per page in a row and marks the current page by swapping pictures.
 * Initialisation creates the dots with the page index as tag, and gotoPage uses those tags to
 * decide which dot gets the highlight picture.
 */
#include "SHIndicator.h"

#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace SHUI {

namespace {
void showPicture(engine::Node* dot, const std::string& picture) {
    auto* sprite = dynamic_cast<engine::Sprite*>(dot);
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(picture);
    // A dot keeps its present picture when the new one cannot be loaded.
    if (sprite == nullptr || texture == nullptr) {
        return;
    }
    const engine::Size size = texture->getContentSize();
    sprite->setTexture(texture);
    sprite->setTextureRect(engine::Rect(0, 0, size.width, size.height));
}
} // namespace

SHIndicator* SHIndicator::create(const std::string& normalPicture,
                                 const std::string& highlightPicture, int totalPages,
                                 int currentPage, float space) {
    auto* indicator = new SHIndicator;
    if (!indicator->initWithPictures(normalPicture, highlightPicture, totalPages, currentPage,
                                     space)) {
        indicator->release();
        return nullptr;
    }
    return engine::autoreleased(indicator);
}

SHIndicator::~SHIndicator() = default;

bool SHIndicator::initWithPictures(const std::string& normalPicture,
                                   const std::string& highlightPicture, int totalPages,
                                   int currentPage, float space) {
    if (!engine::Node::init()) {
        return false;
    }
    // Gives the dot size for the layout and stops initialisation early when the normal picture
    // cannot be loaded; it is not added to the row.
    engine::Sprite* measure = engine::Sprite::create(normalPicture);
    if (measure == nullptr) {
        return false;
    }
    m_normalPicture = normalPicture;
    m_highlightPicture = highlightPicture;
    m_totalPages = totalPages;
    m_currentPage = currentPage;
    setVisible(totalPages > 1);
    const engine::Size dot = measure->getContentSize();
    for (int i = 0; i < totalPages; ++i) {
        engine::Sprite* sprite = engine::Sprite::create(normalPicture);
        // Gives the centre of dot i. With dots 20 wide and a space of 10, dot 2 sits at 2 × 30 +
        // 10 = 70.
        sprite->setPosition(
            engine::Vec2(float(i) * (space + dot.width) + dot.width / 2, dot.height / 2));
        addChild(sprite, 0, i);
    }
    // No child has the tag of a page outside the row, so such a page leaves all dots normal.
    if (engine::Node* current = getChildByTag(currentPage)) {
        showPicture(current, highlightPicture);
    }
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Gaps lie only between dots: three dots 20 wide with a space of 10 take 60 + 20 = 80. Without
    // the test, zero pages would give a width of minus one space.
    const float width =
        totalPages > 0 ? float(totalPages) * dot.width + float(totalPages - 1) * space : 0.0f;
    setContentSize(engine::Size(width, dot.height));
    return true;
}

void SHIndicator::gotoPage(int page) {
    m_currentPage = page;
    // Every dot is set again, which clears the old highlight without having to remember where it
    // was.
    for (engine::Node* dot : getChildren()) {
        showPicture(dot, dot->getTag() == page ? m_highlightPicture : m_normalPicture);
    }
}

void SHIndicator::setCurrentPage(int page) {
    if (page != m_currentPage) {
        gotoPage(page);
    }
}

} // namespace SHUI
