#pragma once

#include <json/value.h>

#include <string>

namespace server {

/// One answer of the server: the HTTP status and the JSON document. Every document carries
/// "RESULT" with "STATUS" (1 = success) and "MSG".
struct Answer {
    int httpStatus = 200;
    Json::Value body{Json::objectValue};
    /// The "STATUS" given, for the access log.
    int status = 0;

    /// A success with `message`; the caller adds the record's members to `body`.
    static Answer success(const std::string& message = "");
    /// A refusal: status 0 and a message for the client's developer.
    static Answer failure(const std::string& message, int httpStatus = 200);

    /// The document as compact JSON text.
    std::string text() const;
};

} // namespace server
