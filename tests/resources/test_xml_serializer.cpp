/*
 * Checks the XML serializer's text output: the declaration and blank line it begins with,
 * indentation, escaping, and how a misplaced call or a failed stream stops all further output.
 * Most tests compare the stream after the serializer has gone out of scope.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <kavo/kavoxmlserializer.h>

namespace {

using kavo::Xml_Serializer;

const std::string DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST(Xml_Serializer, IndentsNestedElementsAndClosesEmptyOnesInTheirStartTag)
{
    std::ostringstream out;
    {
        Xml_Serializer xml(out, 2);
        // Indentation is 2 spaces per level. A start tag ends in " >", an element with no content
        // closes as "<empty />", and text stays on its element's line.
        xml.open_tag("root").open_tag("child").text("hi").close_tag().open_tag("empty").close_tag().close_tag();
        EXPECT_TRUE(xml);
        EXPECT_EQ(xml.get_tag_count(), 3u);
    }
    EXPECT_EQ(out.str(), DECLARATION + "\n<root >\n  <child >hi</child>\n  <empty />\n</root>\n");
}

TEST(Xml_Serializer, EscapesTextAndAttributesDifferentlyForLineFeeds)
{
    std::ostringstream out;
    {
        Xml_Serializer xml(out, 0);
        // Both escape the five markup characters, but a line feed becomes a backslash and n in an
        // attribute and stays a real line feed in text.
        xml.open_tag("a").attribute("v", "<\"&'>\n").text("<\"&'>\n").close_tag();
    }
    EXPECT_EQ(out.str(), DECLARATION + "\n<a v=\"&lt;&quot;&amp;&apos;&gt;\\n\" >&lt;&quot;&amp;&apos;&gt;\n</a>\n");
}

TEST(Xml_Serializer, AMisplacedCallStopsAllFurtherOutput)
{
    struct Case {
        const char* name;
        void (*misuse)(Xml_Serializer&);
    };
    const Case cases[] = {
        {"attribute after text", [](Xml_Serializer& xml) { xml.text("t").attribute("k", "v"); }},
        {"close with nothing open", [](Xml_Serializer& xml) { xml.close_tag().close_tag(); }},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        Xml_Serializer xml(out, 2);
        xml.open_tag("a");
        c.misuse(xml);
        EXPECT_FALSE(xml) << c.name;
        EXPECT_TRUE(!xml) << c.name;
        const std::string written = out.str();
        // After the error nothing more is written, and the tag count stays at the one element
        // opened before it.
        xml.open_tag("b").text("more").close_tag();
        EXPECT_EQ(out.str(), written) << c.name;
        EXPECT_EQ(xml.get_tag_count(), 1u) << c.name;
    }
}

TEST(Xml_Serializer, AFailedStreamSetsTheErrorAndOpenElementsStayOpen)
{
    std::ostringstream out;
    {
        Xml_Serializer xml(out, 1);
        // Elements still open when the serializer is destroyed are not closed, and b's start tag
        // is left unfinished.
        xml.open_tag("a").open_tag("b");
    }
    EXPECT_EQ(out.str(), DECLARATION + "\n<a >\n <b \n");

    std::ostringstream failed;
    failed.setstate(std::ios::badbit);
    Xml_Serializer xml(failed, 1);
    // A stream already bad at construction sets the error at once, so the open_tag below is not
    // counted.
    EXPECT_FALSE(xml);
    xml.open_tag("a");
    EXPECT_EQ(xml.get_tag_count(), 0u);
}

}
