#pragma once

#include <string>
#include <string_view>

namespace SHSupports {

/// Percent-encoding of form values.
class SHUrlEncoding {
public:
    /// Every byte except letters, digits and "-", ".", "_", "~" becomes %XX with upper-case
    /// hexadecimal digits; form decoding on the other side gives back exactly the same bytes.
    static std::string encoding(std::string_view text);
};

} // namespace SHSupports
