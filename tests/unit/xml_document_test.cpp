// xml_document_test.cpp - XmlDocument: loading, held nodes, selection, capacities, narrow values.
#include "util/xml_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "support/guarded_buffer.h"
#include "support/locale_guard.h"
#include "support/start_environment.h"

namespace onlineupload {
namespace {

// The statuses as hosts know them.
constexpr int32_t kOk = 0;
constexpr int32_t kNothingToDo = 1;
constexpr int32_t kEFail = static_cast<int32_t>(0x80004005u);
constexpr int32_t kEInvalidArg = static_cast<int32_t>(0x80070057u);

const char16_t kVimeoQuota[] =
    u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    u"<rsp generated_in=\"0.0123\" stat=\"ok\">\n"
    u"  <user id=\"1234567\" is_plus=\"0\">\n"
    u"    <upload_space free=\"524288000\" max=\"524288000\" used=\"0\"/>\n"
    u"  </user>\n"
    u"</rsp>\n";

const char16_t kProfile[] =
    u"<?xml version='1.0' encoding='UTF-8'?>"
    u"<entry xmlns='http://www.w3.org/2005/Atom' xmlns:yt='http://gdata.youtube.com/schemas/2007'>"
    u"<id>tag:youtube.com,2008:user:joerg</id>"
    u"<yt:maxUploadDuration seconds=' 900.5s'/>"
    u"<yt:username display='J\u00f6rg'>joerg</yt:username>"
    u"</entry>";

class XmlDocumentTest : public ::testing::Test {
 protected:
  void Load(const char16_t* text) {
    int32_t status = -1;
    document.Create(&status);
    ASSERT_EQ(status, kOk);
    ASSERT_EQ(document.LoadXml(text), kOk);
  }
  void TearDown() override { document.Close(); }

  XmlDocument document;
};

TEST_F(XmlDocumentTest, ReadsAttributesOfTheSelectedNode) {
  Load(kVimeoQuota);
  ASSERT_EQ(document.SelectAttributes(document.SelectNode("rsp/user")), kOk);
  char16_t wide[4096];
  uint32_t capacity = 4096;
  ASSERT_EQ(document.GetAttribute("id", wide, &capacity), kOk);
  EXPECT_EQ(std::u16string(wide), u"1234567");
  EXPECT_EQ(capacity, 7u);
  ASSERT_EQ(document.SelectAttributes(document.SelectNode("rsp/user/upload_space")), kOk);
  char narrow[4096];
  capacity = 4096;
  ASSERT_EQ(document.GetAttributeNarrow("free", narrow, &capacity), kOk);
  EXPECT_EQ(std::string(narrow), "524288000");
  EXPECT_EQ(capacity, 9u);
  EXPECT_EQ(document.ClearAttributes(), kOk);
  capacity = 4096;
  EXPECT_EQ(document.GetAttribute("free", wide, &capacity), kNothingToDo);
}

// A value of capacity - 1 characters fits with its terminator, filling the buffer exactly;
// capacity characters do not. Nothing is written past the capacity.
TEST_F(XmlDocumentTest, CapacityProtocol) {
  const std::u16string longValue(4095, u'l');
  Load((u"<r v='abcde' e='' long='" + longValue + u"'/>").c_str());
  ASSERT_EQ(document.SelectAttributes(document.SelectNode("r")), 0);
  struct Case {
    const char* name;
    uint32_t capacity;
    int32_t status;
    std::u16string buffer;
    uint32_t capacityAfter;
  };
  const std::vector<Case> cases = {
      {"v", 7, 0, u"abcde", 5},
      {"v", 6, 0, u"abcde", 5},
      {"v", 5, kEInvalidArg, u"", 5},
      {"v", 1, kEInvalidArg, u"", 5},
      {"e", 1, 0, u"", 0},
      {"long", 4096, 0, longValue, 4095},
      {"long", 4095, kEInvalidArg, u"", 4095},
      {"missing", 100, kEFail, u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << " capacity " << c.capacity);
    testing::GuardedBuffer<char16_t> wide(c.capacity, u'#');
    uint32_t capacity = c.capacity;
    EXPECT_EQ(document.GetAttribute(c.name, wide.Data(), &capacity), c.status);
    EXPECT_EQ(std::u16string(wide.Data(), c.buffer.size() + 1), c.buffer + u'\0');
    EXPECT_EQ(capacity, c.capacityAfter);
    EXPECT_TRUE(wide.GuardIntact());

    testing::GuardedBuffer<char> narrow(c.capacity, '#');
    capacity = c.capacity;
    EXPECT_EQ(document.GetAttributeNarrow(c.name, narrow.Data(), &capacity), c.status);
    EXPECT_EQ(std::string(narrow.Data(), c.buffer.size() + 1),
              std::string(c.buffer.begin(), c.buffer.end()) + '\0');
    EXPECT_EQ(capacity, c.capacityAfter);
    EXPECT_TRUE(narrow.GuardIntact());
  }
}

TEST_F(XmlDocumentTest, NullBufferAsksForTheLengthAndNullCapacityIsRefused) {
  Load(kProfile);
  ASSERT_EQ(document.SelectAttributes(document.SelectNode("entry/yt:username")), kOk);
  uint32_t capacity = 0;
  EXPECT_EQ(document.GetAttribute("display", nullptr, &capacity), kOk);
  EXPECT_EQ(capacity, 4u);
  std::u16string display(capacity + 1, u'#');
  capacity += 1;
  ASSERT_EQ(document.GetAttribute("display", display.data(), &capacity), kOk);
  EXPECT_EQ(display, std::u16string(u"J\u00f6rg") + u'\0');
  capacity = 7;
  EXPECT_EQ(document.GetAttribute("missing", nullptr, &capacity), kEFail);
  EXPECT_EQ(capacity, 0u);
  EXPECT_EQ(document.GetAttribute("display", display.data(), nullptr), kEInvalidArg);
  EXPECT_EQ(document.GetAttributeNarrow("display", nullptr, nullptr), kEInvalidArg);
}

// Narrow values, read and set, use the system code page: the thread's locale does not change them.
// With a declared start environment they are its codeset's bytes.
TEST(SystemCodePageXmlTest, NarrowValuesUseTheSystemCodePage) {
  auto readAndSet = [](const char* locale, std::string& read, std::u16string& set) {
    testing::LocaleGuard guard(locale);
    ASSERT_TRUE(guard.Active());
    XmlDocument document;
    int32_t status = -1;
    document.Create(&status);
    ASSERT_EQ(document.LoadXml(kProfile), 0);
    ASSERT_EQ(document.SelectAttributes(document.SelectNode("entry/yt:username")), 0);
    char narrow[16];
    uint32_t capacity = sizeof narrow;
    ASSERT_EQ(document.GetAttributeNarrow("display", narrow, &capacity), 0);
    read = narrow;
    EXPECT_EQ(capacity, read.size()) << "lengths count bytes";
    ASSERT_EQ(document.SetAttribute("given", "J\xC3\xB6rg"), 0);
    char16_t wide[16];
    capacity = 16;
    ASSERT_EQ(document.GetAttribute("given", wide, &capacity), 0);
    set = wide;
    document.Close();
  };
  std::string readInC, readInUtf8, readOnOtherThread;
  std::u16string setInC, setInUtf8, setOnOtherThread;
  readAndSet("C", readInC, setInC);
  readAndSet("C.UTF-8", readInUtf8, setInUtf8);
  std::thread([&] { readAndSet("C.UTF-8", readOnOtherThread, setOnOtherThread); }).join();
  EXPECT_EQ(readInUtf8, readInC);
  EXPECT_EQ(setInUtf8, setInC);
  EXPECT_EQ(readOnOtherThread, readInC);
  EXPECT_EQ(setOnOtherThread, setInC);
  const std::string declared = testing::DeclaredSystemCodeset();
  if (declared == "UTF-8") {
    EXPECT_EQ(readInC, "J\xC3\xB6rg");
    EXPECT_EQ(setInC, u"J\u00f6rg");
  } else if (declared == "ASCII") {
    EXPECT_EQ(readInC, "J?rg");
    EXPECT_EQ(setInC, u"J??rg");
  }
}

TEST_F(XmlDocumentTest, ProfileEntryUnderADefaultNamespace) {
  Load(kProfile);
  std::u16string text = u"previous";
  EXPECT_EQ(document.GetNodeText("entry/yt:username", text), 1);
  EXPECT_EQ(text, u"joerg");
  EXPECT_EQ(document.GetNodeText("entry/id", text), 1);
  EXPECT_EQ(text, u"tag:youtube.com,2008:user:joerg");
  text = u"previous";
  EXPECT_EQ(document.GetNodeText("entry/yt:playlistId", text), 0);
  EXPECT_EQ(text, u"previous");
  EXPECT_EQ(document.GetNodeText("feed/id", text), 0);

  ASSERT_EQ(document.SelectAttributes(document.SelectNode("entry/yt:maxUploadDuration")), kOk);
  double seconds = -1;
  EXPECT_EQ(document.GetAttributeNumber("seconds", &seconds), kOk);
  EXPECT_EQ(seconds, 900.5);
  seconds = -1;
  EXPECT_EQ(document.GetAttributeNumber("missing", &seconds), kEFail);
  EXPECT_EQ(seconds, 0.0);
}

TEST_F(XmlDocumentTest, WithoutACurrentSetThereIsNothingToDo) {
  Load(u"<r a='1'/>");
  char16_t wide[8] = u"keep";
  char narrow[8] = "keep";
  uint32_t capacity = 8;
  EXPECT_EQ(document.GetAttribute("a", wide, &capacity), kNothingToDo);
  EXPECT_EQ(document.GetAttributeNarrow("a", narrow, &capacity), kNothingToDo);
  EXPECT_EQ(document.SetAttribute("a", "2"), kNothingToDo);
  EXPECT_EQ(std::u16string(wide), u"keep");
  EXPECT_EQ(std::string(narrow), "keep");
  EXPECT_EQ(capacity, 8u);
  double number = -1;
  EXPECT_EQ(document.GetAttributeNumber("a", &number), kNothingToDo);
}

TEST_F(XmlDocumentTest, SelectingANullNodeKeepsTheCurrentSet) {
  Load(u"<r a='1'><c a='2'/></r>");
  ASSERT_EQ(document.SelectAttributes(document.SelectNode("r")), kOk);
  EXPECT_EQ(document.SelectAttributes(document.SelectNode("r/missing")), kEFail);
  char16_t wide[8];
  uint32_t capacity = 8;
  ASSERT_EQ(document.GetAttribute("a", wide, &capacity), kOk);
  EXPECT_EQ(std::u16string(wide), u"1");
}

TEST_F(XmlDocumentTest, SetAttributeAddsToTheCurrentSet) {
  Load(u"<r a='1'/>");
  ASSERT_EQ(document.SelectAttributes(document.SelectNode("r")), kOk);
  EXPECT_EQ(document.SetAttribute("b", "two"), kOk);
  EXPECT_EQ(document.SetAttribute("a", "one"), kOk);
  EXPECT_EQ(document.SetAttribute("", "x"), kEFail);
  char narrow[8];
  uint32_t capacity = 8;
  ASSERT_EQ(document.GetAttributeNarrow("b", narrow, &capacity), kOk);
  EXPECT_EQ(std::string(narrow), "two");
  capacity = 8;
  ASSERT_EQ(document.GetAttributeNarrow("a", narrow, &capacity), kOk);
  EXPECT_EQ(std::string(narrow), "one");
}

TEST(XmlDocumentLoadTest, EmptyOrTruncatedAnswersFail) {
  for (const char16_t* text : {u"", u"<rsp stat=\"ok\"><user id=\"1\">", u"<rsp",
                               u"<html><body>502 Bad Gateway</body>", u"{\"error\":1}"}) {
    SCOPED_TRACE(::testing::PrintToString(std::u16string(text)));
    XmlDocument document;
    int32_t status = -1;
    document.Create(&status);
    EXPECT_EQ(status, kOk);
    EXPECT_EQ(document.LoadXml(text), kEFail);
    EXPECT_TRUE(document.SelectNode("rsp").IsNull());
    std::u16string out;
    EXPECT_EQ(document.GetNodeText("rsp/user", out), 0);
    document.Close();
  }
}

// Only a well-formed document loads; a refused one leaves the document holding nothing, not even
// what was loaded before.
TEST(XmlDocumentLoadTest, AcceptsWellFormedDocumentsOnly) {
  struct Accepted {
    std::u16string text;
    std::u16string rootText;   // the text of "r"
    std::u16string attribute;  // the value of its attribute "v"
  };
  const std::vector<Accepted> accepted = {
      {u"<?xml version='1.0' encoding='UTF-8'?>\n<r v='1'>x</r>\n", u"x", u"1"},
      {u"<!-- before --><?pi before?><r v=''><!-- & --><?p & ?>a<![CDATA[&<b>]]></r>"
       u"<!-- after --><?after?>\n  ",
       u"a&<b>", u""},
      {u"<r v='&lt;&amp;&#9;&#x41;'>&lt;&gt;&amp;&apos;&quot;&#65;&#x42;&#x1F3AC;</r>",
       u"<>&'\"AB\U0001F3AC", u"<&\tA"},
      {u"<r xmlns='urn:a' xmlns:p='urn:p' p:v='n' v='2'><p:c>ns</p:c></r>", u"ns", u"2"},
      {u"<!DOCTYPE r><r v='3'/>", u"", u"3"},
      {u"<?xml version='1.0' encoding='UTF-8' standalone='yes' ?><?xml-stylesheet href='s'?>"
       u"<r v='4'>y</r>",
       u"y", u"4"},
      // What the stricter rules below leave alone: "]]" and ">" in text, "]]>" and ">" in an
      // attribute value, single hyphens in a comment, a prefix declared further up and the
      // predefined xml prefix, tab, line feed and carriage return, white space before a root
      // without declaration, a declaration behind a byte order mark.
      {u"<r v='a>b]]>c'>]] ]>x<!-- a - b --></r>", u"]] ]>x", u"a>b]]>c"},
      {u"<r xmlns:p='urn:p' v='5'><c><p:d p:a='x' xml:lang='en'>ns</p:d></c></r>", u"ns", u"5"},
      {u"<r v='6'>a\tb\r\nc</r>", u"a\tb\nc", u"6"},
      {u"\n <r v='7'>w</r>", u"w", u"7"},
      {u"\uFEFF<?xml version='1.0'?><r v='8'>z</r>", u"z", u"8"},
      // Prefixes are read from tags only, a declaration counting for its whole tag.
      {u"<!DOCTYPE r [<!ELEMENT r ANY><!-- '<p:x>' -->]><r v='9/>'><![CDATA[<p:x>]]>"
       u"<!-- > <q:y> --><?pi > <p:z?></r>",
       u"<p:x>", u"9/>"},
      {u"<r p:a='1' xmlns:p='urn:p' v='10'>t</r>", u"t", u"10"},
  };
  const std::vector<std::u16string> refused = {
      u"<r/>text",
      u"text<r/>",
      u"<r/><r/>",
      u"<r/><![CDATA[x]]>",
      u"<r/><?xml version='1.0'?>",
      std::u16string(u"<r/>\0<s>", 8),
      u"<r>a & b</r>",
      u"<r v='a&b'/>",
      u"<r>&amp</r>",
      u"<r>&nbsp;</r>",
      u"<r v='&e;'/>",
      u"<r>&#0;</r>",
      u"<r>&#xD800;</r>",
      u"<r>&#x110000;</r>",
      u"<r>&#;&#x;</r>",
      u"<r>&#X41;</r>",
      u"<r>&#6a;</r>",
      u"<r v='1' v='2'/>",
      // Declarations that are none: ended by "/>" (found by fuzzing), without a version, with
      // pseudo-attributes out of order or unknown.
      u"<?xml /><rsp>?><r/></rsp>",
      u"<?xml version='1.0' /><r>?></r>",
      u"<?xml?><r/>",
      u"<?xml encoding='UTF-8'?><r/>",
      u"<?xml standalone='yes' version='1.0'?><r/>",
      u"<?xml version='1.0' foo='x'?><r/>",
      u"<rsp stat='ok'><ticket id='abc123' endpoint='http:abc123' endpoint='http://0.2.'/></rsp>",
      u"<!-- nothing but a comment -->",
      u"",
      // A control character other than tab, line feed and carriage return; a prefix no
      // namespace declaration in scope names; "]]>" in text; "<" in an attribute value; "--"
      // inside a comment or a comment ending in "-"; a declaration after white space.
      u"<r>a\u0001b</r>",
      u"<r v='\u001F'/>",
      u"<r>\u001B[31m</r>",
      u"<p:r xmlns:q='urn:q'/>",
      u"<r p:v='1'/>",
      u"<r><p:c xmlns:p='urn:p'/><p:d/></r>",
      u"<r>a]]>b</r>",
      u"<r v='a<b'/>",
      u"<r><!-- a -- b --></r>",
      u"<r><!-- a ---></r>",
      u" <?xml version='1.0'?><r/>",
      u"\n<?xml version='1.0'?><r/>",
  };
  auto loadAfterAnother = [](XmlDocument& document, const std::u16string& text) {
    int32_t status = -1;
    document.Create(&status);
    EXPECT_EQ(document.LoadXml(u"<r v='before'>before</r>"), 0);
    return document.LoadXml(text);
  };
  for (const Accepted& c : accepted) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    XmlDocument document;
    ASSERT_EQ(loadAfterAnother(document, c.text), 0);
    std::u16string text;
    EXPECT_EQ(document.GetNodeText("r", text), 1);
    EXPECT_EQ(text, c.rootText);
    ASSERT_EQ(document.SelectAttributes(document.SelectNode("r")), 0);
    char16_t value[32];
    uint32_t capacity = 32;
    ASSERT_EQ(document.GetAttribute("v", value, &capacity), 0);
    EXPECT_EQ(std::u16string(value), c.attribute);
    document.Close();
  }
  for (const std::u16string& text : refused) {
    SCOPED_TRACE(::testing::PrintToString(text));
    XmlDocument document;
    EXPECT_EQ(loadAfterAnother(document, text), kEFail);
    std::u16string out = u"unset";
    EXPECT_EQ(document.GetNodeText("r", out), 0);
    EXPECT_EQ(out, u"unset");
    EXPECT_EQ(document.SelectAttributes(document.SelectNode("r")), kEFail);
    document.Close();
  }
}

TEST(XmlDocumentLoadTest, NothingWorksBeforeCreateOrAfterClose) {
  XmlDocument document;
  EXPECT_EQ(document.LoadXml(u"<r/>"), kEFail);
  EXPECT_TRUE(document.SelectNode("r").IsNull());
  int32_t status = -1;
  document.Create(&status);
  ASSERT_EQ(document.LoadXml(u"<r/>"), kOk);
  EXPECT_FALSE(document.SelectNode("r").IsNull());
  document.Close();
  EXPECT_TRUE(document.SelectNode("r").IsNull());
  EXPECT_EQ(document.LoadXml(u"<r/>"), kEFail);
}

// A node the caller still holds keeps the tree it was selected from: reading and writing it stays
// defined after the document loads another text or closes, and never shows the new text.
TEST(XmlDocumentLifetimeTest, HeldNodesKeepTheirTreeAcrossLoadAndClose) {
  XmlDocument document;
  int32_t status = -1;
  document.Create(&status);
  ASSERT_EQ(document.LoadXml(u"<rsp><user id='1'>one<c/><c/></user></rsp>"), kOk);
  platform::DomNode user = document.SelectNode("rsp/user");
  ASSERT_EQ(document.LoadXml(u"<rsp><user id='2'>two</user></rsp>"), kOk);
  platform::DomNode second = document.SelectNode("rsp/user");

  std::u16string value;
  ASSERT_TRUE(user.GetAttribute(u"id", value));
  EXPECT_EQ(value, u"1");
  EXPECT_EQ(user.Text(), u"one");
  EXPECT_EQ(user.Children().size(), 2u);
  user.SetAttribute(u"id", u"changed");
  ASSERT_TRUE(second.GetAttribute(u"id", value));
  EXPECT_EQ(value, u"2") << "the loaded document is not the held node's tree";

  // The document's own reads may use a held node too.
  ASSERT_EQ(document.SelectAttributes(user), kOk);
  char16_t wide[16];
  uint32_t capacity = 16;
  ASSERT_EQ(document.GetAttribute("id", wide, &capacity), kOk);
  EXPECT_EQ(std::u16string(wide), u"changed");

  document.Close();
  ASSERT_TRUE(second.GetAttribute(u"id", value));
  EXPECT_EQ(value, u"2");
  EXPECT_EQ(second.Text(), u"two");
  EXPECT_TRUE(second.Children().empty());
  second.SetAttribute(u"extra", u"x");
  EXPECT_TRUE(second.HasAttribute(u"extra"));
  ASSERT_TRUE(user.GetAttribute(u"id", value));
  EXPECT_EQ(value, u"changed");
}

TEST(ParseLeadingDoubleTest, ReadsLikeStrtodInAnyLocale) {
  const std::vector<std::pair<std::string, double>> cases = {
      {"900", 900.0},      {" \t12.5abc", 12.5},  {"-3e2", -300.0}, {"+7.25", 7.25}, {".5", 0.5},
      {"1e", 1.0},         {"abc", 0.0},          {"", 0.0},        {"+-1", 0.0},    {"1,5", 1.0},
      {"1e400", HUGE_VAL}, {"-1e400", -HUGE_VAL}, {"1e-400", 0.0},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseLeadingDouble(text), value);
  }
}

}  // namespace
}  // namespace onlineupload
