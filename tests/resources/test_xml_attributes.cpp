/*
 * Checks the attribute block the XML parser hands to handlers, and the start-up rules of the
 * parser base class. Attributes are tested for key order, duplicate and absent names, and how text
 * converts to integer, float and bool, including the exact xml_error messages. A scripted parser
 * subclass then counts how often the base class calls its start-up and cleanup hooks.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <kavo/kavoerror.h>
#include <kavo/kavoxmlattributes.h>
#include <kavo/kavoxmlparser.h>

namespace {

using kavo::Xml_Attributes;

// Returns the xml_error message, or "no xml_error" if the call returns; other exceptions pass
// through.
std::string error_of(const std::function<void()>& call)
{
    try {
        call();
    } catch (const kavo::xml_error& e) {
        return e.what();
    }
    return "no xml_error";
}

TEST(Xml_Attributes, KeysFollowFastLessCompareNotDocumentOrder)
{
    Xml_Attributes attributes;
    // Indexed order puts shorter keys first and keys of equal length in character order: Name,
    // Xpos and Ypos, then the five-letter Width.
    for (const char* name : {"Ypos", "Name", "Xpos", "Width"})
        attributes.insert(name, std::string("v") + name);
    const char* expected[] = {"Name", "Xpos", "Ypos", "Width"};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(attributes.key(i), expected[i]);
        EXPECT_EQ(attributes.value(i), std::string("v") + expected[i]);
    }
    const std::string message = "The specified index is out of range for this Xml_Attributes block.";
    // Index 4 is one past the last of the four keys.
    EXPECT_EQ(error_of([&] { attributes.key(4); }), message);
    EXPECT_EQ(error_of([&] { attributes.value(4); }), message);
}

TEST(Xml_Attributes, InsertKeepsTheFirstValueAndEraseIgnoresAbsentNames)
{
    Xml_Attributes attributes;
    attributes.insert("Name", "a");
    // A second insert under an existing name is ignored.
    attributes.insert("Name", "b");
    EXPECT_EQ(attributes.value("Name"), "a");
    attributes.erase("Other");
    EXPECT_TRUE(attributes.exists("Name"));
    attributes.erase("Name");
    EXPECT_FALSE(attributes.exists("Name"));
    EXPECT_EQ(error_of([&] { attributes.value("Name"); }), "Name no value exists for an attribute named.");
}

TEST(Xml_Attributes, AbsentNamesGiveTheDefaultWithoutConversion)
{
    const Xml_Attributes attributes;
    const std::string fallback = "fallback";
    // For an absent name, the string getter returns a reference to the fallback object itself,
    // since the two addresses match.
    EXPECT_EQ(&attributes.get_value_as_string("x", fallback), &fallback);
    EXPECT_TRUE(attributes.get_value_as_bool("x", true));
    EXPECT_EQ(attributes.get_value_as_integer("x", -3), -3);
    EXPECT_EQ(attributes.get_value_as_float("x", 0.25f), 0.25f);
}

struct Integer_Case {
    const char* value;
    int expected;
};

TEST(Xml_Attributes, IntegersReadLikeStreamExtraction)
{
    // Reading stops at the first character that cannot extend the number, so "1e3" gives 1 and
    // "12abc" gives 12. Leading spaces and a plus sign are accepted.
    const Integer_Case cases[] = {{"12abc", 12}, {" 12", 12}, {"-7", -7}, {"1e3", 1}, {"+5", 5}};
    for (const auto& c : cases) {
        Xml_Attributes attributes;
        attributes.insert("n", c.value);
        EXPECT_EQ(attributes.get_value_as_integer("n", 99), c.expected) << c.value;
    }
    // Empty, blank and non-numeric texts fail, and so does a value beyond the range of int.
    for (const char* bad : {"", "abc", "  ", "99999999999"}) {
        Xml_Attributes attributes;
        attributes.insert("n", bad);
        EXPECT_EQ(error_of([&] { attributes.get_value_as_integer("n", 0); }),
                  std::string("failed to convert attribute n with value ") + bad + " to integer.");
    }
}

TEST(Xml_Attributes, FloatsReadLikeStreamExtraction)
{
    // For floats the exponent is part of the number, so "1e3" gives 1000.
    const std::pair<const char*, float> cases[] = {{"1e3", 1000.0f}, {"2.5xyz", 2.5f}, {".5", 0.5f}, {"-0.75", -0.75f}};
    for (const auto& c : cases) {
        Xml_Attributes attributes;
        attributes.insert("f", c.first);
        EXPECT_EQ(attributes.get_value_as_float("f", 99), c.second) << c.first;
    }
    Xml_Attributes empty;
    empty.insert("f", "");
    // An empty value leaves two spaces in the middle of the message.
    EXPECT_EQ(error_of([&] { empty.get_value_as_float("f", 0); }), "failed to convert attribute f with value  to float.");
}

TEST(Xml_Attributes, BooleansAcceptOnlyFourExactTexts)
{
    const std::pair<const char*, bool> cases[] = {{"true", true}, {"1", true}, {"false", false}, {"0", false}};
    for (const auto& c : cases) {
        Xml_Attributes attributes;
        attributes.insert("b", c.first);
        EXPECT_EQ(attributes.get_value_as_bool("b", !c.second), c.second) << c.first;
    }
    // Other case, surrounding blanks and other words are all rejected, and the message names
    // neither the attribute nor the value.
    for (const char* bad : {"TRUE", "", " true", "yes"}) {
        Xml_Attributes attributes;
        attributes.insert("b", bad);
        EXPECT_EQ(error_of([&] { attributes.get_value_as_bool("b", true); }),
                  "failed to convert attribute with value to bool.")
            << bad;
    }
}

// Counts start-ups and answers what the test says.
class Scripted_Parser : public kavo::Xml_Parser {
public:
    // Parsing does nothing here; only the start-up and cleanup hooks are exercised.
    void parse_file(kavo::Xml_Handler&, const std::string&, const std::string&) override {}

    bool answer = false;
    int starts = 0;
    int cleanups = 0;

protected:
    // Each call is counted and returns whatever answer the test has set.
    bool initialise_impl() override
    {
        ++starts;
        return answer;
    }
    void cleanup_impl() override { ++cleanups; }
};

TEST(Xml_Parser, StartUpRunsUntilItSucceedsAndCleanupOnlyAfterIt)
{
    Scripted_Parser parser;
    EXPECT_EQ(parser.get_identifier(), "Unknown Xml parser (vendor did not set the ID string!)");
    parser.cleanup();
    // A cleanup before any successful start does not reach the hook.
    EXPECT_EQ(parser.cleanups, 0);
    EXPECT_FALSE(parser.initialise());
    parser.answer = true;
    // The hook runs until it first returns true; after that, initialise answers true without
    // calling it, so the hook runs twice, not three times.
    EXPECT_TRUE(parser.initialise());
    EXPECT_TRUE(parser.initialise());
    EXPECT_EQ(parser.starts, 2);
    // Only the first cleanup after a start runs the hook, and it makes the next initialise run the
    // hook again.
    parser.cleanup();
    parser.cleanup();
    EXPECT_EQ(parser.cleanups, 1);
    EXPECT_TRUE(parser.initialise());
    EXPECT_EQ(parser.starts, 3);
}

}
