// upload_request_test.cpp - which upload addresses are accepted and how they are split.
#include <gtest/gtest.h>

#include "net/upload_request.h"

namespace onlineupload {
namespace {

struct AddressCase {
  const char16_t* url;
  bool accepted;
  const char16_t* host = u"";
  const char16_t* path = u"";
  const char16_t* query = u"";
  uint32_t port = 0;
};

class SetAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(SetAddressTest, SplitsOrRefuses) {
  const AddressCase& c = GetParam();
  UploadRequest request;
  ASSERT_TRUE(request.SetAddress(u"https://previous.example/old?x=1"));
  EXPECT_EQ(request.SetAddress(c.url), c.accepted);
  if (c.accepted) {
    EXPECT_EQ(request.host, c.host);
    EXPECT_EQ(request.path, c.path);
    EXPECT_EQ(request.query, c.query);
    EXPECT_EQ(request.port, c.port);
  } else {
    EXPECT_EQ(request.host, u"previous.example");
    EXPECT_EQ(request.path, u"/old");
    EXPECT_EQ(request.query, u"?x=1");
    EXPECT_EQ(request.port, 443u);
  }
}

const std::u16string kLongQuery = u"https://h.example/p?" + std::u16string(259, u'q');
const std::u16string kLongestQuery = u"https://h.example/p?" + std::u16string(258, u'q');

INSTANTIATE_TEST_SUITE_P(
    Addresses, SetAddressTest,
    ::testing::Values(
        AddressCase{u"https://up.example/upload?uuid=1&seal=2", true, u"up.example", u"/upload",
                    u"?uuid=1&seal=2", 443},
        AddressCase{u"http://up.example/path", true, u"up.example", u"/path", u"", 80},
        AddressCase{u"http://up.example:443/p", true, u"up.example", u"/p", u"", 443},
        AddressCase{u"https://up.example:80/p", true, u"up.example", u"/p", u"", 80},
        AddressCase{u"https://up.example/p#frag", true, u"up.example", u"/p", u"#frag", 443},
        AddressCase{u"https://up.example/p?a=%20b#f", true, u"up.example", u"/p", u"?a=%20b#f",
                    443},
        AddressCase{u"https://up.example", true, u"up.example", u"", u"", 443},
        AddressCase{kLongestQuery.c_str(), true, u"h.example", u"/p",
                    kLongestQuery.c_str() + 19, 443},
        AddressCase{kLongQuery.c_str(), false},
        AddressCase{u"ftp://up.example/p", false},
        AddressCase{u"HTTPS://up.example/p", false},
        AddressCase{u"Http://up.example/p", false},
        AddressCase{u"https://up.example:8443/p", false},
        AddressCase{u"http://up.example:21/p", false},
        AddressCase{u"https://user:secret@up.example/p", false},
        AddressCase{u"https://user@up.example/p", false},
        AddressCase{u"https://up.example:99999/p", false},
        AddressCase{u"up.example/p", false},
        AddressCase{u"", false}));

TEST(UploadRequestTest, ListsKeepOrderAndDuplicatesAndClearsLeaveAddressAndRate) {
  UploadRequest request;
  EXPECT_EQ(request.rateEstimate, 5600u);
  ASSERT_TRUE(request.SetAddress(u"https://up.example/p"));
  request.AddFormField("title", "a");
  request.AddFormField("title", "b");
  request.AddFilePart(u"file", u"/tmp/x", u"application/octet-stream");
  request.AddHeaderLine(u"Slug: x");
  ASSERT_EQ(request.formFields.size(), 2u);
  EXPECT_EQ(request.formFields[0].value, "a");
  EXPECT_EQ(request.formFields[1].value, "b");

  request.rateEstimate = 777;
  request.ClearHeaderLines();
  request.ClearFormFields();
  request.ClearFileParts();
  EXPECT_TRUE(request.formFields.empty());
  EXPECT_TRUE(request.fileParts.empty());
  EXPECT_TRUE(request.headerLines.empty());
  EXPECT_EQ(request.host, u"up.example");
  EXPECT_EQ(request.rateEstimate, 777u);
}

}  // namespace
}  // namespace onlineupload
