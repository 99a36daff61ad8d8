#pragma once

#include <json/value.h>

#include <string>

namespace server {

/// One answer of the server: the HTTP status and the JSON document. Every document carries
/// "RESULT" with "STATUS" (1 = success) and "MSG"; answers are made by `success`, `failure` or
/// `writtenSuccess`.
struct Answer {
    int httpStatus = 200;
    Json::Value body;
    /// The "STATUS" given, for the access log.
    int status = 0;
    /// The whole document as JSON text, for answers written with `JsonWriter`; when it is not
    /// empty, `body` is not used.
    std::string written;

    /// A success with `message`; the caller adds the record's members to `body`.
    static Answer success(const std::string& message = "");
    /// A refusal: status 0 and a message for the client's developer.
    static Answer failure(const std::string& message, int httpStatus = 200);
    /// A success whose whole document `json` the caller wrote, "RESULT" included.
    static Answer writtenSuccess(std::string json);

    /// The document as compact JSON text.
    std::string text() const;
};

} // namespace server
