/*
 * Stores a text's properties as optionals and works out the values to draw with. InitFromXML and
 * the setters fill the fields; the resolving getters look along the parent chain and fall back to
 * a default when nothing there sets the property. GetFont combines typeface, size, spacing and
 * underline, and LayoutText uses it with ConvertCase to place the glyphs. The size is kept in
 * design units and scaled when read, while rotation is kept in radians. GetAttributesMap offers
 * the same accessors by attribute name.
 */
#include "TextDrawable.h"

#include <cctype>
#include <climits>
#include <cstdlib>

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableXml.h"
#include "jucebrenviklib/src/toolkit/graphics/OptionalPrefixedAttribute.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// In design units: GetFontSize multiplies it by the GUI scale. GetFont also builds its fallback
// font with it, but replaces that height straight away.
constexpr float kDefaultFontSize = 14.0f;
// pi / 180 in single precision, as views were designed with: 90 degrees
// are 1.5707964 radians.
constexpr float kRadiansPerDegree = juce::MathConstants<float>::pi / 180.0f;

// The cast is unchecked. GetText and GetFontSize pass each parent through here, so a text
// drawable's parents must be text drawables too.
const TextDrawable& Text(const IDrawable& drawable)
{
    return static_cast<const TextDrawable&>(drawable);
}

// Expands to a lambda inside a member function, which is what lets it read the private fields. It
// returns the optional itself by reference, so an unset property stays distinct from one set to
// false or 0, and the lambda copies no font.
#define TEXT_PROPERTY(member)                                                                                \
    [](const IDrawable& d) -> const auto&                                                                    \
    {                                                                                                        \
        return Text(d).member;                                                                               \
    }

// Being noreturn, it lets the parser's switch end its default branch without a break. The message
// reads beginning, name, then the value in quotes; InitFromXML passes an empty name.
[[noreturn]] void ThrowJustification(const std::string& beginning, std::string_view name,
                                     std::string_view value, int line)
{
    throw CException(beginning + std::string(name) + ": \"" + std::string(value) + "\".",
                     "GetJustificationFromAttribute", line);
}

} // namespace

TextDrawable::~TextDrawable() = default;

// Walks the chain by hand because it returns a reference: to the text stored in the drawable that
// sets it, or to a static empty string that outlives the call. The reference is good only until
// that drawable's text is changed or the drawable is destroyed.
const std::string& TextDrawable::GetText() const
{
    static const std::string kEmpty;
    for (const IDrawable* drawable = this; drawable != nullptr; drawable = drawable->GetParent())
    {
        // Tests for presence, not content: a drawable whose own text is set to "" shows nothing
        // instead of its parent's text.
        if (Text(*drawable).mText.has_value())
            return *Text(*drawable).mText;
    }
    return kEmpty;
}

bool TextDrawable::GetEllipsize() const
{
    return Resolve(TEXT_PROPERTY(mEllipsize), false);
}
float TextDrawable::GetCharSpacing() const
{
    return Resolve(TEXT_PROPERTY(mCharSpacing), 0.0f);
}
bool TextDrawable::GetUnderline() const
{
    return Resolve(TEXT_PROPERTY(mUnderline), false);
}
// The default colour is fully transparent, so a text with no colour anywhere on its chain counts
// as invisible and Paint skips it.
juce::Colour TextDrawable::GetColour() const
{
    return Resolve(TEXT_PROPERTY(mColour), juce::Colour());
}
// The default centres on both axes: horizontallyCentred (4) plus verticallyCentred (32) gives 36,
// the default also listed in the attributes map.
int32_t TextDrawable::GetJustification() const
{
    return Resolve(TEXT_PROPERTY(mJustification), static_cast<int32_t>(juce::Justification::centred));
}
int32_t TextDrawable::GetTextCase() const
{
    return Resolve(TEXT_PROPERTY(mTextCase), int32_t{kAsWritten});
}
float TextDrawable::GetRotation() const
{
    return Resolve(TEXT_PROPERTY(mRotation), 0.0f);
}
TextDrawable::Rotation TextDrawable::GetRotationPivot() const
{
    return Resolve(TEXT_PROPERTY(mRotationPivot), Rotation::Centre);
}
// Returned as a plain integer, since SetLayoutMode takes any value. LayoutText places no glyphs
// for a number outside the LayoutMode enum.
int32_t TextDrawable::GetLayoutMode() const
{
    return Resolve(TEXT_PROPERTY(mLayoutMode), int32_t{kSingleLine});
}
int32_t TextDrawable::GetFittedMaxLines() const
{
    return Resolve(TEXT_PROPERTY(mFittedMaxLines), int32_t{1000});
}
// Handed to JUCE's addFittedText as the smallest horizontal squeeze allowed; 0 makes JUCE use its
// own default limit.
float TextDrawable::GetFittedMaxAmount() const
{
    return Resolve(TEXT_PROPERTY(mFittedMaxAmount), 0.0f);
}
bool TextDrawable::GetAutoReduceFontSize() const
{
    return Resolve(TEXT_PROPERTY(mAutoReduceFontSize), false);
}
bool TextDrawable::GetFlipHorizontally() const
{
    return Resolve(TEXT_PROPERTY(mFlipHorizontally), false);
}
bool TextDrawable::GetGlow() const
{
    return Resolve(TEXT_PROPERTY(mGlow), false);
}

// The nearest size on the chain is multiplied by the scale factor of the drawable that holds it,
// not of the one being asked. A parent with size 10 and scale 1.5 therefore gives its child 15
// pixels, whatever the child's own factor is. Resolve alone would lose track of which drawable the
// value came from.
float TextDrawable::GetFontSize() const
{
    const IDrawable* top = this;
    for (const IDrawable* drawable = this; drawable != nullptr; drawable = drawable->GetParent())
    {
        if (Text(*drawable).mFontSize.has_value())
            return *Text(*drawable).mFontSize * drawable->GetScaleFactor();
        // Remembers the last drawable visited, so that after the loop it is the root of the chain.
        top = drawable;
    }
    // No size is set anywhere, so the default takes the root's scale: at a factor of 2 the result
    // is 28 pixels.
    return kDefaultFontSize * top->GetScaleFactor();
}

void TextDrawable::SetText(std::string_view text)
{
    SetProperty(mText, std::string(text));
}
void TextDrawable::SetEllipsize(bool ellipsize)
{
    SetProperty(mEllipsize, ellipsize);
}
// The map is built on the first call and shared by all text drawables, so its accessors take the
// drawable as an argument and must not capture one.
const DeclarativeUI::AttributesMap& TextDrawable::GetAttributesMap() const
{
    using DeclarativeUI::WrapGetter;
    using DeclarativeUI::WrapSetter;
    static const DeclarativeUI::AttributesMap map = []
    {
        constexpr DeclarativeUI::classic_function_tag own;
        // A mode or case switch set to false goes back to 0, whatever the
        // mode or case was.
        const auto modeGetter = [](int32_t mode)
        {
            // Compares with the single stored mode, so text-multiline and text-fitted can't both
            // read true, and in single-line mode both read false.
            return WrapGetter([mode](const TextDrawable& d) { return d.GetLayoutMode() == mode; },
                              DeclarativeUI::classic_function_tag());
        };
        const auto modeSetter = [](int32_t mode)
        {
            return WrapSetter([mode](TextDrawable& d, bool on) { d.SetLayoutMode(on ? mode : kSingleLine); },
                              DeclarativeUI::classic_function_tag());
        };
        const auto caseGetter = [](int32_t textCase)
        {
            return WrapGetter([textCase](const TextDrawable& d) { return d.GetTextCase() == textCase; },
                              DeclarativeUI::classic_function_tag());
        };
        // Switching one case on replaces another, since a single value is stored. Here that keeps
        // the three switches exclusive, where InitFromXML throws if more than one is true.
        const auto caseSetter = [](int32_t textCase)
        {
            return WrapSetter([textCase](TextDrawable& d, bool on)
                              { d.SetTextCase(on ? textCase : kAsWritten); },
                              DeclarativeUI::classic_function_tag());
        };
        DeclarativeUI::AttributesMap attributes("text-drawable");
        // These accessors work in the units of the methods they call: text-fontsize is in pixels
        // and text-rotate in radians. In view XML the same two names mean design units and
        // degrees.
        attributes
            .DefAccessors(
                "text",
                WrapGetter([](const TextDrawable& d) -> const std::string& { return d.GetText(); }, own),
                WrapSetter([](TextDrawable& d, std::string_view t) { d.SetText(t); }, own), "")
            .DefAccessors("text-ellipsize",
                          WrapGetter([](const TextDrawable& d) { return d.GetEllipsize(); }, own),
                          WrapSetter([](TextDrawable& d, bool on) { d.SetEllipsize(on); }, own), false)
            .DefAccessors("text-font",
                          WrapGetter(
                              [](const TextDrawable& d)
                              {
                                  // The font only knows its typeface name, so the registry turns
                                  // it back into the registered name that the setter's GetFont
                                  // lookup takes.
                                  return CSingleton<AFont>::GetInstance()->GetRegisteredFontName(
                                      d.GetFont().getTypefaceName().toStdString());
                              },
                              own),
                          WrapSetter([](TextDrawable& d, const std::string& name)
                                     { d.SetFont(CSingleton<AFont>::GetInstance()->GetFont(name)); },
                                     own),
                          "<Sans-Serif>")
            .DefAccessors("text-fontsize",
                          WrapGetter([](const TextDrawable& d) { return d.GetFontSize(); }, own),
                          WrapSetter([](TextDrawable& d, float v) { d.SetFontSize(v); }, own), 14.0f)
            .DefAccessors("text-color", WrapGetter([](const TextDrawable& d) { return d.GetColour(); }, own),
                          WrapSetter([](TextDrawable& d, juce::Colour c) { d.SetColour(c); }, own),
                          juce::Colour(0x00ffffffu))
            .DefAccessors("text-justify",
                          WrapGetter([](const TextDrawable& d) { return d.GetJustification(); }, own),
                          WrapSetter([](TextDrawable& d, int32_t j) { d.SetJustification(j); }, own), 36)
            .DefAccessors("text-rotate",
                          WrapGetter([](const TextDrawable& d) { return d.GetRotation(); }, own),
                          WrapSetter([](TextDrawable& d, float r) { d.SetRotation(r); }, own), 0.0f)
            .DefAccessors("text-rotate-style",
                          WrapGetter([](const TextDrawable& d) { return d.GetRotationPivot(); }, own),
                          WrapSetter([](TextDrawable& d, Rotation r) { d.SetRotationPivot(r); }, own), 0u)
            .DefAccessors("text-multiline", modeGetter(kMultiLine), modeSetter(kMultiLine), false)
            .DefAccessors("text-fitted", modeGetter(kFitted), modeSetter(kFitted), false)
            .DefAccessors("text-fitted-max-lines",
                          WrapGetter([](const TextDrawable& d) { return d.GetFittedMaxLines(); }, own),
                          WrapSetter([](TextDrawable& d, int32_t n) { d.SetFittedMaxLines(n); }, own), 1000)
            .DefAccessors("text-fitted-max-amount",
                          WrapGetter([](const TextDrawable& d) { return d.GetFittedMaxAmount(); }, own),
                          WrapSetter([](TextDrawable& d, float v) { d.SetFittedMaxAmount(v); }, own), 0.0f)
            .DefAccessors("text-auto-reduce-fontsize",
                          WrapGetter([](const TextDrawable& d) { return d.GetAutoReduceFontSize(); }, own),
                          WrapSetter([](TextDrawable& d, bool on) { d.SetAutoReduceFontSize(on); }, own),
                          false)
            .DefAccessors("text-uppercase", caseGetter(kUpperCase), caseSetter(kUpperCase), false)
            .DefAccessors("text-lowercase", caseGetter(kLowerCase), caseSetter(kLowerCase), false)
            .DefAccessors("text-titlecase", caseGetter(kTitleCase), caseSetter(kTitleCase), false)
            .DefAccessors("text-char-spacing",
                          WrapGetter([](const TextDrawable& d) { return d.GetCharSpacing(); }, own),
                          WrapSetter([](TextDrawable& d, float v) { d.SetCharSpacing(v); }, own), 0.0f)
            .DefAccessors("text-glow", WrapGetter([](const TextDrawable& d) { return d.GetGlow(); }, own),
                          WrapSetter([](TextDrawable& d, bool on) { d.SetGlow(on); }, own), false)
            .DefAccessors("text-underline",
                          WrapGetter([](const TextDrawable& d) { return d.GetUnderline(); }, own),
                          WrapSetter([](TextDrawable& d, bool on) { d.SetUnderline(on); }, own), false)
            .DefAccessors("text-flip-horizontally",
                          WrapGetter([](const TextDrawable& d) { return d.GetFlipHorizontally(); }, own),
                          WrapSetter([](TextDrawable& d, bool on) { d.SetFlipHorizontally(on); }, own),
                          false);
        return attributes;
    }();
    return map;
}

// Takes pixels while mFontSize holds design units, which is why this goes through
// SetScaledProperty and not SetProperty. Storing the pixels directly would have GetFontSize apply
// the scale a second time.
void TextDrawable::SetFontSize(float size)
{
    SetScaledProperty(mFontSize, size);
}
void TextDrawable::SetFont(const juce::Font& font)
{
    SetProperty(mFont, font);
}
void TextDrawable::SetColour(juce::Colour colour)
{
    SetProperty(mColour, colour);
}
// Resetting the optional is what brings back the inherited colour; setting a transparent colour
// would hide the text instead. A drawable without its own colour returns early and sends no
// notification.
void TextDrawable::ClearColour()
{
    if (!mColour.has_value())
        return;
    mColour.reset();
    NotifyChanged();
}
void TextDrawable::SetJustification(int32_t justification)
{
    SetProperty(mJustification, justification);
}
void TextDrawable::SetTextCase(int32_t textCase)
{
    SetProperty(mTextCase, textCase);
}
// Stored as given, in radians. The conversion from degrees belongs to InitFromXML alone.
void TextDrawable::SetRotation(float radians)
{
    SetProperty(mRotation, radians);
}
void TextDrawable::SetRotationPivot(Rotation pivot)
{
    SetProperty(mRotationPivot, pivot);
}
void TextDrawable::SetLayoutMode(int32_t mode)
{
    SetProperty(mLayoutMode, mode);
}
void TextDrawable::SetFittedMaxLines(int32_t lines)
{
    SetProperty(mFittedMaxLines, lines);
}
void TextDrawable::SetFittedMaxAmount(float amount)
{
    SetProperty(mFittedMaxAmount, amount);
}
void TextDrawable::SetAutoReduceFontSize(bool reduce)
{
    SetProperty(mAutoReduceFontSize, reduce);
}
void TextDrawable::SetCharSpacing(float spacing)
{
    SetProperty(mCharSpacing, spacing);
}
void TextDrawable::SetGlow(bool glow)
{
    SetProperty(mGlow, glow);
}
void TextDrawable::SetUnderline(bool underline)
{
    SetProperty(mUnderline, underline);
}
void TextDrawable::SetFlipHorizontally(bool flip)
{
    SetProperty(mFlipHorizontally, flip);
}

// Works on a copy, so a font shared along the chain keeps its own height and style.
juce::Font TextDrawable::GetFont() const
{
    juce::Font font = Resolve(TEXT_PROPERTY(mFont), juce::Font(kDefaultFontSize));
    // Whatever height the stored font carries is replaced, so SetFont chooses the face and style
    // but never the size.
    font.setHeight(GetFontSize());
    // The spacing is a fraction of the font height: 0.05 on a 20-pixel font adds 1 pixel per
    // character. Zero leaves any kerning the stored font already has.
    const float spacing = GetCharSpacing();
    if (spacing != 0.0f)
        font.setExtraKerningFactor(spacing);
    // Only ever switches the underline on: a stored font that is underlined itself stays so when
    // the property is false.
    if (GetUnderline())
        font.setUnderline(true);
    return font;
}

std::string TextDrawable::GetDisplayText() const
{
    return ConvertCase(GetText(), GetTextCase());
}

// Takes the text by value and edits that copy in place. Each change swaps one ASCII byte for
// another, so the length stays the same and multi-byte characters stay whole.
std::string TextDrawable::ConvertCase(std::string text, int32_t textCase)
{
    // Byte-wise in the C locale: only ASCII letters change, UTF-8 sequences
    // pass untouched.
    const auto upper = [](char c)
    {
        // The cast to unsigned comes first because toupper is undefined for negative values other
        // than EOF, and a plain char may be negative for bytes from 0x80 up.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x80 ? static_cast<char>(std::toupper(byte)) : c;
    };
    const auto lower = [](char c)
    {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x80 ? static_cast<char>(std::tolower(byte)) : c;
    };
    switch (textCase)
    {
    case kUpperCase:
        for (char& c : text)
            c = upper(c);
        break;
    case kLowerCase:
        for (char& c : text)
            c = lower(c);
        break;
    case kTitleCase:
    {
        // Only whitespace starts a new word, and the rest of each word is lowered: "LOW-cut
        // FILTER" becomes "Low-cut Filter". A leading non-ASCII letter is left as it is but still
        // uses up the word start, so the letter after it is lowered.
        bool wordStart = true;
        for (char& c : text)
        {
            if (std::isspace(static_cast<unsigned char>(c)))
                wordStart = true;
            else
            {
                c = wordStart ? upper(c) : lower(c);
                wordStart = false;
            }
        }
        break;
    }
    default:
        break;
    }
    return text;
}

// Assigns the fields directly and in order, not through the setters. An exception therefore leaves
// the properties read before it already replaced.
void TextDrawable::InitFromXML(const XmlNode* node, const XmlNode* styleNode, const ISharedConstants& context,
                               std::string_view prefix, bool withBounds)
{
    const auto text = [&](const char* word)
    { return DrawableXml::GetText(word, prefix, node, styleNode, context); };
    const auto flag = [&](const char* word)
    { return DrawableXml::GetBool(word, prefix, node, styleNode, context); };
    const auto number = [&](const char* word)
    { return XMLUtils::GetOptionalPrefixedAttribute<float>(word, prefix, node, styleNode, context); };

    // The optional is assigned whole, so an absent attribute clears the field and the parent's
    // value shows again.
    mText = text("text");
    mEllipsize = flag("text-ellipsize");
    // An absent or empty name skips the registry lookup and keeps the current font.
    if (const std::optional<std::string> font = text("text-font"); font && !font->empty())
        mFont = CSingleton<AFont>::GetInstance()->GetFont(*font);
    // Kept in design units as written; the scale is applied on each read by GetFontSize, so no
    // multiplication belongs here.
    mFontSize = number("text-fontsize");
    mColour = DrawableXml::GetColour("text-color", prefix, node, styleNode, context);
    if (const std::optional<std::string> justify = text("text-justify"); justify && !justify->empty())
        mJustification = GetJustificationFromAttribute(*justify, {});

    mRotation = number("text-rotate");
    // Converts only a value that is present; an absent rotation must stay unset to be inherited.
    // An attribute of 90 is stored as about 1.5708.
    if (mRotation)
        *mRotation *= kRadiansPerDegree;
    // An absent style becomes the empty string, matches no branch and leaves mRotationPivot as it
    // was. The comparison is case-sensitive, so "Left" throws.
    const std::string style = text("text-rotate-style").value_or(std::string());
    if (style == "center")
        mRotationPivot = Rotation::Centre;
    else if (style == "left")
        mRotationPivot = Rotation::Left;
    else if (!style.empty())
        throw CException("[TextDrawable] Invalid rotation type attribute: " + style, "InitFromXML", 804);

    // Kept as optionals because absent and false differ below: false picks a mode, absent doesn't.
    const std::optional<bool> multiline = flag("text-multiline");
    const std::optional<bool> fitted = flag("text-fitted");
    if (multiline.value_or(false) && fitted.value_or(false))
        throw CException("[TextDrawable] Attributes text-multiline and text-fitted are exclusive.",
                         "InitFromXML", 814);
    // One attribute being present is enough to set the mode. A lone text-multiline="false" stores
    // kSingleLine and so overrides a parent's multi-line mode; with both absent the field is left
    // alone.
    if (multiline || fitted)
        mLayoutMode =
            fitted.value_or(false) ? kFitted : (multiline.value_or(false) ? kMultiLine : kSingleLine);

    // Truncated to an integer; a value no int holds is refused, not wrapped.
    mFittedMaxLines =
        XMLUtils::GetAttributeWithMax<int32_t>(std::string(prefix) + "text-fitted-max-lines", node, styleNode,
                                               context.GetNumericConstants(), INT32_MAX);
    mFittedMaxAmount = number("text-fitted-max-amount");
    mAutoReduceFontSize = flag("text-auto-reduce-fontsize");

    const std::optional<bool> upper = flag("text-uppercase");
    const std::optional<bool> lower = flag("text-lowercase");
    const std::optional<bool> title = flag("text-titlecase");
    // Counts the switches that are true, so one true beside two written as false is accepted.
    const int trueCount =
        int{upper.value_or(false)} + int{lower.value_or(false)} + int{title.value_or(false)};
    if (trueCount > 1)
        throw CException(
            "[TextDrawable] Attributes text-uppercase and text-lowercase and text-titlecase are exclusive.",
            "InitFromXML", 844);
    // Follows the same rule as the layout pair: a lone text-uppercase="false" stores kAsWritten,
    // which stops a parent's upper case from being inherited.
    if (upper || lower || title)
        mTextCase = upper.value_or(false)   ? kUpperCase
                    : lower.value_or(false) ? kLowerCase
                    : title.value_or(false) ? kTitleCase
                                            : kAsWritten;

    mCharSpacing = number("text-char-spacing");
    mGlow = flag("text-glow");
    mUnderline = flag("text-underline");
    mFlipHorizontally = flag("text-flip-horizontally");

    // The bounds attributes get "text-" after the prefix: with the prefix "title-" their names
    // begin with "title-text-".
    if (withBounds)
        InitBoundsFromXML(node, styleNode, context, std::string(prefix) + "text-");
}

// Tries the value as a number first and as letters after that. Numbers are returned unchanged as
// flags; letters are combined, at most one per axis, and an axis left open is centred. Thus "tl"
// gives 8 + 1 = 9, "r" gives 2 + 32 = 34 and "c" gives 4 + 32 = 36.
int32_t TextDrawable::GetJustificationFromAttribute(std::string_view value, std::string_view name)
{
    // strtol needs a terminated string, which a string_view doesn't promise.
    const std::string text(value);
    char* end = nullptr;
    // Base 0 reads the usual C prefixes: "0x12" is 18, that is right (2) plus bottom (16), and a
    // leading 0 means octal.
    const long number = std::strtol(text.c_str(), &end, 0);
    if (number != 0 && number >= INT32_MIN && number <= INT32_MAX)
        return static_cast<int32_t>(number);
    // strtol also returns 0 when it finds no digits, but then end stays at the start. Only a zero
    // really written is returned here; letters go on to the loop.
    if (end != text.c_str() && number == 0)
        return 0;

    // Rejects an empty value here, so InitFromXML filters out empty attributes before calling.
    if (text.empty() || text.size() > 2)
        ThrowJustification("Bad justification type for drawable ", name, value, 892);
    int32_t flags = 0;
    bool horizontal = false;
    bool vertical = false;
    for (const char c : text)
    {
        int32_t flag = 0;
        bool isHorizontal = false;
        switch (std::tolower(static_cast<unsigned char>(c)))
        {
        case 'l':
            flag = juce::Justification::left;
            isHorizontal = true;
            break;
        case 'r':
            flag = juce::Justification::right;
            isHorizontal = true;
            break;
        case 'j':
            flag = juce::Justification::horizontallyJustified;
            isHorizontal = true;
            break;
        case 't':
            flag = juce::Justification::top;
            break;
        case 'b':
            flag = juce::Justification::bottom;
            break;
        case 'c':
            // Goes to the next letter without marking an axis, since "c" alone can't say which one
            // it means. In "ct" the t claims the vertical axis and the horizontal one is centred
            // after the loop, giving 4 + 8 = 12.
            continue;
        default:
            ThrowJustification("Unknown justification flag '" + std::string(1, c) + "' for drawable ", name,
                               value, 923);
        }
        if (isHorizontal)
        {
            // Two letters for one axis are refused even when they are equal, so "ll" throws as
            // "lr" does.
            if (horizontal)
                ThrowJustification("2 horizontal flags in justification type for drawable ", name, value,
                                   928);
            horizontal = true;
        }
        else
        {
            if (vertical)
                ThrowJustification("2 vertical flags in justification type for drawable ", name, value, 933);
            vertical = true;
        }
        flags |= flag;
    }
    if (!horizontal)
        flags |= juce::Justification::horizontallyCentred;
    if (!vertical)
        flags |= juce::Justification::verticallyCentred;
    return flags;
}

#undef TEXT_PROPERTY

} // namespace Brenvik::JuceBrenvikLib
