/*
 * Walks XML text by TinyXML's character and encoding rules, building nothing, only to learn
 * whether elements nest deeper than a limit. document reads top-level nodes, node picks by the
 * markup after '<', and element counts depth and recurses through content. attribute, read_text,
 * step_character and step_entity consume values and text. p_ is the one cursor every step
 * advances, and the encoding, taken from a byte order mark or the first declaration, decides
 * whether multi-byte UTF-8 characters are skipped whole.
 */
#include "xmlparsermodules/kavotinyxmlnestingscan.h"

#include <tinyxml.h>

#include <cctype>
#include <cstring>

namespace kavo {

namespace {

// TinyXML's character classes: every byte above 126 counts as a letter.
bool is_white_space(unsigned char c) { return std::isspace(c) || c == '\n' || c == '\r'; }
bool is_name_start(unsigned char c) { return c >= 127 || std::isalpha(c) || c == '_'; }
bool is_name_char(unsigned char c)
{
    return c >= 127 || std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':';
}
// Bytes above 127 pass unchanged, since what tolower answers for them depends on the locale.
int lower(unsigned char c) { return c < 128 ? std::tolower(c) : c; }

// Example: "utf-8;x" with "UTF-8" is true, while "UTF" with "UTF-8" is false because the prefix is
// left unfinished.
bool starts_with_ignoring_case(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i] && i < text.size() && lower(text[i]) == lower(prefix[i]); ++i) {
    }
    return !prefix[i];
}

struct Named_Entity {
    const char* text;
    char value;
};

// The five entities whose decoded character goes into a value; they are matched case-sensitively.
const Named_Entity NAMED_ENTITIES[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};

}

bool Tinyxml_Nesting_Scan::nests_deeper_than(const char* text, unsigned int limit)
{
    Tinyxml_Nesting_Scan scan(text, limit);
    scan.document();
    // False both for a text within the limit and for one whose scan failed earlier.
    return scan.too_deep_;
}

Tinyxml_Nesting_Scan::Tinyxml_Nesting_Scan(const char* text, unsigned int limit)
    : p_(reinterpret_cast<const unsigned char*>(text)),
      encoding_(encoding_unknown),
      depth_(0),
      limit_(limit),
      too_deep_(false)
{
}

// Every top-level node is parsed, not only the first element; the first declaration read while the
// encoding is unknown decides it.
bool Tinyxml_Nesting_Scan::document()
{
    if (p_[0] == 0xEF && p_[1] == 0xBB && p_[2] == 0xBF)
        encoding_ = encoding_utf8;
    skip_white_space();
    while (*p_ == '<') {
        // Only a declaration read while the encoding is unknown sets it; after a byte order mark
        // or an earlier declaration, node reads and discards it.
        if (starts_with("<?xml", true) && encoding_ == encoding_unknown) {
            std::string value;
            if (!declaration(&value))
                return false;
            // TinyXML keeps the value as a C string: a decoded NUL ends it.
            const std::string encoding(value.c_str());
            // Example: "utf-8" and an absent encoding both choose UTF-8, while "ISO-8859-1"
            // chooses one-byte stepping.
            const bool utf8 = encoding.empty() || starts_with_ignoring_case(encoding, "UTF-8") ||
                              starts_with_ignoring_case(encoding, "UTF8");
            encoding_ = utf8 ? encoding_utf8 : encoding_legacy;
        } else if (!node()) {
            return false;
        }
        skip_white_space();
    }
    return true;
}

bool Tinyxml_Nesting_Scan::node()
{
    if (starts_with("<?xml", true)) {
        std::string ignored;
        return declaration(&ignored);
    }
    if (starts_with("<!--", false)) {
        p_ += 4;
        skip_past("-->");
    } else if (starts_with("<![CDATA[", false)) {
        p_ += 9;
        skip_past("]]>");
    } else if (is_name_start(p_[1])) {
        return element();
    } else {
        // Anything else, such as "<!DOCTYPE" or a stray "</" at top level, is skipped to the next
        // '>'.
        skip_past(">");
    }
    return true;
}

bool Tinyxml_Nesting_Scan::element()
{
    // Blanks are allowed between '<' and the name.
    ++p_;
    skip_white_space();
    const unsigned char* name = p_;
    if (!is_name_start(*p_))
        return false;
    while (*p_ && is_name_char(*p_))
        ++p_;
    if (!*p_)
        return false;
    // Depth counts open tags: with limit 1, "<a/>" passes, but "<a><b/></a>" fails when b raises
    // the depth to 2.
    if (++depth_ > limit_) {
        too_deep_ = true;
        return false;
    }
    const std::string end_tag = "</" + std::string(reinterpret_cast<const char*>(name), p_ - name);
    for (;;) {
        skip_white_space();
        if (*p_ == '/') {
            if (p_[1] != '>')
                return false;
            p_ += 2;
            --depth_;
            return true;
        }
        if (*p_ == '>') {
            ++p_;
            // content stops at any "</", so this checks that the end tag closes this element by
            // name.
            if (!content() || !starts_with(end_tag.c_str(), false))
                return false;
            p_ += end_tag.size();
            skip_white_space();
            if (*p_ != '>')
                return false;
            ++p_;
            --depth_;
            return true;
        }
        // !*p_ catches text that ends inside the start tag.
        if (!attribute(nullptr) || !*p_)
            return false;
    }
}

// Stops, true, at the end tag that closes the element.
bool Tinyxml_Nesting_Scan::content()
{
    skip_white_space();
    while (*p_) {
        if (*p_ != '<') {
            if (!read_text('<', nullptr))
                return false;
        } else if (starts_with("</", false)) {
            return true;
        } else if (!node()) {
            return false;
        }
        skip_white_space();
    }
    // The text ended inside an element.
    return false;
}

bool Tinyxml_Nesting_Scan::attribute(std::string* value)
{
    skip_white_space();
    if (!is_name_start(*p_))
        return false;
    while (*p_ && is_name_char(*p_))
        ++p_;
    skip_white_space();
    if (*p_ != '=')
        return false;
    ++p_;
    skip_white_space();
    if (*p_ == '\'' || *p_ == '"') {
        const char quote = char(*p_++);
        if (!read_text(quote, value))
            return false;
        ++p_;
        return true;
    }
    // An unquoted value runs to a blank, '/' or '>'; a quote inside it fails.
    for (; *p_ && !is_white_space(*p_) && *p_ != '/' && *p_ != '>'; ++p_) {
        if (*p_ == '\'' || *p_ == '"')
            return false;
        if (value)
            *value += char(*p_);
    }
    return true;
}

// Only the three attribute names TinyXML knows are read as attributes; anything else is skipped
// up to the next blank or '>'.
bool Tinyxml_Nesting_Scan::declaration(std::string* encoding)
{
    p_ += 5;
    while (*p_) {
        if (*p_ == '>') {
            ++p_;
            return true;
        }
        skip_white_space();
        if (starts_with("version", true) || starts_with("standalone", true)) {
            if (!attribute(nullptr))
                return false;
        } else if (starts_with("encoding", true)) {
            encoding->clear();
            if (!attribute(encoding))
                return false;
        } else {
            // For example, the '?' of "?>" is skipped here, and the next pass ends at the '>'.
            while (*p_ && *p_ != '>' && !is_white_space(*p_))
                ++p_;
        }
    }
    return false;
}

void Tinyxml_Nesting_Scan::skip_past(const char* end)
{
    while (*p_ && !starts_with(end, false))
        ++p_;
    // With no terminator, the cursor rests on the final NUL.
    if (*p_)
        p_ += std::strlen(end);
}

// Stops, true, on the end character; false at the end of the text or on a broken entity.
bool Tinyxml_Nesting_Scan::read_text(char end, std::string* value)
{
    while (*p_ && *p_ != static_cast<unsigned char>(end)) {
        if (!step_character(value))
            return false;
    }
    return *p_ != 0;
}

// Value bytes are kept only for the declaration's encoding, read while the encoding is unknown,
// when every character is one byte.
bool Tinyxml_Nesting_Scan::step_character(std::string* value)
{
    // utf8ByteTable gives the length of the sequence a lead byte starts; such a character is
    // skipped whole without looking at its bytes.
    const int length = encoding_ == encoding_utf8 ? TiXmlBase::utf8ByteTable[*p_] : 1;
    if (length > 1) {
        p_ += length;
        return true;
    }
    if (*p_ == '&')
        return step_entity(value);
    if (value)
        *value += char(*p_);
    ++p_;
    return true;
}

// A numeric entity runs to the next ';' and only the characters after its last '#' or 'x' are
// checked, so it may swallow markup.
bool Tinyxml_Nesting_Scan::step_entity(std::string* value)
{
    if (p_[1] == '#' && p_[2]) {
        // Only a lowercase 'x' makes it hex; "&#X41;" is read as decimal and fails on the 'X'.
        const bool hex = p_[2] == 'x';
        const char* digits = reinterpret_cast<const char*>(p_ + (hex ? 3 : 2));
        const char* semicolon = *digits ? std::strchr(digits, ';') : nullptr;
        if (!semicolon)
            return false;
        unsigned long code = 0;
        unsigned long scale = 1;
        // Digits are read right to left with a growing scale: "&#65;" gives 5 + 6 * 10 = 65, and
        // "&#x41;" gives 1 + 4 * 16 = 65.
        for (const char* q = semicolon - 1; *q != (hex ? 'x' : '#'); --q, scale *= hex ? 16 : 10) {
            const unsigned char c = static_cast<unsigned char>(*q);
            if (hex ? !std::isxdigit(c) : !std::isdigit(c))
                return false;
            const unsigned long digit = std::isdigit(c) ? c - '0' : unsigned(lower(c) - 'a' + 10);
            code += scale * digit;
        }
        if (value)
            *value += char(code);
        p_ = reinterpret_cast<const unsigned char*>(semicolon + 1);
        return true;
    }
    for (const Named_Entity& entity : NAMED_ENTITIES) {
        const size_t length = std::strlen(entity.text);
        if (std::strncmp(entity.text, reinterpret_cast<const char*>(p_), length) == 0) {
            if (value)
                *value += entity.value;
            p_ += length;
            return true;
        }
    }
    // An '&' that starts no known entity is stepped over as one character.
    ++p_;
    return true;
}

void Tinyxml_Nesting_Scan::skip_white_space()
{
    while (*p_) {
        // In UTF-8 the byte order mark and the sequences EF BF BE and EF BF BF are skipped like
        // blanks.
        const bool marker = encoding_ == encoding_utf8 && p_[0] == 0xEF &&
                            ((p_[1] == 0xBB && p_[2] == 0xBF) || (p_[1] == 0xBF && (p_[2] == 0xBE || p_[2] == 0xBF)));
        if (marker)
            p_ += 3;
        else if (is_white_space(*p_))
            ++p_;
        else
            break;
    }
}

// Looks ahead without moving p_; false when the text ends before the prefix does.
bool Tinyxml_Nesting_Scan::starts_with(const char* prefix, bool ignore_case) const
{
    const unsigned char* q = p_;
    for (; *q && *prefix; ++q, ++prefix) {
        if (ignore_case ? lower(*q) != lower(static_cast<unsigned char>(*prefix)) : *q != static_cast<unsigned char>(*prefix))
            return false;
    }
    return !*prefix;
}

}
