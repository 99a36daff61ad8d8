#pragma once

#include <initializer_list>
#include <string>

/// Fills the numbers and words into localised texts. The formats come from the language files,
/// so they are never handed to printf: only "%d" (numbers) or "%s" (texts) are replaced, in
/// order, and everything else — a stray "%n" or "%s" in a translation included — stays as
/// written.
class MXScreenTexts {
public:
    /// Replaces each "%d" in turn by the next number; "%d" past the numbers stay.
    static std::string fillNumbers(const std::string& format, std::initializer_list<int> numbers);
    /// Fills `count` into a text written with "%u", as the texts of counts are: the first "%u"
    /// (or "%d") takes it.
    static std::string fillCount(const std::string& format, unsigned count);
    /// Replaces each "%s" in turn by the next text; "%s" past the texts stay.
    static std::string fillTexts(const std::string& format,
                                 std::initializer_list<std::string> texts);
};
