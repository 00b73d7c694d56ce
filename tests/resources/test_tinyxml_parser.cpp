/*
 * Runs the TinyXML-based parser on files written to disk, checking the handler callbacks it
 * replays, the errors it raises, and that it returns each loaded container to the resource
 * provider. A recording handler turns every callback into a line of text. A counting provider
 * replaces the root's own, so each test can compare loads with unloads. Cases cover document
 * order, empty and malformed documents, the element depth limit, an exception from the handler,
 * and a missing file.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavoerror.h>
#include <kavo/kavoxmlattributes.h>
#include <kavo/kavoxmlhandler.h>
#include <kavo/kavoxmlparser.h>

#include "resources_fixture.h"
#include "xmlparsermodules/kavotinyxmlparser.h"

namespace {

using kavo_test::Counting_Provider;

// Tests build depths around this limit: LIMIT levels parse and LIMIT + 1 fail.
const int LIMIT = int(kavo::Tinyxml_Document::MAX_ELEMENT_DEPTH);

// Logs every callback as one line: "start a x=1", "text hi", "end a".
class Recording_Handler : public kavo::Xml_Handler {
public:
    void element_start(const std::string& element, const kavo::Xml_Attributes& attributes) override
    {
        std::string line = "start " + element;
        // The attribute count is never asked for; indices are read upward until key or value
        // throws xml_error for an index past the end.
        for (unsigned i = 0;; ++i) {
            try {
                line += " " + attributes.key(i) + "=" + attributes.value(i);
            } catch (const kavo::xml_error&) {
                break;
            }
        }
        calls.push_back(line);
        // The line is recorded before throwing, so a refused element still shows as a start call.
        if (element == throw_on)
            throw std::runtime_error("handler refused " + element);
    }
    void element_end(const std::string& element) override { calls.push_back("end " + element); }
    void text(const std::string& text) override { calls.push_back("text " + text); }

    std::vector<std::string> calls;
    std::string throw_on;
};

class Tinyxml_Parser_Test : public kavo_test::Resources_Fixture {
protected:
    void SetUp() override
    {
        Resources_Fixture::SetUp();
        // The root's existing provider is deleted and the counting one is installed in its place,
        // so each test counts only its own loads and unloads.
        delete root->resource_provider();
        provider = new Counting_Provider;
        root->set_resource_provider(provider);
    }

    // Writes the text as doc.xml and parses it with the empty group.
    void parse(const std::string& text)
    {
        write_file("doc.xml", text);
        root->xml_parser()->parse_file(handler, path("doc.xml"), "");
    }

    std::string parse_error(const std::string& text)
    {
        try {
            parse(text);
        } catch (const kavo::xml_error& e) {
            return e.what();
        }
        return "no xml_error";
    }

    Counting_Provider* provider = nullptr;
    Recording_Handler handler;
};

std::string repeat(const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// nested(3) gives <n><n><n></n></n></n>, an element depth of 3.
std::string nested(int depth) { return repeat("<n>", depth) + repeat("</n>", depth); }

TEST_F(Tinyxml_Parser_Test, ReplaysElementsTextAndCdataDepthFirstInDocumentOrder)
{
    // The declaration, the comments and the second top-level element give no callback. CDATA
    // arrives as text exactly as written, entities in attribute values are decoded, text
    // whitespace is trimmed and collapsed, and c's attributes come in Xml_Attributes order, w
    // before id.
    parse("<?xml version=\"1.0\"?>\n<!-- top -->\n<a x=\"1\"><b/>hi<!-- inside --><![CDATA[raw <&>]]>"
          "<c w=\"&lt;2&gt;\" id=\"z\">  two   words  </c></a>\n<ignored/>");
    const std::vector<std::string> expected = {"start a x=1",       "start b", "end b", "text hi", "text raw <&>",
                                               "start c w=<2> id=z", "text two words", "end c", "end a"};
    EXPECT_EQ(handler.calls, expected);
    // Each parse_file makes one load and one unload.
    EXPECT_EQ(provider->loads, 1);
    EXPECT_EQ(provider->unloads, 1);
}

TEST_F(Tinyxml_Parser_Test, ADocumentWithoutRootElementGivesNoCallAndNoError)
{
    parse("<?xml version=\"1.0\"?>\n<!-- nothing else -->");
    // A document holding only a declaration and a comment is accepted with no calls, and its
    // container is still handed back.
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_EQ(provider->unloads, 1);
}

// Each of these is malformed, or too deep to parse safely: the same error, no handler call, and the
// file's container handed back.
TEST_F(Tinyxml_Parser_Test, MalformedDocumentsFailWithTheFileNameInFront)
{
    const std::string cases[] = {
        "",
        "   \n\t ",
        "<",
        "<a>",
        "<a></b>",
        "<a x=\"1\" x=\"2\"/>",
        "text before <a/>",
        "<?xml version=\"1.0\"",
        "<!-- unterminated",
        "<a><![CDATA[open",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xF0",
        "<?xml version=\"1.0\"?><a t=\"\xE2\x82",
        nested(LIMIT + 1),
        nested(100000),
    };
    int expected_unloads = 0;
    // Every case gives the same error text, and the unload count grows by one per case because the
    // container is returned even on failure.
    for (const std::string& text : cases) {
        handler.calls.clear();
        EXPECT_EQ(parse_error(text), path("doc.xml") + " an error occurred while parsing the xml document ")
            << text.substr(0, 40);
        EXPECT_TRUE(handler.calls.empty()) << text.substr(0, 40);
        EXPECT_EQ(provider->unloads, ++expected_unloads);
    }
}

TEST_F(Tinyxml_Parser_Test, NestingUpToTheLimitParses)
{
    // Each level gives one start and one end call, so 2 × LIMIT in all.
    parse(nested(LIMIT));
    EXPECT_EQ(handler.calls.size(), 2u * LIMIT);
}

// The depth limit counts elements as TinyXML sees them: markup hidden in text, attribute values,
// comments and CDATA does not count, and markup that TinyXML finds where a plainer reading would see
// a comment does.
TEST_F(Tinyxml_Parser_Test, TheDepthLimitCountsElementsAsTinyxmlParsesThem)
{
    const std::string utf8 = "<?xml version=\"1.0\"?>";
    const std::string many_opens = repeat("<n>", LIMIT + 10);
    struct Case {
        std::string text;
        bool parses;
    };
    // The first four cases hide LIMIT + 10 opening tags in a character reference, an attribute
    // value, a comment and CDATA, none of which counts. In the next two, <r> plus nested(LIMIT -
    // 1) is LIMIT deep and parses, while <r> plus nested(LIMIT) is LIMIT + 1 deep and fails, so
    // the elements after that "<!--" are counted.
    const Case cases[] = {
        {"<r>&#x" + many_opens + "x;</r>", true},
        {"<r a=\"" + many_opens + "\"/>", true},
        {"<r><!--" + many_opens + "--></r>", true},
        {"<r><![CDATA[" + many_opens + "]]></r>", true},
        {utf8 + "<r>\xF0<!--" + nested(LIMIT - 1) + "</r>", true},
        {utf8 + "<r>\xF0<!--" + nested(LIMIT) + "</r>", false},
        {utf8 + "<r a=\"\xE2\"\">\">" + nested(LIMIT) + "</r>", false},
    };
    for (const Case& c : cases) {
        handler.calls.clear();
        const std::string error = parse_error(c.text);
        EXPECT_EQ(error == "no xml_error", c.parses) << error << " for " << c.text.substr(0, 60);
    }
}

TEST_F(Tinyxml_Parser_Test, AnExceptionFromTheHandlerPassesThroughAfterTheContainerIsHandedBack)
{
    handler.throw_on = "b";
    // The handler's exception leaves parse_file unchanged, later elements are not reported, and
    // the container is still unloaded.
    EXPECT_THROW(parse("<a><b/><c/></a>"), std::runtime_error);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"start a", "start b"}));
    EXPECT_EQ(provider->unloads, 1);
}

TEST_F(Tinyxml_Parser_Test, AMissingFileFailsInTheProviderAndNothingIsHandedBack)
{
    try {
        root->xml_parser()->parse_file(handler, path("absent.xml"), "");
        FAIL() << "no resource_error";
    } catch (const kavo::resource_error& e) {
        EXPECT_EQ(std::string(e.what()), path("absent.xml") + " does not exist");
    }
    // The provider throws before any container is handed out, so neither counter moves.
    EXPECT_EQ(provider->loads, 0);
    EXPECT_EQ(provider->unloads, 0);
}

TEST_F(Tinyxml_Parser_Test, TheInstalledParserIdentifiesItselfAndStartsAtOnce)
{
    kavo::Xml_Parser* parser = root->xml_parser();
    EXPECT_EQ(parser->get_identifier(), "Official tinyXML based parser module for kavo");
    // initialise answers true on the first call.
    EXPECT_TRUE(parser->initialise());
}

}
