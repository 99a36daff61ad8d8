#include "Answer.h"

#include <gtest/gtest.h>

namespace {

TEST(Answer, WritesCompactJsonWithExactTimesAndEscapes) {
    server::Answer answer = server::Answer::success("a \"quoted\" \\ line\n\x01");
    answer.body["T"] = Json::Value(Json::arrayValue);
    // Times keep their short decimal form: 40.1 gains no trailing digits, 1024.0 keeps its ".0"
    // and 0.000001 is not written with an exponent.
    for (double seconds : {40.1, 61.25, 1024.0, 0.000001, 8.78}) {
        answer.body["T"].append(seconds);
    }
    answer.body["N"] = Json::Int64{-12};
    answer.body["B"] = true;
    answer.body["E"] = Json::Value(Json::objectValue);
    answer.body["U"] = "日本";
    // Member names that need escaping or are long go their own way through the writer.
    answer.body["K\"y"] = Json::Value(Json::arrayValue);
    answer.body[std::string(70, 'k')] = "v";
    EXPECT_EQ(answer.text(),
              "{\"B\":true,\"E\":{},\"K\\\"y\":[],\"N\":-12,\"RESULT\":{\"MSG\":\"a "
              "\\\"quoted\\\" \\\\ line\\u000a\\u0001\",\"STATUS\":1},\"T\":[40.1,61.25,1024.0,"
              "0.000001,8.78],\"U\":\"日本\",\"" +
                  std::string(70, 'k') + "\":\"v\"}");
    EXPECT_EQ(server::Answer::failure("no", 404).httpStatus, 404);
    EXPECT_EQ(server::Answer::failure("no").status, 0);
}

} // namespace
