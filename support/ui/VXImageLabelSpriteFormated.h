#pragma once

#include "VXImageLabelSprite.h"

/// A glyph label that remembers its logical text and skips the rebuild when it is set to the
/// same text again. Max length and remainder are kept for callers; every label of the game has
/// both 0, which shows the text unchanged.
class VXImageLabelSpriteFormated : public VXImageLabelSprite {
public:
    /// A new autoreleased label with these settings and no text; nullptr on failure.
    static VXImageLabelSpriteFormated* create(int fileType, int alignment, unsigned maxLength,
                                              unsigned remainder);

    /// Nothing when `text` is the logical text; otherwise stores it and displays it.
    void setText(const std::string& text) override;
    /// Lays `text` out unless it is the text laid out now.
    void displayString(const std::string& text);
    /// The logical text (the value last given to setText).
    const std::string& getText() const override { return m_logicalText; }

    virtual unsigned getMaxLength() const { return m_maxLength; }
    virtual void setMaxLength(unsigned maxLength) { m_maxLength = maxLength; }
    virtual unsigned getRemainder() const { return m_remainder; }
    virtual void setRemainder(unsigned remainder) { m_remainder = remainder; }

protected:
    VXImageLabelSpriteFormated() = default;
    ~VXImageLabelSpriteFormated() override;

    std::string m_logicalText;
    unsigned m_maxLength = 0;
    unsigned m_remainder = 0;
};
