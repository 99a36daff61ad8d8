/*
 * Scans a format once from left to right and swaps each marker for the next value, so inserted
 * text is never searched for markers itself. The number and count versions turn their values into
 * strings first and share that one scan.
 */
#include "MXScreenTexts.h"

#include <vector>

namespace {
std::string fill(const std::string& format, const char* marker,
                 const std::vector<std::string>& values) {
    std::string result;
    std::size_t next = 0, from = 0;
    while (from < format.size()) {
        const std::size_t at = format.find(marker, from);
        if (at == std::string::npos || next == values.size()) {
            break;
        }
        result.append(format, from, at - from);
        result += values[next++];
        // Both markers in use are two characters long, so the scan resumes right behind the one
        // just replaced.
        from = at + 2;
    }
    result.append(format, from, std::string::npos);
    return result;
}
} // namespace

std::string MXScreenTexts::fillNumbers(const std::string& format,
                                       std::initializer_list<int> numbers) {
    std::vector<std::string> values;
    for (int n : numbers) {
        values.push_back(std::to_string(n));
    }
    return fill(format, "%d", values);
}

std::string MXScreenTexts::fillCount(const std::string& format, unsigned count) {
    std::string numbers = format;
    // Each hit is rewritten in place, so searching again from the same position finds the next
    // one.
    for (std::size_t at = numbers.find("%u"); at != std::string::npos;
         at = numbers.find("%u", at)) {
        numbers[at + 1] = 'd';
    }
    return fillNumbers(numbers, {static_cast<int>(count)});
}

std::string MXScreenTexts::fillTexts(const std::string& format,
                                     std::initializer_list<std::string> texts) {
    return fill(format, "%s", std::vector<std::string>(texts));
}
