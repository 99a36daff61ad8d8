/*
 * Builds answers as a JSON tree, or takes them as finished text, and turns either into one string.
 * The status goes both into the tree and into a plain field, so it can be read without searching
 * the body. `text()` prefers the finished text and otherwise walks the tree recursively, writing
 * each value straight into the output.
 */
#include "Answer.h"

#include "JsonWriter.h"

namespace server {

namespace {

Answer withStatus(int status, const std::string& message, int httpStatus) {
    Answer answer;
    answer.httpStatus = httpStatus;
    answer.status = status;
    answer.body = Json::Value(Json::objectValue);
    answer.body["RESULT"]["STATUS"] = status;
    answer.body["RESULT"]["MSG"] = message;
    return answer;
}

// Answers are written by hand: the library's stream writer costs more than the rest of a
// ranking answer together.
void writeValue(const Json::Value& value, JsonWriter& out) {
    switch (value.type()) {
    case Json::nullValue:
        out.null();
        break;
    case Json::intValue:
        out.value(static_cast<std::int64_t>(value.asInt64()));
        break;
    case Json::uintValue:
        out.unsignedValue(value.asUInt64());
        break;
    case Json::realValue:
        out.value(value.asDouble());
        break;
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        // The begin and end pointers give the length, so a text with zero bytes inside is passed
        // on whole.
        value.getString(&begin, &end);
        out.value(std::string_view(begin, static_cast<std::size_t>(end - begin)));
        break;
    }
    case Json::booleanValue:
        out.value(value.asBool());
        break;
    case Json::arrayValue:
        out.beginArray();
        for (const Json::Value& item : value) {
            writeValue(item, out);
        }
        out.endArray();
        break;
    case Json::objectValue:
        out.beginObject();
        // Members come out in the library's key order, not the order they were added.
        for (auto it = value.begin(); it != value.end(); ++it) {
            out.key(it.name());
            writeValue(*it, out);
        }
        out.endObject();
        break;
    }
}

} // namespace

Answer Answer::success(const std::string& message) {
    return withStatus(1, message, 200);
}

Answer Answer::failure(const std::string& message, int httpStatus) {
    return withStatus(0, message, httpStatus);
}

Answer Answer::writtenSuccess(std::string json) {
    Answer answer;
    // `body` stays null and `httpStatus` keeps its 200; `text()` returns `written` alone.
    answer.status = 1;
    answer.written = std::move(json);
    return answer;
}

std::string Answer::text() const {
    if (!written.empty()) {
        return written;
    }
    std::string out;
    out.reserve(256);
    JsonWriter writer(out);
    writeValue(body, writer);
    return out;
}

} // namespace server
