#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

/// The decoded parameters of one form-encoded request body
/// ("application/x-www-form-urlencoded": name=value pairs joined by "&", "+" for a space, "%XX"
/// for any byte). Reading never throws: a broken body or a bad field comes back as a message
/// meant for the client's developer.
class FormData {
public:
    /// Longest decoded value accepted for any parameter, in bytes.
    static constexpr std::size_t kMaxValueBytes = 64 * 1024;
    /// Most parameters one body may carry.
    static constexpr std::size_t kMaxParameters = 64;

    /// Decodes `body`. Fails (message in `error`) on a broken escape, a parameter without a name,
    /// a name given twice (a value smuggling "&name=" into the body must not override a real
    /// parameter), too many parameters or an oversized value.
    [[nodiscard]] static std::optional<FormData> parse(std::string_view body, std::string& error);

    /// True when the body named the parameter, even with an empty value.
    bool has(std::string_view name) const;

    /// The raw decoded bytes of a parameter (empty when absent); no checks.
    std::string raw(std::string_view name) const;

    /// A text parameter: valid UTF-8 without control characters, at most `maxBytes` bytes.
    /// Absent parameters read as empty when `required` is false.
    [[nodiscard]] std::optional<std::string> text(std::string_view name, std::size_t maxBytes,
                                                  bool required, std::string& error) const;
    /// `text` without a copy: the value as it lies in this form.
    [[nodiscard]] std::optional<std::string_view>
    textView(std::string_view name, std::size_t maxBytes, bool required, std::string& error) const;

    /// An unsigned decimal parameter (digits only, no sign, no spaces) not above `max`.
    [[nodiscard]] std::optional<std::uint64_t>
    unsignedNumber(std::string_view name, std::uint64_t max, std::string& error) const;

    /// A finite decimal number ("61.250000", "-3", "1e2" are all numbers; "nan", "inf", hex and
    /// trailing garbage are not).
    [[nodiscard]] std::optional<double> realNumber(std::string_view name, std::string& error) const;

    /// A JSON array of ids as the game sends them ("[12,40]\n", "[\"abc\"]", "[]"): each element
    /// a number or a string of letters, digits, "_", "-" and "." of at most 64 bytes. At most
    /// `maxIds` elements; repeated ids are dropped, order kept.
    [[nodiscard]] std::optional<std::vector<std::string>>
    idList(std::string_view name, std::size_t maxIds, std::string& error) const;

private:
    /// Where one parameter's decoded name and value lie in `m_text`.
    struct Field {
        std::uint32_t nameBegin = 0;
        std::uint32_t nameSize = 0;
        std::uint32_t valueBegin = 0;
        std::uint32_t valueSize = 0;
    };

    /// The parameter called `name`, or nullptr.
    const Field* find(std::string_view name) const;
    std::string_view nameOf(const Field& field) const {
        return std::string_view(m_text).substr(field.nameBegin, field.nameSize);
    }
    std::string_view valueOf(const Field& field) const {
        return std::string_view(m_text).substr(field.valueBegin, field.valueSize);
    }

    /// Every decoded name and value, one after another: a body costs one buffer, not a node
    /// and two strings per parameter.
    std::string m_text;
    std::array<Field, kMaxParameters> m_fields{};
    std::size_t m_count = 0;
};

/// True when `text` is valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF)
/// and holds no control character (below U+0020, or U+007F).
bool isCleanUtf8(std::string_view text);

} // namespace server
