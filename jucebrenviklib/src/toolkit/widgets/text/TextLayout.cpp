/*
 * Turns markup from the view XML into styled runs of text and draws them as one wrapped layout.
 * Create parses the markup first, collecting runs and parameter ids side by side, then makes the
 * component bound to those ids; a parameter run holds only an index into that list. The layout is
 * worked out again after loading, on a change of bounds and on a parameter change, and painting
 * just draws the last result.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/TextLayout.h"

#include <cctype>
#include <limits>
#include <memory>
#include <utility>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

bool IsTextNode(const XmlNode* node)
{
    return node->type() == rapidxml::node_data || node->type() == rapidxml::node_cdata;
}

// "param" and "br" stand alone.
void RequireEmptyNode(const XmlNode* node)
{
    // The first child is enough to decide, because any child at all is refused. A br around the
    // text x throws with "Found x", while an element there is reported by its tag.
    const XmlNode* child = node->first_node();
    if (child == nullptr)
        return;
    const std::string_view found = IsTextNode(child) ? ValueOf(child) : NameOf(child);
    BRENVIK_THROW("[TextLayout] node <" + std::string(NameOf(node)) + "> can't have child nodes ! (Found " +
                  std::string(found) + ")");
}

// Copies the style and leaves content for the caller. Unset parts stay unset and are filled from
// the component's own font and colour when the layout is built.
TextLayout::AttributedString TextLayoutRunLike(const TextLayout::AttributedString& current)
{
    TextLayout::AttributedString run;
    run.colour = current.colour;
    run.font = current.font;
    run.size = current.size;
    return run;
}

// The style of a "font" element: the enclosing run's, overridden by the
// attributes present on the element or its predefined style.
TextLayout::AttributedString TextLayoutFontStyle(const XmlNode* node, DeclarativeUI::SShared& shared,
                                                 const TextLayout::AttributedString& current)
{
    // "style" wins over "predefined-style" when both are present.
    const XmlAttribute* styleName = XMLUtils::GetAttribute("style", node, nullptr);
    if (styleName == nullptr)
        styleName = XMLUtils::GetAttribute("predefined-style", node, nullptr);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(shared, styleName);
    // Starting from the enclosing run makes nesting add up: inside a font with fontsize 20, a font
    // that sets only text-color keeps the 20.
    TextLayout::AttributedString run = TextLayoutRunLike(current);
    if (const std::optional<juce::Colour> colour =
            AColour::GetOptionalColourAttribute("text-color", node, style, shared))
        run.colour = colour;
    if (XMLUtils::GetAttribute("font", node, style) != nullptr)
        run.font = CSingleton<AFont>::GetInstance()->GetFont(
            XMLUtils::GetAttributeWithConstants(shared, "font", {}, node, style));
    if (const std::optional<float> size = XMLUtils::GetAttributeWithMax<float>(
            "fontsize", node, style, shared.mNumericConstants, std::numeric_limits<float>::max()))
        run.size = size;
    return run;
}

} // namespace

// The order of paramIds matters: a parameter run's index looks up the binding at the same place in
// GetEntries.
TextLayout::TextLayout(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this)
{
    // The binding refuses an empty list: markup without a parameter.
    if (paramIds.empty())
        Init(paramIds);
}

TextLayout::~TextLayout() = default;

TextLayout* TextLayout::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    // Parsing comes first because the constructor needs the ids. If it throws, no component has
    // been made yet.
    std::vector<AttributedString> runs;
    std::vector<uint32_t> ids;
    GetAttributedStringFromXML(node, shared, runs, ids);
    auto layout = std::make_unique<TextLayout>(name, shared.mGenerator, ids);
    layout->mRuns = std::move(runs);
    return layout.release();
}

void TextLayout::GetAttributedStringFromXML(const XmlNode* node, DeclarativeUI::SShared& shared,
                                            std::vector<AttributedString>& runs,
                                            std::vector<uint32_t>& paramIds)
{
    // All content elements add to the same two lists, so parameter indexes run on from one to the
    // next. Each starts with no style set.
    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        node, shared, "content",
        [&](const XmlNode* content)
        { RecursiveParseXML(content, shared, runs, paramIds, AttributedString()); },
        DeclarativeUI::UIBuilderUtils::PublishNumericConstants |
            DeclarativeUI::UIBuilderUtils::RejectArrayAndReplace);
}

// Works in turn with ParseMarkupNode, one level deeper for each nested font. current is passed by
// const reference, so a font's style ends with its element.
void TextLayout::RecursiveParseXML(const XmlNode* node, DeclarativeUI::SShared& shared,
                                   std::vector<AttributedString>& runs, std::vector<uint32_t>& paramIds,
                                   const AttributedString& current)
{
    // The builder's walk expands conditions, loops and templates inside the
    // markup; text reaches the runs in its place.
    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        node, shared, {},
        [&](const XmlNode* child) { ParseMarkupNode(child, shared, runs, paramIds, current); },
        DeclarativeUI::UIBuilderUtils::PublishNumericConstants |
            DeclarativeUI::UIBuilderUtils::RejectArrayAndReplace |
            DeclarativeUI::UIBuilderUtils::HandTextNodes);
}

void TextLayout::ParseMarkupNode(const XmlNode* child, DeclarativeUI::SShared& shared,
                                 std::vector<AttributedString>& runs, std::vector<uint32_t>& paramIds,
                                 const AttributedString& current)
{
    if (IsTextNode(child))
    {
        AttributedString run = TextLayoutRunLike(current);
        // Line breaks are removed before constants are replaced, so a break inside a constant's
        // value stays in the text.
        run.content = shared.ReplaceConstants(NormaliseText(ValueOf(child)));
        runs.push_back(std::move(run));
        return;
    }
    const std::string_view tag = NameOf(child);
    if (tag == "font")
    {
        RecursiveParseXML(child, shared, runs, paramIds, TextLayoutFontStyle(child, shared, current));
    }
    else if (tag == "param")
    {
        RequireEmptyNode(child);
        const XmlAttribute* attribute = XMLUtils::GetAttribute("param", child, nullptr);
        XMLUtils::RequireAttribute(attribute, __FILE__, __LINE__, "param");
        if (!shared.mResolveParameterId)
            BRENVIK_THROW("[TextLayout] no parameter names can be resolved for <param>");
        // The name as written: no constant is substituted in it.
        const std::string name(ValueOf(attribute));
        bool internal = false;
        const int32_t id = GetParameterId("TextLayout", shared, name, internal);
        // A run bound to no parameter would have nothing to show.
        if (id < 0)
            BRENVIK_THROW("[TextLayout] parameter not found: " + name);
        AttributedString run = TextLayoutRunLike(current);
        // The index is taken before the id is added: the first parameter gets 0, the second 1.
        // Adding first would point each run one place too far. A parameter named twice gets two
        // entries.
        run.content = static_cast<unsigned>(paramIds.size());
        paramIds.push_back(static_cast<uint32_t>(id));
        runs.push_back(std::move(run));
    }
    else if (tag == "br")
    {
        RequireEmptyNode(child);
        AttributedString run = TextLayoutRunLike(current);
        run.content = std::string("\n");
        runs.push_back(std::move(run));
    }
    else
    {
        BRENVIK_THROW("[TextLayout] found unknown node <" + std::string(tag) + "> !");
    }
}

// Undoes the indentation of text written over several lines: each line loses its leading white
// space and the lines are joined with nothing between them. A gap between words must therefore
// stand before the break: "  Hello ", a line break and "   world" give "  Hello world". Spaces at
// the very start are kept, and text without a break is returned as it is.
std::string TextLayout::NormaliseText(std::string_view text)
{
    if (text.find('\n') == std::string_view::npos)
        return std::string(text);
    const size_t leading = std::min(text.find_first_not_of(' '), text.size());
    std::string result(text.substr(0, leading));
    text.remove_prefix(leading);
    size_t start = 0;
    // With no break left, end is the text's size and start becomes size + 1, which ends the loop.
    // A text that ends in a break takes one more turn, with start equal to size, and adds nothing.
    while (start <= text.size())
    {
        const size_t end = std::min(text.find('\n', start), text.size());
        size_t first = start;
        // isspace is undefined for negative values, which the bytes of UTF-8 letters are where
        // char is signed; hence the cast.
        while (first < end && std::isspace(static_cast<unsigned char>(text[first])) != 0)
            ++first;
        result.append(text.substr(first, end - first));
        start = end + 1;
    }
    return result;
}

// ---- Layout ----

juce::AttributedString TextLayout::BuildAttributedString()
{
    const TextDrawable& drawable = GetTextPart();
    const juce::Colour defaultColour = drawable.GetColour();
    const juce::Font defaultFont = drawable.GetFont();
    const float basePoints = defaultFont.getHeightInPoints();
    const float s = GetScale();

    juce::AttributedString text;
    text.setLineSpacing(0.0f);
    text.setWordWrap(juce::AttributedString::byWord);
    text.setReadingDirection(juce::AttributedString::natural);
    for (const AttributedString& run : mRuns)
    {
        // A run's own size is multiplied by the scale, while the default height is taken as it
        // stands: 12 at a scale of 1.5 gives 18 points.
        const float points = run.size ? *run.size * s : basePoints;
        const juce::Font font = run.font.value_or(defaultFont).withPointHeight(points);
        std::string content;
        if (const auto* plain = std::get_if<std::string>(&run.content))
        {
            content = *plain;
        }
        else
        {
            // A parameter the editor could not bind shows nothing: layouts are
            // rebuilt from toolkit callbacks, which must not throw.
            const size_t index = std::get<unsigned>(run.content);
            const std::vector<ParamControllerEntry>& entries = GetEntries();
            const IParameterController* controller =
                index < entries.size() ? entries[index].controller.get() : nullptr;
            if (controller != nullptr)
                content =
                    controller->IsDataParam() ? controller->GetDataAsText() : controller->GetValueText();
        }
        text.append(juce::String::fromUTF8(content.c_str()), font, run.colour.value_or(defaultColour));
    }
    text.setJustification(juce::Justification(drawable.GetJustification()));
    return text;
}

void TextLayout::BuildLayout()
{
    const juce::Rectangle<float> bounds = ADrawable::GetBounds();
    mLayout.createLayout(BuildAttributedString(), bounds.getWidth(), bounds.getHeight());
}

void TextLayout::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    SetTextDisplay(false);
    // Create sets the runs only after the constructor has finished, so the layout is built here,
    // when they are in place.
    BuildLayout();
}

void TextLayout::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    BuildLayout();
}

void TextLayout::UpdateViewFromModel(uint32_t)
{
    // The id is ignored: a new value can change the length of its run and so move what follows,
    // and the whole text is laid out again. The repaint then puts the new layout on screen.
    BuildLayout();
    repaint();
}

void TextLayout::DrawBackground(juce::Graphics& g)
{
    // The base background comes first, or it would be painted over the text.
    SmartComponent::DrawBackground(g);
    mLayout.draw(g, ADrawable::GetBounds());
}

} // namespace Brenvik::JuceBrenvikLib
