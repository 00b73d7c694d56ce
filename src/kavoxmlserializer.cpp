/*
 * Xml_Serializer writes XML to a stream through chained open_tag, attribute, text and close_tag
 * calls. A start tag stays open so attributes can follow, until text, a child or its close; an
 * element closed with nothing inside becomes a self-closing tag. An attribute with no start tag
 * open, or a close with no tag open, sets error_, after which every call does nothing;
 * check_stream runs after each write. tags_ keeps the open names for the closing tags and depth_
 * drives the indentation.
 */
#include <kavo/kavoxmlserializer.h>

namespace kavo {

Xml_Serializer::Xml_Serializer(std::ostream& stream, unsigned int indent_space)
    : error_(false),
      tag_count_(0),
      depth_(0),
      indent_space_(indent_space),
      start_tag_open_(false),
      last_is_text_(false),
      stream_(&stream)
{
    *stream_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << std::endl;
    check_stream();
}

Xml_Serializer::~Xml_Serializer()
{
    // Ends output with a new line unless an error happened with no tag open; open tags are not
    // closed here.
    if (!error_ || !tags_.empty())
        *stream_ << std::endl;
}

Xml_Serializer& Xml_Serializer::open_tag(const std::string& name)
{
    if (error_)
        return *this;
    ++tag_count_;
    // A pending start tag is finished before its first child is written.
    if (start_tag_open_)
        *stream_ << '>';
    // A new line and indent only follow markup; after text the tag stays on the same line so the
    // text is not padded.
    if (!last_is_text_) {
        *stream_ << std::endl;
        indent_line();
    }
    *stream_ << '<' << name << ' ';
    tags_.push_back(name);
    // Indentation uses depth_ before this increment, so the root has none and each child is one
    // indent_space deeper.
    ++depth_;
    start_tag_open_ = true;
    last_is_text_ = false;
    check_stream();
    return *this;
}

Xml_Serializer& Xml_Serializer::attribute(const std::string& name, const std::string& value)
{
    if (!start_tag_open_)
        error_ = true;
    if (error_)
        return *this;
    *stream_ << name << "=\"" << convert_entity_in_attribute(value) << "\" ";
    last_is_text_ = false;
    check_stream();
    return *this;
}

Xml_Serializer& Xml_Serializer::text(const std::string& text)
{
    if (error_)
        return *this;
    if (start_tag_open_) {
        *stream_ << '>';
        start_tag_open_ = false;
    }
    *stream_ << convert_entity_in_text(text);
    last_is_text_ = true;
    check_stream();
    return *this;
}

Xml_Serializer& Xml_Serializer::close_tag()
{
    if (tags_.empty())
        error_ = true;
    if (error_)
        return *this;
    // Decremented before indenting so the closing tag lines up with its opening tag.
    --depth_;
    if (start_tag_open_) {
        *stream_ << "/>";
    } else if (last_is_text_) {
        *stream_ << "</" << tags_.back() << '>';
    } else {
        *stream_ << std::endl;
        indent_line();
        *stream_ << "</" << tags_.back() << '>';
    }
    last_is_text_ = false;
    start_tag_open_ = false;
    tags_.pop_back();
    check_stream();
    return *this;
}

void Xml_Serializer::indent_line() { *stream_ << std::string(depth_ * indent_space_, ' '); }

namespace {

// The five XML specials; a line feed only when the caller asks for it to be escaped.
std::string convert_entities(const std::string& text, bool escape_line_feed)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '"': result += "&quot;"; break;
        case '&': result += "&amp;"; break;
        case '\'': result += "&apos;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        // In attribute values a line feed becomes the two characters backslash and n; in text it
        // is kept.
        case '\n': result += escape_line_feed ? "\\n" : "\n"; break;
        default: result += c; break;
        }
    }
    return result;
}

}

std::string Xml_Serializer::convert_entity_in_text(const std::string& text) { return convert_entities(text, false); }

std::string Xml_Serializer::convert_entity_in_attribute(const std::string& value)
{
    return convert_entities(value, true);
}

}
