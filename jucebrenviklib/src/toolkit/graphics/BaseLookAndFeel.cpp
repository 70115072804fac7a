/*
 * Sets up the colours, named metrics, fonts and glow strokes that the drawing code of the look and
 * feel reads. The constructor fills the colours, the two maps of named values and the close button
 * images, and the copying constructor builds on it. InitFromXML then changes these values from
 * XML: ReadNode walks the elements and re-enters itself through ReadIncludedFile for other files,
 * while colours leave through a handler the caller supplies. The maps hold the defaults and are
 * also the list of names XML may set, so a name has to be added in the constructor before a view
 * can set it.
 */
#include "BaseLookAndFeel.h"

#include <algorithm>
#include <cstdlib>

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/KeptStatic.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/graphics/FallbackTypeface.h"
#include "jucebrenviklib/src/toolkit/graphics/FontFileNames.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Included files may include others; a file that includes itself, directly
// or through others, is refused, and the depth is bounded regardless.
constexpr size_t kLookAndFeelMaxIncludeDepth = 16;
// A code point of the Unicode private use area: its shape depends on the font, so it belongs with
// the font GetIconFont returns, and the sans-serif fallback may have no shape for it.
constexpr juce::juce_wchar kLookAndFeelCloseGlyph = 0xE905;
constexpr float kLookAndFeelCloseImageSize = 60.0f;

// The colours a copy takes from its source; the separator keeps its default.
constexpr int kLookAndFeelCopiedColourIds[] = {
    juce::PopupMenu::backgroundColourId,
    juce::PopupMenu::headerTextColourId,
    juce::PopupMenu::textColourId,
    juce::PopupMenu::highlightedBackgroundColourId,
    juce::PopupMenu::highlightedTextColourId,
    juce::ScrollBar::backgroundColourId,
    juce::ScrollBar::thumbColourId,
    juce::TextButton::buttonColourId,
    juce::TextButton::textColourOffId,
    juce::TextButton::textColourOnId,
    juce::ComboBox::outlineColourId,
    juce::ComboBox::backgroundColourId,
    juce::ComboBox::textColourId,
    juce::ComboBox::buttonColourId,
    juce::ComboBox::arrowColourId,
    juce::Label::textColourId,
    juce::TextEditor::backgroundColourId,
    juce::TextEditor::outlineColourId,
    juce::TextEditor::focusedOutlineColourId,
    juce::TextEditor::shadowColourId,
    juce::TextEditor::highlightColourId,
    juce::TextEditor::highlightedTextColourId,
    juce::TextEditor::textColourId,
    juce::CaretComponent::caretColourId,
    juce::TooltipWindow::backgroundColourId,
    juce::TooltipWindow::textColourId,
    juce::TooltipWindow::outlineColourId,
    juce::Slider::textBoxOutlineColourId,
};

// Turns the CException of a failed font lookup into a flag, so that each caller can choose its own
// fallback. When found is false the returned font is only a default-constructed placeholder.
juce::Font LookAndFeelFontOrNull(const std::string& file, bool& found)
{
    try
    {
        found = true;
        return CSingleton<AFont>::GetInstance()->GetFont(file);
    }
    catch (const CException& error)
    {
        // No return here: control falls out of the handler to the lines that reset found, which
        // was set to true before the lookup could throw.
        BRENVIK_LOG("description", kLogError, error.what());
    }
    found = false;
    return {};
}

juce::Font LookAndFeelIconFont(const std::string& file)
{
    bool found = false;
    juce::Font font = LookAndFeelFontOrNull(file, found);
    return found ? font : juce::Font(juce::Font::getDefaultSansSerifFontName(), "Regular", 15.0f);
}

// Scales the colour's own alpha rather than replacing it, so a half-transparent colour gives a
// fainter glow than an opaque one. An alpha of 255 with factor 0.02 gives 5.1, rounded to 5. The
// clamp to 0..255 comes before the cast, because juce::uint8 would wrap a larger or negative
// value.
juce::Colour LookAndFeelScaledAlpha(juce::Colour colour, float factor)
{
    const int alpha = std::min(255, juce::roundToInt(factor * static_cast<float>(colour.getAlpha())));
    return colour.withAlpha(static_cast<juce::uint8>(std::max(0, alpha)));
}

} // namespace

// One name may drive several identifiers: "combobox-text" recolours the text, the button and the
// arrow together. InitFromXML refuses names outside this table. The table is built on the first
// call and shared by all instances, so callers get a reference to it.
const BaseLookAndFeel::CustomizableColours& BaseLookAndFeel::GetCustomizableColours()
{
    static const KeptStatic<CustomizableColours> colours(
        []
        {
            return CustomizableColours{
                {"popupmenu-bg", {juce::PopupMenu::backgroundColourId}},
                {"popupmenu-text", {juce::PopupMenu::textColourId}},
                {"popupmenu-active-bg", {juce::PopupMenu::highlightedBackgroundColourId}},
                {"popupmenu-active-text", {juce::PopupMenu::highlightedTextColourId}},
                {"popupmenu-header-color", {juce::PopupMenu::headerTextColourId}},
                {"popupmenu-separator-color", {kPopupMenuSeparatorColourId}},
                {"scrollbar-bg", {juce::ScrollBar::backgroundColourId}},
                {"scrollbar-thumb", {juce::ScrollBar::thumbColourId}},
                {"combobox-bg", {juce::ComboBox::backgroundColourId}},
                {"combobox-text",
                 {juce::ComboBox::textColourId, juce::ComboBox::buttonColourId,
                  juce::ComboBox::arrowColourId}},
            };
        });
    return colours.Get();
}

BaseLookAndFeel::BaseLookAndFeel(const juce::String& name) : mName(name)
{
    setUsingNativeAlertWindows(true);
    // The qualified call spells out what a constructor does anyway: an override in a derived class
    // is not reached from here, so such a class has to apply its own colours in its own
    // constructor.
    BaseLookAndFeel::ApplyDefaultColours();
    // ReadNode refuses a "constants" element whose name is not a key here, so a new metric needs
    // its default in this list. GetConstant gives the same 0 for a missing name as for a stored 0.
    mConstants = {{"combo-roundedcorner", 5.0f},
                  {"combo-two-triangles", 0.0f},
                  {"combo-txt-padding", 2.0f},
                  {"scrollbar-roundedcorner", 0.0f},
                  {"scrollbar-thumbindent", 2.0f},
                  {"popupmenu-item-height", 32.0f},
                  {"popupmenu-rounded-corner-size", 0.0f}};
    // Both strings start empty but must be present, since ReadNode assigns only to existing keys.
    mStrings = {{"popupmenu-submenu-icon", ""}, {"popupmenu-tick-icon", ""}};

    const juce::Font iconFont = GetIconFont();
    const juce::Colour white(0xFFFFFFFFu);
    // Normal, mouse-over and pressed shades, in the order of the image array. darker divides each
    // channel by 1 plus the amount: 255 becomes 196 for 0.3 and 159 for 0.6. The loop is bounded
    // by the image array, so both arrays must keep the same length.
    const juce::Colour colours[] = {white, white.darker(0.3f), white.darker(0.6f)};
    for (size_t i = 0; i < mCloseButtonImages.size(); ++i)
    {
        juce::DrawableText& image = mCloseButtonImages[i];
        image.setFont(iconFont, true);
        image.setBoundingBox(juce::Parallelogram<float>(
            juce::Rectangle<float>(0.0f, 0.0f, kLookAndFeelCloseImageSize, kLookAndFeelCloseImageSize)));
        // Has to follow setFont, which with true as its second argument takes over the height of
        // the font itself.
        image.setFontHeight(kLookAndFeelCloseImageSize);
        image.setText(juce::String::charToString(kLookAndFeelCloseGlyph));
        image.setColour(colours[i]);
    }
}

// The delegated constructor runs first, so whatever is not copied still has its default. The
// source can be any JUCE look and feel: colours are read through findColour, which they all have,
// and the rest only if it is a BaseLookAndFeel. The name comes from the argument and the close
// images are built anew, not taken from the source.
BaseLookAndFeel::BaseLookAndFeel(const juce::String& name, const juce::LookAndFeel& source)
    : BaseLookAndFeel(name)
{
    for (const int id : kLookAndFeelCopiedColourIds)
        setColour(id, source.findColour(id));
    if (const auto* base = dynamic_cast<const BaseLookAndFeel*>(&source))
    {
        mUseDefaultToggleButtons = base->mUseDefaultToggleButtons;
        mConstants = base->mConstants;
        mStrings = base->mStrings;
        mMenuFont = base->mMenuFont;
    }
}

BaseLookAndFeel::~BaseLookAndFeel() = default;

// The named colours come from AColour, under the same names that GetCustomizableColours offers to
// XML, apart from its two combo box entries. The others are fixed ARGB values, where an alpha of
// 00, as for the combo box outline, makes the part invisible. Running this again discards any
// customised value of the identifiers it sets.
void BaseLookAndFeel::ApplyDefaultColours()
{
    const AColour& named = *CSingleton<AColour>::GetInstance();
    setColour(juce::PopupMenu::backgroundColourId, named.GetColour("popupmenu-bg"));
    setColour(juce::PopupMenu::headerTextColourId, named.GetColour("popupmenu-header-color"));
    setColour(juce::PopupMenu::textColourId, named.GetColour("popupmenu-text"));
    setColour(juce::PopupMenu::highlightedBackgroundColourId, named.GetColour("popupmenu-active-bg"));
    setColour(juce::PopupMenu::highlightedTextColourId, named.GetColour("popupmenu-active-text"));
    setColour(kPopupMenuSeparatorColourId, named.GetColour("popupmenu-separator-color"));
    setColour(juce::ScrollBar::backgroundColourId, named.GetColour("scrollbar-bg"));
    setColour(juce::ScrollBar::thumbColourId, named.GetColour("scrollbar-thumb"));
    setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF111111u));
    setColour(juce::TextButton::textColourOffId, juce::Colour(0xFFFFFFFFu));
    setColour(juce::TextButton::textColourOnId, juce::Colour(0xFF99B9E7u));
    setColour(juce::ComboBox::outlineColourId, juce::Colour(0x00000000u));
    setColour(juce::Label::textColourId, juce::Colour(0xFFD3D3D3u));
    setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xFF000000u));
    setColour(juce::TextEditor::outlineColourId, juce::Colour(0xFF808080u));
    setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0xFFD3D3D3u));
    setColour(juce::TextEditor::shadowColourId, juce::Colour(0xFF555555u));
    setColour(juce::TextEditor::highlightColourId, juce::Colour(0xFFFFFFFFu));
    setColour(juce::TextEditor::highlightedTextColourId, juce::Colour(0xFF000000u));
    setColour(juce::TextEditor::textColourId, juce::Colour(0xFFFFFFFFu));
    setColour(juce::CaretComponent::caretColourId, juce::Colour(0xFFFFFFFFu));
    setColour(juce::TooltipWindow::backgroundColourId, juce::Colour(0xFF103D6Au));
    setColour(juce::TooltipWindow::textColourId, juce::Colour(0xFFD3D3D3u));
    setColour(juce::TooltipWindow::outlineColourId, juce::Colour(0xFF9AE6FFu));
    setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0x00000000u));
}

// Unlike the XML reader, which throws for an unknown name, a misspelt name in drawing code passes
// unnoticed and reads as 0.
float BaseLookAndFeel::GetConstant(const std::string& name) const
{
    const auto found = mConstants.find(name);
    return found == mConstants.end() ? 0.0f : found->second;
}

std::string BaseLookAndFeel::GetString(const std::string& name) const
{
    const auto found = mStrings.find(name);
    return found == mStrings.end() ? std::string() : found->second;
}

// Configuration.

bool BaseLookAndFeel::InitFromXML(const XmlNode* node, const ISharedConstants& shared)
{
    // The handler runs inside this call, once for each "colour" element in reading order, so
    // capturing this is enough and a later element overrides an earlier one of the same name.
    ReadLookAndFeelNode(node, shared,
                        [this](const std::string& name, juce::Colour colour)
                        {
                            const CustomizableColours& table = GetCustomizableColours();
                            const auto entry = std::find_if(table.begin(), table.end(),
                                                            [&](const auto& e) { return e.first == name; });
                            if (entry == table.end())
                                throw CException("Colour " + name +
                                                     " is not a part of the colors available for look'n'feel "
                                                     "customization.",
                                                 "operator()", 212);
                            // An entry such as "combobox-text" passes here three times, once for
                            // each of its identifiers.
                            for (const int id : entry->second)
                                setColour(id, colour);
                        });
    // Failure is never reported through the result: it leaves as an exception.
    return true;
}

void BaseLookAndFeel::ReadLookAndFeelNode(const XmlNode* node, const ISharedConstants& shared,
                                          const ColourHandler& handler)
{
    // Holds the files currently being read, outermost first. It starts empty for each call, and
    // the file that holds node itself is not in it, as only the node is known here.
    std::vector<std::string> includes;
    ReadNode(node, shared, handler, includes);
}

// Applies the children in document order and expands an "xmlfile" at its place, so elements after
// it override what the included file set. A null node is accepted because an included file may
// have no "lookandfeel" element. Only elements are looked at; comments and text between them are
// skipped, while an unknown element throws.
void BaseLookAndFeel::ReadNode(const XmlNode* node, const ISharedConstants& shared,
                               const ColourHandler& handler, std::vector<std::string>& includes)
{
    if (node == nullptr)
        return;
    for (const XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view element = NameOf(child);
        if (element == "xmlfile")
            ReadIncludedFile(child, shared, handler, includes);
        else if (element == "user_togglebutton")
            mUseDefaultToggleButtons = false;
        else if (element == "colour")
        {
            const XmlAttribute* name = child->first_attribute("name");
            XMLUtils::RequireAttribute(name, "ALookAndFeel", 178, "name");
            const XmlAttribute* value = child->first_attribute("value");
            XMLUtils::RequireAttribute(value, "ALookAndFeel", 179, "value");
            handler(std::string(ValueOf(name)), AColour::GetColourFromAttribute(value, shared));
        }
        else if (element == "constants")
        {
            const XmlAttribute* name = child->first_attribute("name");
            XMLUtils::RequireAttribute(name, "ALookAndFeel", 184, "name");
            const XmlAttribute* value = child->first_attribute("value");
            XMLUtils::RequireAttribute(value, "ALookAndFeel", 185, "value");
            const auto found = mConstants.find(ValueOf(name));
            if (found == mConstants.end())
                throw CException("Attribute " + std::string(ValueOf(name)) +
                                     " not initialized on lookandfeel CTOR",
                                 "InitFromXML", 188);
            // strtod needs a terminated string, hence the copy of the value. It reads the leading
            // number, so "12px" gives 12, and text that starts with no number gives 0. References
            // to shared constants are not expanded here, as they are for colours and file names.
            found->second = static_cast<float>(std::strtod(std::string(ValueOf(value)).c_str(), nullptr));
        }
        else if (element == "string")
        {
            const XmlAttribute* name = child->first_attribute("name");
            XMLUtils::RequireAttribute(name, "ALookAndFeel", 192, "name");
            const XmlAttribute* value = child->first_attribute("value");
            XMLUtils::RequireAttribute(value, "ALookAndFeel", 193, "value");
            const auto found = mStrings.find(ValueOf(name));
            if (found == mStrings.end())
                throw CException("Attribute " + std::string(ValueOf(name)) +
                                     " not initialized on lookandfeel <string>",
                                 "InitFromXML", 195);
            found->second = std::string(ValueOf(value));
        }
        else
            throw CException("[XML] Invalid Node in LookAndFeel: " + std::string(element), "ALookAndFeel",
                             199);
    }
}

// Resolves the file name, checks it against the files being read, then reads its "lookandfeel"
// element with the same handler and list. A file that cannot be found is skipped without an error,
// whereas one that is found but lacks the required root is an error.
void BaseLookAndFeel::ReadIncludedFile(const XmlNode* element, const ISharedConstants& shared,
                                       const ColourHandler& handler, std::vector<std::string>& includes)
{
    const XmlAttribute* fileName = element->first_attribute("filename");
    XMLUtils::RequireAttribute(fileName, "ALookAndFeel", 144, "filename");
    const std::string expanded = ReplaceConstantsInMode(ValueOf(fileName), shared.GetStringConstants(),
                                                        shared.UsesBracketReferences());
    std::string path;
    const bool found = CSingleton<Resources>::GetInstance()->FindFile(expanded, path);
    BRENVIK_LOG("gui", kLogInfo, "Read xmlfilecomponent ", path);
    if (!found)
        return;

    // The comparison uses the path that FindFile gave, not the name written in the XML. If A
    // includes B and B includes A, the list is A, B when A turns up again, and this throws.
    // Including one file twice in a row is allowed, as it has left the list by then. Sixteen
    // nested files pass; the seventeenth finds the list full and gets the same message.
    if (std::find(includes.begin(), includes.end(), path) != includes.end() ||
        includes.size() >= kLookAndFeelMaxIncludeDepth)
        throw CException("[XML] Recursive xmlfile in LookAndFeel: " + path, "ALookAndFeel", 146);

    // The parsed nodes point into text, so both locals must live until ReadNode below has
    // returned.
    XmlDocument document;
    std::string text;
    // A file that fails to load and one without "rootnode" both give null, so a single check
    // covers the two cases before root is used.
    const XmlNode* root = LoadXmlFile(path, document, text) ? document.first_node("rootnode") : nullptr;
    CheckRequiredNode(root, "ALookAndFeel", 152, "rootnode in file " + path);
    includes.push_back(path);
    ReadNode(root->first_node("lookandfeel"), shared, handler, includes);
    // Skipped when ReadNode throws, which does no harm: the list is a local of ReadLookAndFeelNode
    // and goes away with the exception.
    includes.pop_back();
}

// Fonts.

juce::Font BaseLookAndFeel::GetWebIconFont()
{
    return LookAndFeelIconFont(std::string(FontFileNames::IconFontFile));
}

juce::Font BaseLookAndFeel::GetIconFontFromFile(const std::string& file)
{
    return LookAndFeelIconFont(file);
}

juce::Font BaseLookAndFeel::GetIconFont()
{
    return LookAndFeelIconFont(std::string(FontFileNames::BrandFontFile));
}

// Looks the font up anew on each call and ignores mMenuFont, so a font given to SetMenuFont does
// not show here.
juce::Font BaseLookAndFeel::GetMenuFont()
{
    bool found = false;
    juce::Font font = LookAndFeelFontOrNull(std::string(FontFileNames::MenuFontFile), found);
    // The 14 does not survive: the point height set below replaces it, so the fallback differs
    // from the menu font in typeface, not in size.
    if (!found)
        font = juce::Font(14.0f);
    return font.withPointHeight(GetConstant("popupmenu-item-height"));
}

void BaseLookAndFeel::SetMenuFont(const juce::Font& font)
{
    mMenuFont = font;
}

// Starts from GetMenuFont and not from the current mMenuFont, so scales do not add up: calling it
// with 2 twice still gives twice the base size. It also replaces a font set through SetMenuFont.
void BaseLookAndFeel::SetScale(float scale)
{
    juce::Font font = GetMenuFont();
    font.setHeight(font.getHeight() * scale);
    mMenuFont = font;
}

juce::Typeface::Ptr BaseLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    return FallbackTypeface::Wrap(juce::LookAndFeel_V3::getTypefaceForFont(font));
}

// Glows.

void BaseLookAndFeel::DrawGlow(juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                               float glowWidth)
{
    // Pairs of alpha factor and share of glowWidth. For an opaque colour and a glowWidth of 10 the
    // strokes are 10, 8, 6.5 and 4 wide with alphas 5, 10, 15 and 26. They overlap along the
    // middle of the path, where the glow therefore builds up.
    static constexpr std::pair<float, float> kGlowLayers[] = {
        {0.02f, 1.0f}, {0.04f, 0.8f}, {0.06f, 0.65f}, {0.1f, 0.4f}};
    for (const auto& [alpha, width] : kGlowLayers)
    {
        g.setColour(LookAndFeelScaledAlpha(colour, alpha));
        g.strokePath(path, juce::PathStrokeType(width * glowWidth, juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
    }
}

void BaseLookAndFeel::DrawGradientGlow(juce::Graphics& g, const juce::Path& path,
                                       juce::ColourGradient& gradient, float glowWidth)
{
    // Each factor applies to the stops as the previous pass left them, so the alphas shrink
    // although the factors grow: an opaque stop goes from 255 to 51, 26, 16 and 13. The strokes
    // run from narrow to wide, the reverse of DrawGlow, and so still end widest and faintest.
    // Reordering the table changes every later pass.
    static constexpr std::pair<float, float> kGradientGlowLayers[] = {
        {0.2f, 0.4f}, {0.5f, 0.65f}, {0.6f, 0.8f}, {0.8f, 1.0f}};
    for (const auto& [alpha, width] : kGradientGlowLayers)
    {
        for (int i = 0; i < gradient.getNumColours(); ++i)
            gradient.setColour(i, LookAndFeelScaledAlpha(gradient.getColour(i), alpha));
        g.setGradientFill(gradient);
        g.strokePath(path, juce::PathStrokeType(width * glowWidth, juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
    }
}

void BaseLookAndFeel::StrokeGlowingPath(juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                                        float lineWidth, float glowWidth)
{
    // The glow goes first so that the line lies on top of it. The colour is set again afterwards
    // because DrawGlow leaves the graphics context with its last faint colour.
    DrawGlow(g, path, colour, glowWidth);
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(lineWidth));
}

void BaseLookAndFeel::StrokeGlowingPathWithGradient(juce::Graphics& g, const juce::Path& path,
                                                    const juce::ColourGradient& gradient, float lineWidth,
                                                    float glowWidth)
{
    // DrawGradientGlow fades the stops of the gradient it is given, so it works on a copy and the
    // line itself is drawn with the caller's full-strength gradient.
    juce::ColourGradient faded = gradient;
    DrawGradientGlow(g, path, faded, glowWidth);
    g.setGradientFill(gradient);
    g.strokePath(path, juce::PathStrokeType(lineWidth));
}

void BaseLookAndFeel::StrokeGlowingPathWithType(juce::Graphics& g, const juce::Path& path,
                                                juce::Colour colour, const juce::PathStrokeType& strokeType,
                                                float glowWidth)
{
    DrawGlow(g, path, colour, glowWidth);
    g.setColour(colour);
    g.strokePath(path, strokeType);
}

void BaseLookAndFeel::FillGlowingPath(juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                                      float glowWidth)
{
    // Strokes are centred on the path, so the fill that follows covers the inner half of the glow
    // and, with an opaque colour, only the outer half stays visible.
    DrawGlow(g, path, colour, glowWidth);
    g.setColour(colour);
    g.fillPath(path);
}

} // namespace Brenvik::JuceBrenvikLib
