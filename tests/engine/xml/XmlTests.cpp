/*
 * Checks the XML parser on one document with nested elements, entities, comments and CDATA, and on
 * a list of malformed texts. Parsing either returns a document whose elements are looked up by
 * name at any depth, or throws a ParseError. Elements found this way stay usable after the
 * document object is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/xml/Xml.h"

namespace {

using engine::xml::Document;
using engine::xml::ParseError;

TEST(XmlDocument, FindsElementsAtAnyDepthWithFirstAttributeAndDecodedText) {
  auto doc = Document::parse(R"(<?xml version="1.0" encoding="utf-8"?>
<sheet title="T">
  <!-- a comment with & and <entry> inside -->
  <entry name="A">one &amp; two</entry>
  <group><deeper><entry id="B" key="X">&lt;b&gt; &#233;&#x41;</entry></deeper></group>
  <entry>no key</entry>
  <entry k="C"><![CDATA[raw & <kept>]]></entry>
</sheet>)");
  auto entries = doc.elementsNamed("entry");
  // The tag inside the comment is not an element, and the nested one is listed in document order.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].firstAttributeValue(), "A");
  EXPECT_EQ(entries[0].text(), "one & two");
  EXPECT_EQ(entries[1].firstAttributeValue(), "B");
  EXPECT_EQ(entries[1].attribute("key"), "X");
  // The entity 233 is é, the bytes C3 A9 in UTF-8. The literal is split because a following A
  // would be read as part of the hex escape.
  EXPECT_EQ(entries[1].text(),
            "<b> \xC3\xA9"
            "A");
  EXPECT_FALSE(entries[2].hasAttributes());
  EXPECT_EQ(entries[2].firstAttributeValue(), "");
  EXPECT_EQ(entries[3].text(), "raw & <kept>");
  EXPECT_EQ(doc.root().name(), "sheet");
  EXPECT_TRUE(doc.elementsNamed("missing").empty());
}

TEST(XmlDocument, ElementsOutliveTheDocumentObject) {
  // The document is a temporary that ends with this statement, so the elements must keep their
  // data alive themselves.
  std::vector<engine::xml::Element> entries =
      Document::parse("<s><entry k=\"A\">text</entry></s>").elementsNamed("entry");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].firstAttributeValue(), "A");
  EXPECT_EQ(entries[0].text(), "text");
}

TEST(XmlDocument, RejectsTextThatIsNotWellFormed) {
  // Besides broken nesting, this covers two roots, text outside the root, a repeated attribute and
  // &nbsp;, which HTML defines but XML does not.
  const char* cases[] = {
      "",
      "   \n",
      "<a><b></a>",
      "<a>",
      "<a></a><b></b>",
      "<a></a> trailing",
      "<a>Tom & Jerry</a>",
      "<a>&nbsp;</a>",
      "<a>&#;</a>",
      "<a>1 < 2</a>",
      "<a x=\"1\" x=\"2\"/>",
      "just text",
  };
  for (const char* text : cases) {
    try {
      Document::parse(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const ParseError& e) {
      // Searching backwards from position 0 finds only a match at the very start, so this tests
      // the prefix.
      EXPECT_EQ(std::string(e.what()).rfind("XML is not well-formed", 0), 0u) << e.what();
    }
  }
}

}  // namespace
