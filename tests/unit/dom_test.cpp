// dom_test.cpp - DomDocument over UTF-16 text: literal path selection, text, attributes.
#include "platform/dom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace onlineupload::platform {
namespace {

// Loads small XML texts into a DomDocument, selects nodes by slash-separated paths and compares
// names, text and attributes. SelectNode answers a null node when nothing matches, which the tests
// use both for wrong paths and to show that a document is gone. Load replaces the former content
// even when it fails, so one document object can be loaded repeatedly. This entry has a default
// namespace, prefixed names and an attribute with a surrogate pair.
const char16_t kAtomEntry[] =
    u"<?xml version='1.0' encoding='UTF-8'?>"
    u"<entry xmlns='http://www.w3.org/2005/Atom' xmlns:yt='http://gdata.youtube.com/schemas/2007'"
    u" xmlns:media='http://search.yahoo.com/mrss/'>"
    u"<id>tag:youtube.com,2008:user:abc</id>"
    u"<yt:maxUploadDuration seconds='900'/>"
    u"<yt:username display='J\u00f6rg \U0001F3AC'>joerg</yt:username>"
    u"</entry>";

TEST(DomTest, NamesMatchAsWrittenWhateverTheNamespaces) {
  DomDocument document;
  ASSERT_TRUE(document.Load(kAtomEntry));
  // Both elements lie in the default Atom namespace, yet the plain names find them; in XPath 1.0
  // an unprefixed name would not.
  EXPECT_EQ(document.SelectNode(u"entry/id").Text(), u"tag:youtube.com,2008:user:abc");
  DomNode user = document.SelectNode(u"entry/yt:username");
  ASSERT_FALSE(user.IsNull());
  EXPECT_EQ(user.Name(), u"yt:username");
  std::u16string display;
  ASSERT_TRUE(user.GetAttribute(u"display", display));
  EXPECT_EQ(display, u"J\u00f6rg \U0001F3AC");
  EXPECT_TRUE(document.SelectNode(u"entry/username").IsNull()) << "prefix is part of the name";
  EXPECT_TRUE(document.SelectNode(u"feed/id").IsNull()) << "root element must match";
  EXPECT_TRUE(document.SelectNode(u"id").IsNull()) << "paths start at the document";
  EXPECT_TRUE(document.SelectNode(u"").IsNull());
  // An empty step matches nothing; the double slash is not the descendant search it is in XPath.
  EXPECT_TRUE(document.SelectNode(u"entry//id").IsNull());
}

// The first match in document order, even when the first element of a step's name has no child
// for the next step.
TEST(DomTest, SelectionIsDepthFirstInDocumentOrder) {
  DomDocument document;
  ASSERT_TRUE(document.Load(
      u"<rsp stat='ok'><ticket id='1'/><user id='a'><x/></user><user id='b'><upload_space "
      u"free='10'/></user><user id='c'><upload_space free='20'/></user></rsp>"));
  std::u16string value;
  ASSERT_TRUE(document.SelectNode(u"rsp/user").GetAttribute(u"id", value));
  EXPECT_EQ(value, u"a");
  // User a matches the first two steps but has no upload_space, so the search goes back and tries
  // user b, giving 10. Stopping at a would give a null node, and the 20 of user c comes later in
  // the document.
  ASSERT_TRUE(document.SelectNode(u"rsp/user/upload_space").GetAttribute(u"free", value));
  EXPECT_EQ(value, u"10");
  std::vector<DomNode> children = document.SelectNode(u"rsp").Children();
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(children[0].Name(), u"ticket");
  EXPECT_EQ(children[3].Name(), u"user");
}

TEST(DomTest, TextConcatenatesCharacterDataOfTheWholeSubtree) {
  DomDocument document;
  ASSERT_TRUE(
      document.Load(u"<a>x<b>y<![CDATA[<z>]]></b><!-- no -->w&amp;&#x20AC;<?pi no?><c/></a>"));
  DomNode a = document.SelectNode(u"a");
  // The CDATA section counts as plain characters and both references are resolved, while the
  // comment and the processing instruction add nothing.
  EXPECT_EQ(a.Text(), u"xy<z>w&\u20ac");
  EXPECT_EQ(document.SelectNode(u"a/c").Text(), u"");
  EXPECT_TRUE(a.Children().size() == 2u) << "element children only";
}

// The text is UTF-16 already; the encoding its declaration names must not be applied.
TEST(DomTest, LoadIgnoresTheDeclaredEncoding) {
  DomDocument document;
  // U+4E2D has no place in ISO-8859-1, so it comes back intact only if the text is taken as
  // UTF-16.
  ASSERT_TRUE(document.Load(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>\u00e9\u4e2d</t>"));
  EXPECT_EQ(document.SelectNode(u"t").Text(), u"\u00e9\u4e2d");
  // A leading byte order mark is accepted and does not become part of the content.
  ASSERT_TRUE(document.Load(u"\uFEFF<t>bom</t>"));
  EXPECT_EQ(document.SelectNode(u"t").Text(), u"bom");
}

TEST(DomTest, FailedLoadLeavesAnEmptyDocument) {
  DomDocument document;
  // A good document is loaded first so that the first failure can be seen to discard it.
  ASSERT_TRUE(document.Load(u"<old/>"));
  for (const char16_t* text : {u"", u"   ", u"<rsp><user id='1'>", u"<a></b>", u"plain text"}) {
    SCOPED_TRACE(::testing::PrintToString(std::u16string(text)));
    EXPECT_FALSE(document.Load(text));
    EXPECT_TRUE(document.SelectNode(u"old").IsNull());
  }
}

TEST(DomTest, AttributesAreAddedOrReplaced) {
  DomDocument document;
  ASSERT_TRUE(document.Load(u"<e a='1'/>"));
  DomNode e = document.SelectNode(u"e");
  e.SetAttribute(u"a", u"2");
  e.SetAttribute(u"b", u"\u00e9");
  std::u16string value;
  ASSERT_TRUE(e.GetAttribute(u"a", value));
  EXPECT_EQ(value, u"2");
  ASSERT_TRUE(e.GetAttribute(u"b", value));
  EXPECT_EQ(value, u"\u00e9");
  EXPECT_TRUE(e.HasAttribute(u"b"));
  EXPECT_FALSE(e.HasAttribute(u"c"));
  EXPECT_FALSE(e.GetAttribute(u"c", value));
  // A default-built node is null, and reading from it answers false or an empty list. That lets
  // the selection tests call GetAttribute directly on what SelectNode returns.
  DomNode null;
  EXPECT_FALSE(null.GetAttribute(u"a", value));
  EXPECT_TRUE(null.Children().empty());
}

TEST(DomTest, DeclarationTakesAttributes) {
  DomDocument document;
  ASSERT_TRUE(document.Load(u"<old/>"));
  // The call drops the loaded tree and turns its second argument into attributes of the returned
  // node, which can then take more, as encoding does below.
  DomNode declaration = document.ResetToDeclaration(u"xml", u"version='1.0'");
  ASSERT_FALSE(declaration.IsNull());
  EXPECT_EQ(declaration.Name(), u"xml");
  std::u16string value;
  ASSERT_TRUE(declaration.GetAttribute(u"version", value));
  EXPECT_EQ(value, u"1.0");
  declaration.SetAttribute(u"encoding", u"UTF-16");
  ASSERT_TRUE(declaration.GetAttribute(u"encoding", value));
  EXPECT_EQ(value, u"UTF-16");
  EXPECT_TRUE(document.SelectNode(u"old").IsNull());
  EXPECT_TRUE(document.SelectNode(u"xml").IsNull()) << "the declaration is no element";
}

}  // namespace
}  // namespace onlineupload::platform
