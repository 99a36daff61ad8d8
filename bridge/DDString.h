#pragma once

#include "engine/Ref.h"

#include <string>

/// A text that can travel as a notification's object, e.g. the host's request data posted as
/// DDFacebook::kRequestNotification.
class DDString : public engine::Ref {
public:
    /// An autoreleased object holding `text`.
    static DDString* create(std::string text);

    /// The text.
    const std::string& getText() const { return m_text; }

    explicit DDString(std::string text) : m_text(std::move(text)) {}

private:
    std::string m_text;
};
