#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"

// The value texts that the part presets of the editor's actions share.
namespace Brenvik::JuceBrenvikLib
{

// value in fixed notation with six decimals, as presets store numbers.
std::string FormatSixDecimals(double value);

// The bytes of text cut or padded with zero bytes to size.
std::vector<char> SizedBytes(const std::string& text, size_t size);

// A stored sample path as the parameter takes it: slashes for backslashes,
// base in front of a path that is not empty, at most maxBytes.
std::string PathFromPreset(const std::string& stored, const std::string& base, size_t maxBytes);

// False when text is no Base64; bytes then holds what could be read.
bool DecodePresetData(const std::string& text, std::string& bytes);

// A new element of parent and a new attribute of node; names are literals,
// the value is copied into document.
XmlNode* AppendPresetElement(XmlDocument& document, XmlNode* parent, const char* name);
void AppendPresetAttribute(XmlDocument& document, XmlNode* node, const char* name, const std::string& value);

} // namespace Brenvik::JuceBrenvikLib
