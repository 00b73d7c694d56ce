#ifndef KAVO_XML_ATTRIBUTES_H
#define KAVO_XML_ATTRIBUTES_H

#include <map>
#include <string>

#include <kavo/kavoprerequisites.h>
#include <kavo/kavoutility.h>

namespace kavo {

// The attributes of one element, in fast_less_compare order of their names (not document order).
class KAVO_API Xml_Attributes {
public:
    Xml_Attributes() {}
    virtual ~Xml_Attributes();

    // A name already present keeps its first value.
    void insert(const std::string& name, const std::string& value);
    void erase(const std::string& name);
    bool exists(const std::string& name) const;
    const std::string& key(unsigned int index) const;
    const std::string& value(unsigned int index) const;
    const std::string& value(const std::string& name) const;

    // The typed getters return the default only for an absent name; a present value is always
    // converted, and one that does not convert throws.
    const std::string& get_value_as_string(const std::string& name, const std::string& default_value) const;
    bool get_value_as_bool(const std::string& name, bool default_value) const;
    int get_value_as_integer(const std::string& name, int default_value) const;
    float get_value_as_float(const std::string& name, float default_value) const;

private:
    typedef std::map<std::string, std::string, kavo_utility::fast_less_compare> Attribute_Map;

    Attribute_Map::const_iterator at(unsigned int index) const;

    Attribute_Map attributes_;
};

}

#endif
