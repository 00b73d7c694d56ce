#ifndef KAVO_TINYXML_NESTING_SCAN_H
#define KAVO_TINYXML_NESTING_SCAN_H

#include <string>

namespace kavo {

// TinyXML parses nested elements recursively, so a deep enough document exhausts the stack inside
// its Parse. This scan walks the text the way TinyXML's parser does (same node kinds, attribute
// quoting, entity and UTF-8 stepping, encoding detection) and reports when elements nest deeper
// than a limit. Where TinyXML would stop with an error the scan stops too.
class Tinyxml_Nesting_Scan {
public:
    // Extra NUL bytes the text needs after its terminator: TinyXML steps over a truncated UTF-8
    // sequence by its full length, up to 3 bytes past the NUL, before it looks again.
    static const size_t PADDING = 4;

    // text is NUL-terminated and followed by PADDING more NUL bytes.
    static bool nests_deeper_than(const char* text, unsigned int limit);

private:
    enum Encoding { encoding_unknown, encoding_utf8, encoding_legacy };

    Tinyxml_Nesting_Scan(const char* text, unsigned int limit);

    bool document();
    bool node();
    bool element();
    bool content();
    bool attribute(std::string* value);
    bool declaration(std::string* encoding);
    void skip_past(const char* end);
    bool read_text(char end, std::string* value);
    bool step_character(std::string* value);
    bool step_entity(std::string* value);
    void skip_white_space();
    bool starts_with(const char* prefix, bool ignore_case) const;

    const unsigned char* p_;
    Encoding encoding_;
    unsigned int depth_;
    unsigned int limit_;
    bool too_deep_;
};

}

#endif
