#include "Answer.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace server {

namespace {

Answer withStatus(int status, const std::string& message, int httpStatus) {
    Answer answer;
    answer.httpStatus = httpStatus;
    answer.status = status;
    answer.body["RESULT"]["STATUS"] = status;
    answer.body["RESULT"]["MSG"] = message;
    return answer;
}

// Answers are written by hand: the library's stream writer costs more than the rest of a
// ranking answer together. Times are whole microseconds, so six decimals write them exactly.
void writeDouble(double value, std::string& out) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[64];
    auto [end, code] =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    if (code != std::errc()) {
        out += "null";
        return;
    }
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    while (text.size() > 2 && text.back() == '0' && text[text.size() - 2] != '.') {
        text.remove_suffix(1);
    }
    out += text;
}

void writeString(const std::string& text, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\u00";
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

void writeValue(const Json::Value& value, std::string& out) {
    switch (value.type()) {
    case Json::nullValue:
        out += "null";
        break;
    case Json::intValue:
        out += std::to_string(value.asInt64());
        break;
    case Json::uintValue:
        out += std::to_string(value.asUInt64());
        break;
    case Json::realValue:
        writeDouble(value.asDouble(), out);
        break;
    case Json::stringValue:
        writeString(value.asString(), out);
        break;
    case Json::booleanValue:
        out += value.asBool() ? "true" : "false";
        break;
    case Json::arrayValue: {
        out.push_back('[');
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            if (i > 0) {
                out.push_back(',');
            }
            writeValue(value[i], out);
        }
        out.push_back(']');
        break;
    }
    case Json::objectValue: {
        out.push_back('{');
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) {
                out.push_back(',');
            }
            first = false;
            writeString(it.name(), out);
            out.push_back(':');
            writeValue(*it, out);
        }
        out.push_back('}');
        break;
    }
    }
}

} // namespace

Answer Answer::success(const std::string& message) {
    return withStatus(1, message, 200);
}

Answer Answer::failure(const std::string& message, int httpStatus) {
    return withStatus(0, message, httpStatus);
}

std::string Answer::text() const {
    std::string out;
    out.reserve(256);
    writeValue(body, out);
    return out;
}

} // namespace server
