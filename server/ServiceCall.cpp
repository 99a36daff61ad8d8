/*
 * Reads the parameters of one call through its form. `m_error` is the shared state: a failed read
 * fills it and later reads return empty values without touching the form, so a handler can read
 * everything first and test `ok()` once before using a value.
 */
#include "ServiceCall.h"

#include "StoreFailureLog.h"

#include <charconv>

namespace server {

std::string ServiceCall::text(std::string_view name, std::size_t maxBytes, bool required) {
    if (!ok()) {
        return {};
    }
    return m_form.text(name, maxBytes, required, m_error).value_or(std::string());
}

std::string_view ServiceCall::textView(std::string_view name, std::size_t maxBytes, bool required) {
    if (!ok()) {
        return {};
    }
    return m_form.textView(name, maxBytes, required, m_error).value_or(std::string_view());
}

std::uint64_t ServiceCall::unsignedNumber(std::string_view name, std::uint64_t max) {
    if (!ok()) {
        return 0;
    }
    return m_form.unsignedNumber(name, max, m_error).value_or(0);
}

double ServiceCall::realNumber(std::string_view name) {
    if (!ok()) {
        return 0;
    }
    return m_form.realNumber(name, m_error).value_or(0.0);
}

std::vector<std::string> ServiceCall::idList(std::string_view name, std::size_t maxIds) {
    if (!ok()) {
        return {};
    }
    return m_form.idList(name, maxIds, m_error).value_or(std::vector<std::string>());
}

// After an earlier failure `idList` returns nothing, the loop does not run and the first error
// stays. One bad element, such as "0", "-5" or "7x", drops the whole list. `message` must not be
// empty, since `ok()` tests the text.
std::vector<std::int64_t> ServiceCall::numberList(std::string_view name, std::size_t maxIds,
                                                  std::uint64_t max, const char* message) {
    std::vector<std::int64_t> numbers;
    for (const std::string& id : idList(name, maxIds)) {
        std::uint64_t value = 0;
        auto [end, code] = std::from_chars(id.data(), id.data() + id.size(), value);
        if (code != std::errc() || end != id.data() + id.size() || value == 0 || value > max) {
            m_error = message;
            return {};
        }
        // Loses nothing as long as `max` fits a signed 64-bit number.
        numbers.push_back(static_cast<std::int64_t>(value));
    }
    return numbers;
}

Answer ServiceCall::storeFailed(const std::string& path, const DatabaseError& failure) {
    StoreFailureLog::report(path, failure.what());
    return Answer::failure("the server's store is unavailable, try again later", 503);
}

} // namespace server
