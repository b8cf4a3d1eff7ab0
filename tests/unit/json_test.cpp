// json_test.cpp - JSON values built and serialised, parsed and read by member path, and the texts
// that are no JSON at all.
#include "platform/json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using onlineupload::platform::JsonValue;
using onlineupload::platform::ParseJson;

TEST(JsonBuild, ValuesSerialiseAsCompactJson) {
  struct Case {
    const char* name;
    JsonValue value;
    const char* text;
  };
  JsonValue nested = JsonValue::Object();
  nested.Set("snippet", JsonValue::Object()
                            .Set("title", JsonValue::String("A \"quoted\" title\\"))
                            .Set("tags", JsonValue::Array()
                                             .Append(JsonValue::String("one"))
                                             .Append(JsonValue::String("two"))));
  nested.Set("status", JsonValue::Object().Set("privacyStatus", JsonValue::String("private")));
  const Case cases[] = {
      {"null", JsonValue(), "null"},
      {"empty object", JsonValue::Object(), "{}"},
      {"empty array", JsonValue::Array(), "[]"},
      {"integer", JsonValue::Integer(-9007199254740993), "-9007199254740993"},
      {"large size", JsonValue::Integer(2147483648LL * 4), "8589934592"},
      {"real", JsonValue::Real(1.5), "1.5"},
      {"bools", JsonValue::Array().Append(JsonValue::Bool(true)).Append(JsonValue::Bool(false)),
       "[true,false]"},
      {"control characters and text beyond ASCII",
       JsonValue::String("line\nnext\ttab\x01 caf\xc3\xa9 \xe2\x82\xac"),
       "\"line\\nnext\\ttab\\u0001 caf\xc3\xa9 \xe2\x82\xac\""},
      {"text that is not UTF-8",
       JsonValue::String("a\xff"
                         "b"),
       "\"a\xef\xbf\xbd"
       "b\""},
      {"a member set twice keeps the last",
       JsonValue::Object().Set("n", JsonValue::Integer(1)).Set("n", JsonValue::Integer(2)),
       "{\"n\":2}"},
      {"a null value becomes an object", JsonValue().Set("a", JsonValue::Bool(true)),
       "{\"a\":true}"},
      {"an array takes no member", JsonValue::Array().Set("a", JsonValue::Integer(1)), "[]"},
      {"a string takes no element", JsonValue::String("s").Append(JsonValue::Integer(1)), "\"s\""},
      {"nested", nested,
       "{\"snippet\":{\"tags\":[\"one\",\"two\"],\"title\":\"A \\\"quoted\\\" title\\\\\"},"
       "\"status\":{\"privacyStatus\":\"private\"}}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.Serialise(), c.text) << c.name;
  }
}

// A Google-style error answer and a Vimeo-style upload answer, read by member path.
const char kAnswer[] = R"({
  "error": {"code": 403, "message": "Quota exceeded",
            "errors": [{"domain": "youtube.quota", "reason": "quotaExceeded"}]},
  "upload": {"approach": "tus", "upload_link": "https://files.example/up?sig=a%2Fb&x=1",
             "size": "1024"},
  "quota": {"free": 8589934592, "ratio": 0.25, "big": 18446744073709551615},
  "flags": {"is_transient": true, "empty": null},
  "name": "caf\u00e9 \ud83d\ude00"
})";

TEST(JsonRead, MembersByPath) {
  const std::optional<JsonValue> answer = ParseJson(kAnswer);
  ASSERT_TRUE(answer);
  struct StringCase {
    const char* path;
    std::optional<std::string> expected;
  };
  const StringCase strings[] = {
      {"error.message", "Quota exceeded"},
      {"error.errors.0.reason", "quotaExceeded"},
      {"upload.upload_link", "https://files.example/up?sig=a%2Fb&x=1"},  // verbatim
      {"upload.size", "1024"},
      {"name", "caf\xc3\xa9 \xf0\x9f\x98\x80"},
      {"error.code", std::nullopt},             // a number is no text
      {"error.errors.1.reason", std::nullopt},  // beyond the array
      {"error.errors.00.reason", std::nullopt},
      {"error.errors.x", std::nullopt},
      {"upload.upload_link.more", std::nullopt},
      {"missing", std::nullopt},
      {"", std::nullopt},  // the whole answer is an object
  };
  for (const StringCase& c : strings) {
    EXPECT_EQ(answer->StringAt(c.path), c.expected) << c.path;
  }

  struct IntegerCase {
    const char* path;
    std::optional<int64_t> expected;
  };
  const IntegerCase integers[] = {
      {"error.code", 403},
      {"quota.free", 8589934592LL},
      {"quota.ratio", std::nullopt},  // not a whole number
      {"quota.big", std::nullopt},    // beyond 64 signed bits
      {"upload.size", std::nullopt},  // a text, even of digits
      {"flags.is_transient", std::nullopt},
  };
  for (const IntegerCase& c : integers) {
    EXPECT_EQ(answer->IntegerAt(c.path), c.expected) << c.path;
  }

  EXPECT_EQ(answer->RealAt("quota.ratio"), 0.25);
  EXPECT_EQ(answer->RealAt("error.code"), 403.0);
  EXPECT_EQ(answer->RealAt("name"), std::nullopt);
  EXPECT_EQ(answer->BoolAt("flags.is_transient"), true);
  EXPECT_EQ(answer->BoolAt("error.code"), std::nullopt);
  EXPECT_EQ(answer->SizeAt("error.errors"), 1u);
  EXPECT_EQ(answer->SizeAt("upload"), 3u);
  EXPECT_EQ(answer->SizeAt("name"), std::nullopt);
  ASSERT_TRUE(answer->At("flags.empty"));
  EXPECT_TRUE(answer->At("flags.empty")->IsNull());
  EXPECT_FALSE(answer->At("flags.nothing"));
  const std::optional<JsonValue> first = answer->At("error.errors.0");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->StringAt("domain"), "youtube.quota");
}

TEST(JsonRead, BuiltValuesReadBackAfterSerialising) {
  JsonValue body = JsonValue::Object();
  body.Set("upload", JsonValue::Object().Set("approach", JsonValue::String("tus")));
  body.Set("name", JsonValue::String("\"};{\"injected\":1"));
  const std::optional<JsonValue> read = ParseJson(body.Serialise());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->StringAt("name"), "\"};{\"injected\":1");
  EXPECT_EQ(read->StringAt("upload.approach"), "tus");
  EXPECT_EQ(read->SizeAt(""), 2u);
}

TEST(JsonParse, MalformedTextsAreNoValue) {
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  const std::string tolerableDepth = std::string(200, '[') + std::string(200, ']');
  const std::string cases[] = {
      "",
      "   ",
      "{",
      "{\"a\":1,}",
      "[1,2",
      "[1] trailing",
      "{'a':1}",
      "{\"a\" 1}",
      "01",
      "NaN",
      "\"unterminated",
      "\"bad \xff byte\"",
      "\"lone \\ud800 surrogate\"",
      "<html><body>Bad gateway</body></html>",
      "access_token=abc&expires=5",
      deep,
  };
  for (const std::string& text : cases) {
    EXPECT_FALSE(ParseJson(text)) << text.substr(0, 60);
  }
  EXPECT_TRUE(ParseJson(tolerableDepth));
  EXPECT_TRUE(ParseJson(" {\"a\":[]}\r\n"));
  EXPECT_TRUE(ParseJson("\"[[[[\""));  // brackets inside a text do not nest
}

}  // namespace
