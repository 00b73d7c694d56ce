/*
 * Xml_Attributes holds an element's attributes by name and converts them on request. The typed
 * getters return the given default when the name is absent and throw an xml_error when the text
 * does not convert. Integers and floats go through stream extraction, while booleans accept only
 * four exact spellings.
 */
#include <kavo/kavoxmlattributes.h>

#include <iterator>
#include <sstream>

#include <kavo/kavoerror.h>

namespace kavo {

namespace {

// Formatted extraction with the stream's defaults: leading blanks skipped, anything after the
// number ignored.
template <typename T>
bool extract(const std::string& text, T& result)
{
    // Extraction fails only when no number starts the text: "12px" reads 12, " 3" reads 3, "2.5"
    // as an integer reads 2, "abc" throws.
    std::istringstream stream(text);
    stream >> result;
    return !stream.fail();
}

template <typename T>
T number_or_default(const Xml_Attributes& attributes, const std::string& name, T default_value, const char* kind)
{
    if (!attributes.exists(name))
        return default_value;
    const std::string& text = attributes.value(name);
    T result = 0;
    if (!extract(text, result))
        throw xml_error("failed to convert attribute " + name + " with value " + text + " to " + kind + ".",
                        __LINE__, __FILE__);
    return result;
}

}

Xml_Attributes::~Xml_Attributes() {}

void Xml_Attributes::insert(const std::string& name, const std::string& value) { attributes_.emplace(name, value); }

void Xml_Attributes::erase(const std::string& name) { attributes_.erase(name); }

bool Xml_Attributes::exists(const std::string& name) const { return attributes_.count(name) != 0; }

// The index steps from the start of the map in its iteration order, so each call walks index
// entries; an index at or past the size throws.
Xml_Attributes::Attribute_Map::const_iterator Xml_Attributes::at(unsigned int index) const
{
    if (index >= attributes_.size())
        throw xml_error("The specified index is out of range for this Xml_Attributes block.", __LINE__, __FILE__);
    return std::next(attributes_.begin(), index);
}

const std::string& Xml_Attributes::key(unsigned int index) const { return at(index)->first; }

const std::string& Xml_Attributes::value(unsigned int index) const { return at(index)->second; }

const std::string& Xml_Attributes::value(const std::string& name) const
{
    const auto found = attributes_.find(name);
    if (found == attributes_.end())
        throw xml_error(name + " no value exists for an attribute named.", __LINE__, __FILE__);
    return found->second;
}

const std::string& Xml_Attributes::get_value_as_string(const std::string& name,
                                                       const std::string& default_value) const
{
    const auto found = attributes_.find(name);
    return found == attributes_.end() ? default_value : found->second;
}

bool Xml_Attributes::get_value_as_bool(const std::string& name, bool default_value) const
{
    if (!exists(name))
        return default_value;
    const std::string& text = value(name);
    // Only exact, case-sensitive "true", "1", "false" and "0" convert; any other present text
    // throws even though a default was given.
    if (text == "false" || text == "0")
        return false;
    if (text == "true" || text == "1")
        return true;
    throw xml_error("failed to convert attribute with value to bool.", __LINE__, __FILE__);
}

int Xml_Attributes::get_value_as_integer(const std::string& name, int default_value) const
{
    return number_or_default(*this, name, default_value, "integer");
}

float Xml_Attributes::get_value_as_float(const std::string& name, float default_value) const
{
    return number_or_default(*this, name, default_value, "float");
}

}
