/*
 * Turns preset loader settings from XML into typed values and prepares preset names for display.
 * The two readers take a node with its style; the multi-preset one also takes the numeric
 * constants that expressions may use, and it throws where the mode reader falls back to a default.
 * The two name functions keep no state and work only on their arguments.
 */
#include "jucebrenviklib/src/model/basics/PresetLoaderKeys.h"

#include <cmath>
#include <limits>

#include <juce_graphics/juce_graphics.h>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"

namespace Brenvik::JuceBrenvikLib
{

LoaderMode ReadLoaderMode(const XmlNode* node, const XmlNode* style)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(LoaderAttributes::kMode, node, style);
    if (attribute == nullptr)
        return LoaderMode::kAll;
    const std::string_view value = ValueOf(attribute);
    for (const LoaderModeName& entry : LoaderModes)
    {
        if (entry.name == value)
            return entry.mode;
    }
    return LoaderMode::kAll;
}

MultiLoaderAttributes ReadMultiLoaderAttributes(const XmlNode* node, const XmlNode* style,
                                                const NumericConstants& variables)
{
    MultiLoaderAttributes attributes;
    // Only an upper limit is passed here, so a negative count gets through this call and is caught
    // by the check that follows.
    attributes.nbChild = XMLUtils::GetAttributeWithMax<int32_t>(
        MultiLoaderAttributeNames::kNbChild, node, style, variables, std::numeric_limits<int32_t>::max(), {});
    // The count sizes the loader's list of children.
    if (attributes.nbChild < 0)
        BRENVIK_THROW("Attribute (" + std::string(MultiLoaderAttributeNames::kNbChild) +
                      ") must not be negative: " + std::to_string(attributes.nbChild));
    // The member's own initialiser, "single", goes in as the fallback, so the default is written
    // in one place.
    attributes.singleType = XMLUtils::GetAttributeString(MultiLoaderAttributeNames::kSingleType, node, style,
                                                         attributes.singleType);
    attributes.resetPresetName =
        XMLUtils::GetAttributeString(MultiLoaderAttributeNames::kResetPresetName, node, style);
    return attributes;
}

std::string WithModifiedPresetMarker(const std::string& name, bool modified)
{
    const std::string_view text(name);
    // The size test must come first: for a name shorter than the marker the unsigned subtraction
    // would wrap and substr would throw.
    if (!modified || (text.size() >= ModifiedPresetMarker.size() &&
                      text.substr(text.size() - ModifiedPresetMarker.size()) == ModifiedPresetMarker))
        return name;
    return name + std::string(ModifiedPresetMarker);
}

std::string FitPresetNameToWidth(const std::string& name, bool modified, const juce::Font& font, int width)
{
    if (name.empty())
        return {};
    const juce::String marker(modified ? std::string(ModifiedPresetMarker) : std::string());
    // Rounded up before the comparison, as a plain cast would let a text of 80.2 pixels pass for a
    // width of 80.
    const auto fits = [&](const juce::String& text)
    { return static_cast<int>(std::ceil(font.getStringWidthFloat(text))) <= width; };
    const juce::String whole = juce::String::fromUTF8(name.c_str());
    if (fits(whole + marker))
        return (whole + marker).toStdString();
    // With one character keep would start at -1, the loop would not run and the result would be
    // empty.
    if (whole.length() < 2)
        return name;
    // Declared outside the loop so that the last, shortest candidate survives when none fits. A
    // modified "Pad" that is too wide is tried as "P...*", then "...*". Counting juce::String
    // characters rather than bytes keeps a UTF-8 sequence from being cut in half.
    juce::String candidate;
    for (int keep = whole.length() - 2; keep >= 0; --keep)
    {
        candidate = whole.substring(0, keep) + "..." + marker;
        if (fits(candidate))
            break;
    }
    return candidate.toStdString();
}

} // namespace Brenvik::JuceBrenvikLib
