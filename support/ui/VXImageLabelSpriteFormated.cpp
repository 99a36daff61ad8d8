/*
 * Spares the glyph label needless rebuilds with two comparisons: setText checks the logical text,
 * then displayString checks the text laid out.
 */
#include "VXImageLabelSpriteFormated.h"

VXImageLabelSpriteFormated* VXImageLabelSpriteFormated::create(int fileType, int alignment,
                                                               unsigned maxLength,
                                                               unsigned remainder) {
    auto* label = new VXImageLabelSpriteFormated;
    if (!label->init()) {
        label->release();
        return nullptr;
    }
    label->m_fileType = fileType;
    label->m_alignment = alignment;
    label->m_maxLength = maxLength;
    label->m_remainder = remainder;
    return engine::autoreleased(label);
}

VXImageLabelSpriteFormated::~VXImageLabelSpriteFormated() = default;

void VXImageLabelSpriteFormated::setText(const std::string& text) {
    if (text == m_logicalText) {
        return;
    }
    m_logicalText = text;
    displayString(text);
}

void VXImageLabelSpriteFormated::displayString(const std::string& text) {
    if (text == m_text) {
        return;
    }
    // The qualified call matters: setText has already stored the logical text, so a virtual call
    // would come back to the override, find the text equal and lay nothing out.
    VXImageLabelSprite::setText(text);
}
