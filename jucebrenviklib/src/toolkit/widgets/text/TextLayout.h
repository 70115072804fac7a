#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A paragraph of styled text written as markup in the element's "content"
// children: runs with their own colour, font and size ("font"), line breaks
// ("br") and live parameter values ("param"). The markup is read once; the
// text is laid out again in the drawable's bounds on each relayout and each
// change of a named parameter. The drawable gives the default font, colour
// and justification. Element "text-layout". Message thread only.
class TextLayout : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    // One run of the paragraph.
    struct AttributedString
    {
        // The text, or the index of its parameter in the binding's list.
        std::variant<std::string, unsigned> content;
        std::optional<juce::Colour> colour;
        std::optional<juce::Font> font;
        // Points before scaling.
        std::optional<float> size;
    };

    // Throws the binding's errors (an empty list among them).
    TextLayout(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               const std::vector<uint32_t>& paramIds);
    ~TextLayout() override;

    // Throws CException on faulty markup or without any "param".
    static TextLayout* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);
    // Appends the runs of every "content" child of node, and the ids of the
    // parameters they name in order of appearance.
    static void GetAttributedStringFromXML(const XmlNode* node, DeclarativeUI::SShared& shared,
                                           std::vector<AttributedString>& runs,
                                           std::vector<uint32_t>& paramIds);
    // The runs of node's children, each starting from current's style.
    static void RecursiveParseXML(const XmlNode* node, DeclarativeUI::SShared& shared,
                                  std::vector<AttributedString>& runs, std::vector<uint32_t>& paramIds,
                                  const AttributedString& current);
    // The run or runs of one child of the markup.
    static void ParseMarkupNode(const XmlNode* child, DeclarativeUI::SShared& shared,
                                std::vector<AttributedString>& runs, std::vector<uint32_t>& paramIds,
                                const AttributedString& current);
    // A text node's text as shown: line feeds and the indentation after
    // them go, so lines join unless one ends in a space.
    static std::string NormaliseText(std::string_view text);

    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void UpdateViewFromModel(uint32_t paramId);
    void ParamChanged(uint32_t paramId) override { UpdateViewFromModel(paramId); }

    const std::vector<AttributedString>& GetRuns() const { return mRuns; }
    const juce::TextLayout& GetLayout() const { return mLayout; }
    // The paragraph as laid out now: runs with their texts, fonts and
    // colours.
    juce::AttributedString BuildAttributedString();

private:
    void BuildLayout();

    std::vector<AttributedString> mRuns;
    juce::TextLayout mLayout;
};

} // namespace Brenvik::JuceBrenvikLib
