#pragma once

#include "MXColorCell.h"

namespace engine {
class Label;
class Menu;
class MenuItemSprite;
} // namespace engine

class MXLoadMoreCellDelegate;

/// A table cell holding one button: a stretched picture with a bold title (font size half the
/// picture's height). While animating the button gives way to a spinner.
class MXLoadMoreCell : public MXColorCell {
public:
    /// The default pictures "jr/j_more3.png" / "jr/j_more4.png".
    static MXLoadMoreCell* create(const std::string& title, const std::string& reuseIdentifier);
    /// `pressedImage` may be empty. nullptr on failure.
    static MXLoadMoreCell* create(const std::string& title, const std::string& image,
                                  const std::string& pressedImage,
                                  const std::string& reuseIdentifier);
    virtual bool initWithTitle(const std::string& title, const std::string& image,
                               const std::string& pressedImage, const std::string& reuseIdentifier);

    /// Changes the label of every button state.
    void setTitle(const std::string& title);
    /// The button's action: "button.mp3", then the delegate (after `DelayTime` with the spinner
    /// when it is set).
    void loadMore(engine::Ref* sender);
    /// The delayed call to the delegate.
    void delayCall(float dt);
    void startActivity();
    void stopActivity();
    void setIsAnimating(bool animating);
    bool getIsAnimating() const { return m_isAnimating; }
    void setDelayTime(float seconds) { m_delayTime = seconds; }
    float getDelayTime() const { return m_delayTime; }
    /// Not owned.
    void setDelegate(MXLoadMoreCellDelegate* delegate) { m_delegate = delegate; }
    MXLoadMoreCellDelegate* getDelegate() const { return m_delegate; }

    void setContentSize(engine::Size size) override;
    void onEnter() override;
    void onExit() override;

    engine::MenuItemSprite* getButton() const { return m_button; }
    engine::Label* getTitleLabel() const { return m_titleLabel; }
    engine::Sprite* getSpinner() const { return m_spinner; }

protected:
    MXLoadMoreCell() = default;
    ~MXLoadMoreCell() override;

    float m_delayTime = 0;
    MXLoadMoreCellDelegate* m_delegate = nullptr;
    bool m_isAnimating = false;
    std::string m_image;
    std::string m_pressedImage;
    engine::Menu* m_menu = nullptr;
    engine::MenuItemSprite* m_button = nullptr;
    engine::Label* m_titleLabel = nullptr;
    engine::Label* m_pressedTitleLabel = nullptr;
    engine::Sprite* m_spinner = nullptr;
};
