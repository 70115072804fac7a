#pragma once

#include <string_view>

#include <rapidxml/rapidxml.hpp>

namespace Brenvik
{

using XmlDocument = rapidxml::xml_document<char>;
using XmlNode = rapidxml::xml_node<char>;
using XmlAttribute = rapidxml::xml_attribute<char>;

// Names and values carry their length; they are not always zero-terminated.
inline std::string_view NameOf(const rapidxml::xml_base<char>* item)
{
    return item != nullptr ? std::string_view(item->name(), item->name_size()) : std::string_view();
}

inline std::string_view ValueOf(const rapidxml::xml_base<char>* item)
{
    return item != nullptr ? std::string_view(item->value(), item->value_size()) : std::string_view();
}

} // namespace Brenvik
