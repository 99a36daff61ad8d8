#include "Answer.h"

#include <json/writer.h>

#include <memory>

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

const Json::StreamWriterBuilder& writerSettings() {
    static const Json::StreamWriterBuilder builder = [] {
        Json::StreamWriterBuilder b;
        b["indentation"] = "";
        b["emitUTF8"] = true;
        // Times are whole microseconds: six decimals write them exactly and briefly.
        b["precision"] = 6;
        b["precisionType"] = "decimal";
        return b;
    }();
    return builder;
}

} // namespace

Answer Answer::success(const std::string& message) {
    return withStatus(1, message, 200);
}

Answer Answer::failure(const std::string& message, int httpStatus) {
    return withStatus(0, message, httpStatus);
}

std::string Answer::text() const {
    return Json::writeString(writerSettings(), body);
}

} // namespace server
