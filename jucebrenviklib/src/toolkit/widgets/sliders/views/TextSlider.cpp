/*
 * Shows a parameter as text with optional bar, arrows and value marker, and turns typed text back
 * into a parameter value. Value changes reach BuildText through ParamChanged or RefreshText. A
 * typed key goes from keyPressed into a hidden editor, whose change callback makes it visible, and
 * Return sends the number through ApplyTypedValue into a parameter gesture. mFocused and
 * mEditorShown steer both the key path and the painting, and ShowTextEditor keeps label and editor
 * from showing together. UpdateNumericItems has to run whenever the displayed parameter changes,
 * because ApplyTypedValue relies on the item order it stores.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/TextSlider.h"
#include "jucebrenviklib/src/toolkit/graphics/FontFileNames.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/log/CLog.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/Midi/MidiAssignable.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// What can be typed into the editor.
constexpr const char* kTextSliderTypedCharacters = "-0.123456789";
// Sign and decimal point count too: "-12.34" already fills the editor.
constexpr int kTextSliderMaxTypedLength = 6;
// A still press at least this long opens the editor ("show-text-editor-on-click").
constexpr juce::int64 kTextSliderHeldClickMs = 134;
// U+EA4A of the icon font.
constexpr const char* kTextSliderDefaultArrowIcon = "\xEE\xA9\x8A";
// The pointer is later read as a C string, so the constant behind it has to end in a null
// character.
constexpr const char* kTextSliderDefaultArrowsFont = FontFileNames::BrandFontFile.data();
// Doubles as the marker for "no colour given". The tests against it compare the whole ARGB value,
// so another fully transparent colour does not count as missing.
const juce::Colour kTextSliderNoColour(0x00ffffffu);

// The number at the start of text, 0 when there is none; the C locale's
// decimal point whatever the host set.
double TextSliderReadNumber(const std::string& text)
{
    // from_chars ignores what follows the number, so "12 dB" gives 12. A number out of range gives
    // 0, and so do "inf" and "nan", which from_chars accepts and the isfinite test turns away.
    double value = 0.0;
    const char* begin = text.data();
    const std::from_chars_result result = std::from_chars(begin, begin + text.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return value;
}

bool TextSliderIsNumericItem(const std::string& item)
{
    // Only the characters are checked, not their order: "-12.5" passes, "12 dB" fails on its
    // space, and an empty item passes and later reads as 0.
    return item.find_first_not_of(kTextSliderTypedCharacters) == std::string::npos;
}

} // namespace

TextSlider::TextSlider(const std::string& name, const ISliderAttribute& attributes,
                       DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& paramIds)
    : ISlider(name, attributes, generator, paramIds)
{
    mEditor.setMultiLine(false);
    mEditor.setReturnKeyStartsNewLine(false);
    mEditor.addListener(this);
    // addChildComponent adds the editor without making it visible. It stays hidden until
    // ShowTextEditor(true), yet can already be handed keys.
    addChildComponent(mEditor);
}

TextSlider::~TextSlider()
{
    // The desktop holds a plain pointer to mPressWatcher, so it must be taken off before that
    // member is destroyed. Removing a watcher that was never added does nothing.
    juce::Desktop::getInstance().removeGlobalMouseListener(&mPressWatcher);
    mEditor.removeListener(this);
}

// ---- Attributes ----

const DeclarativeUI::AttributesMap& TextSlider::GetAttributesMap() const
{
    using DeclarativeUI::AttributesMap;
    // Built once, by the first instance that asks, and then shared. That works for other instances
    // because the entries are member pointers and this is used only to fetch the base map.
    static const AttributesMap map = [this]
    {
        AttributesMap result("textslider", ISlider::GetAttributesMap());
        result.DefReadWrite("display-mapping", &TextSlider::mDisplayMapping, true)
            .DefReadWrite("display-unit", &TextSlider::mDisplayUnit, false)
            .DefReadWrite("unit", &TextSlider::mUnit, std::string())
            .DefReadWrite("precision-displayed", &TextSlider::mPrecisionDisplayed, 3)
            .DefReadWrite("adapt-precision", &TextSlider::mAdaptPrecision, false)
            .DefReadWrite("span-height", &TextSlider::mSpanHeight, 0.2f)
            .DefReadWrite("rounded-span", &TextSlider::mRoundedSpan, false)
            .DefReadWrite("value-marker", &TextSlider::mValueMarker, false);
        return result;
    }();
    return map;
}

void TextSlider::SetSpecificAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    using XMLUtils::GetAttribute;
    const XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyleNode(shared, GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    const std::string nodeName(NameOf(node));
    constexpr float kMaxFloat = std::numeric_limits<float>::max();
    // Leaves the member untouched when the attribute is on neither node nor style. The readers
    // below differ: their result is assigned every time, so the fallback passed in decides whether
    // an absent attribute keeps the old value or resets it.
    const auto readStrictBool = [&](const char* name, bool& member)
    {
        if (const XmlAttribute* attribute = GetAttribute(name, node, style))
            member = GetBoolAttribute(attribute, nodeName);
    };
    const auto readBool = [&](const char* name, bool absent)
    { return XMLUtils::GetAttributeBool(name, node, style, absent, constants); };
    const auto readFloat = [&](const char* name, float member)
    { return XMLUtils::GetOptionalAttributeWithMax<float>(name, node, style, member, constants, kMaxFloat); };
    const auto readText = [&](const char* name, const std::string& absent)
    { return XMLUtils::GetAttributeWithConstants(shared, name, "", node, style, absent); };

    readStrictBool("display-mapping", mDisplayMapping);
    // With the mapping off, these attributes are not read at all. If the DisplayMapping slot turns
    // it on later, BuildText works with the values the members already had.
    if (mDisplayMapping)
    {
        if (GetAttribute("display-unit", node, style) != nullptr)
        {
            readStrictBool("display-unit", mDisplayUnit);
            mUnit = readText("unit", mUnit);
        }
        readStrictBool("adapt-precision", mAdaptPrecision);
        mDisplayParamText = readBool("display-param-text", mDisplayParamText);
    }
    mDisplayTooltip = readBool("display-tooltip", false);
    mPrecisionDisplayed = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "precision-displayed", node, style, 3, constants, std::numeric_limits<int32_t>::max());

    // Repeated: every one of the node's, else every one of its style's.
    XMLUtils::FoundAttribute textForValue = XMLUtils::FindAttribute(node, "text-for-value");
    if (!textForValue && style != nullptr)
        textForValue = XMLUtils::FindAttribute(style, "text-for-value");
    for (; textForValue; XMLUtils::Advance(textForValue))
    {
        const std::string text(ValueOf(textForValue.attribute));
        // Only the first semicolon separates, so "0.5;a;b" gives the key 0.5 and the text "a;b".
        // "0.5;" is accepted and maps the value to an empty text.
        const size_t separator = text.find(';');
        if (text.empty() || separator == std::string::npos)
            throw CException("text-for-value attribute malformed in " + getName().toStdString() +
                                 ". Should be 'value_in_float;text'.",
                             "TextSlider", __LINE__);
        // The key is narrowed to float because BuildText looks it up with the slider's float
        // value, and only an equal value finds it. When a key is repeated, the last text wins.
        const auto key = static_cast<float>(
            XMLUtils::EvaluateWithConstants(shared, std::string_view(text).substr(0, separator)));
        mTextsForValues.insert_or_assign(key, text.substr(separator + 1));
    }

    mSpanHeight = readFloat("span-height", mSpanHeight);
    mRoundedSpan = readBool("rounded-span", false);
    mBipolarSpanEqualThickness = readBool("bipolar-span-equal-thickness", false);
    mValueMarker = readBool("value-marker", false);
    mFuzzyMarkerSpan = readBool("fuzzy-marker-span", mFuzzyMarkerSpan);
    mKbdEditable = readBool("kbd-editable", mKbdEditable);

    mDisplayArrows = readBool("display-arrows", false);
    if (mDisplayArrows)
    {
        // Colours, icon, size and font are read only for a slider that shows arrows; DrawArrows
        // returns early for the others.
        mArrowsColour = AColour::GetColourAttribute("arrows-color", node, style, shared, "");
        mArrowsHoverColour = AColour::GetOptionalColourAttribute("arrows-hover-color", node, style, shared)
                                 .value_or(kTextSliderNoColour);
        // DrawArrows picks the hover colour while painting, so without a repaint on entering and
        // leaving the new colour would not appear.
        if (mArrowsHoverColour != kTextSliderNoColour)
            SetRepaintsOnMouseActivity(true);
        mArrowIcon = readText("arrow-icon", kTextSliderDefaultArrowIcon);
        // A negative size means that the arrows take the component's height, see GetArrowsExtent.
        mArrowsSize = readFloat("arrows-size", -1.0f);
        const std::string fontName = readText("arrows-font", kTextSliderDefaultArrowsFont);
        bool arrowsFontMissing = false;
        try
        {
            mArrowsFont = CSingleton<AFont>::GetInstance()->GetFont(fontName);
        }
        catch (const CException& error)
        {
            // The icon font may not be shipped: the arrows are then drawn
            // without it.
            BRENVIK_LOG("gui", kLogError, "TextSlider ", getName().toStdString(), ": ", error.what());
            mArrowsFont = juce::Font();
            arrowsFontMissing = true;
        }
        // Only the icon font gives private-use characters a shape.
        const juce::String icon = juce::String::fromUTF8(mArrowIcon.c_str());
        // With the font missing, the default U+EA4A falls in the range E000 to F8FF and is
        // replaced by drawn triangles. An ordinary character such as "+" is still drawn as text in
        // the fallback font.
        mDrawArrowsAsPath = arrowsFontMissing && icon.isNotEmpty() && icon[0] >= 0xE000 && icon[0] <= 0xF8FF;
        FitTextWidthToArrows();
    }
    mTextPrefix = readText("text-prefix", mTextPrefix);
    mShowEditorOnClick = readBool("show-text-editor-on-click", false);
}

void TextSlider::PostInitFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared)
{
    ISlider::PostInitFromXML(node, style, shared);
    // A hover text colour that already differs from the normal one is kept, and text-color-hover
    // is then not looked at.
    if (GetHoverDrawable().GetTextColour() != GetTextColour())
        return;
    const std::optional<juce::Colour> hover =
        AColour::GetOptionalColourAttribute("text-color-hover", node, style, shared);
    if (!hover || *hover == kTextSliderNoColour)
        return;
    GetHoverDrawable().SetTextColour(*hover);
    SetRepaintsOnMouseActivity(true);
}

bool TextSlider::RegisterSlotImpl(const std::string& name)
{
    if (name == "DisplayMapping")
    {
        RegisterSlot(name, e_void_int,
                     std::function<void(int)>(
                         [this](int display)
                         {
                             SliderGuarded("DisplayMapping",
                                           [&]
                                           {
                                               // Zero and negative arguments both switch the
                                               // mapping off.
                                               mDisplayMapping = display > 0;
                                               // The text changes though the value did not.
                                               RefreshText();
                                           });
                         }));
        return true;
    }
    if (name == "SetArrowsColor")
    {
        RegisterSlot(name, e_void_string,
                     std::function<void(const std::string&)>(
                         [this](const std::string& text)
                         {
                             mArrowsColour = ColourFromText(text);
                             repaint();
                         }));
        return true;
    }
    return ISlider::RegisterSlotImpl(name);
}

// ---- Life cycle ----

void TextSlider::UpdateAfterChildrenLoading()
{
    ISlider::UpdateAfterChildrenLoading();
    UpdateCursor();
    // Copies colours, font and justification from the label, so it has to come after the
    // attributes and the base class have settled them.
    SetUpEditor();
    UpdateNumericItems();
    // Leaves the lower half free for the text of DrawValueMarker. A height of 41 gives the label
    // 21.
    if (mValueMarker)
        SetTextHeight(static_cast<float>(getHeight()) * 0.5f + 0.5f);
    // Done again here because the result depends on the component's width and the label's
    // position, which may differ from those at the time the attributes were read.
    FitTextWidthToArrows();
}

void TextSlider::SetUpEditor()
{
    ShowTextEditor(false);
    // The editor itself drops other characters, so ApplyTypedValue never has to deal with letters.
    mEditor.setInputRestrictions(kTextSliderMaxTypedLength, kTextSliderTypedCharacters);
    const juce::Colour text = GetTextPart().GetColour();
    mEditor.setColour(juce::TextEditor::backgroundColourId, kTextSliderNoColour);
    mEditor.setColour(juce::TextEditor::textColourId, text);
    mEditor.setColour(juce::TextEditor::highlightColourId, text);
    mEditor.setColour(juce::TextEditor::outlineColourId, text);
    mEditor.setColour(juce::TextEditor::focusedOutlineColourId, text);
    mEditor.setColour(juce::CaretComponent::caretColourId, text);
    // The selection is filled with the text colour, so selected characters take the background
    // colour to stay readable.
    mEditor.setColour(juce::TextEditor::highlightedTextColourId, GetBackground().GetColour());
    mEditor.setColour(juce::TextEditor::shadowColourId, kTextSliderNoColour);
    mEditor.setJustification(juce::Justification(GetTextPart().GetJustification()));
    mEditor.applyFontToAllText(GetTextPart().GetFont());
}

void TextSlider::UpdateCursor()
{
    // A disabled slider that still reacts to the mouse keeps the drag cursor.
    setMouseCursor(isEnabled() || GetReactToMouseWhenDisabled() ? juce::MouseCursor::UpDownResizeCursor
                                                                : juce::MouseCursor::NormalCursor);
}

void TextSlider::enablementChanged()
{
    UpdateCursor();
    ISlider::enablementChanged();
}

// ---- Value to text ----

void TextSlider::ParamChanged(uint32_t paramId)
{
    // Taken before the base class handles the change, so that nothing it does to mLastPaintedValue
    // can affect the comparison below.
    const float before = mLastPaintedValue;
    ISlider::ParamChanged(paramId);
    const int32_t shown = GetDisplayedParamId();
    if (shown == -1 || shown != static_cast<int32_t>(paramId))
        return;
    // An unchanged value needs no new text, except when there is none yet: the first notification
    // may carry the very value already recorded.
    if (GetSliderValue(shown) == before && !GetText().empty())
        return;
    BuildText(shown);
}

void TextSlider::RefreshText()
{
    const int32_t shown = GetDisplayedParamId();
    if (shown != -1)
        BuildText(shown);
}

void TextSlider::SetParamIdxToPaint(int32_t listIndex)
{
    ISlider::SetParamIdxToPaint(listIndex);
    // The stored item order belongs to the parameter shown before. Left stale, it would make
    // ApplyTypedValue search the new items the wrong way.
    UpdateNumericItems();
    // Another parameter may show the same value in other words.
    RefreshText();
}

void TextSlider::BuildText(int32_t paramId)
{
    // In this mode the label is the tooltip line of the displayed parameter, without prefix, unit
    // or fixed text. If no line carries its id, the old text stays.
    if (mDisplayTooltip)
    {
        ISlider::GetTooltipLines(mTooltipLines);
        const auto line = std::find_if(mTooltipLines.begin(), mTooltipLines.end(),
                                       [paramId](const TooltipLine& l) { return l.paramId == paramId; });
        if (line != mTooltipLines.end())
            SetText(line->text);
        repaint();
        return;
    }
    // The first case that applies wins: plain slider value, fixed text for this value, the
    // parameter's own text, then the mapped number. Only the last can get a unit, while the prefix
    // goes before all four. "440" with the unit "Hz" and the prefix "F=" becomes "F=440 Hz".
    const float value = GetSliderValue(paramId);
    std::string text;
    if (!mDisplayMapping)
    {
        text = MappingTools::FormatFloat(mPrecisionDisplayed, value);
    }
    else if (const auto fixed = mTextsForValues.find(value); fixed != mTextsForValues.end())
    {
        text = fixed->second;
    }
    else if (mDisplayParamText)
    {
        text = ControllerOf(paramId).GetValueText();
    }
    else
    {
        int32_t count = 0;
        // The second flag asks for the unit and is false here, because the unit is appended below
        // and would otherwise appear twice.
        text = IsDiscreteParam(paramId, count)
                   ? GetValueAsText(paramId, true, false, 0)
                   : MappingTools::FormatFloat(mPrecisionDisplayed, GetDisplayValue(paramId));
        if (mDisplayUnit)
        {
            // A unit set on the slider takes precedence over the controller's. When both are
            // empty, no trailing space is added.
            const std::string& unit = mUnit.empty() ? ControllerOf(paramId).GetUnit() : mUnit;
            if (!unit.empty())
                text += " " + unit;
        }
    }
    if (!mTextPrefix.empty())
        text = mTextPrefix + text;
    SetText(text);
    repaint();
}

void TextSlider::UpdateNumericItems()
{
    // Reset first, so that each early return below leaves the state for items that are not
    // numeric.
    mItemOrder = kItemsUnordered;
    mItemsNumeric = false;
    const int32_t shown = GetDisplayedParamId();
    int32_t count = 0;
    if (shown == -1 || !IsDiscreteParam(shown, count))
        return;
    const std::vector<std::string>& items = ControllerOf(shown).GetItems().mNames;
    if (items.empty() || !std::all_of(items.begin(), items.end(), TextSliderIsNumericItem))
        return;
    mItemsNumeric = true;
    // Both directions are strict, so a repeated number rules out both: 10, 20, 50 is ascending,
    // 50, 20, 10 descending, and 10, 10, 20 stays unordered. A single item keeps both flags and
    // counts as ascending.
    bool increasing = true;
    bool decreasing = true;
    for (size_t i = 1; i < items.size(); ++i)
    {
        const double previous = TextSliderReadNumber(items[i - 1]);
        const double current = TextSliderReadNumber(items[i]);
        increasing = increasing && current > previous;
        decreasing = decreasing && current < previous;
    }
    if (increasing)
        mItemOrder = kItemsAscending;
    else if (decreasing)
        mItemOrder = kItemsDescending;
}

// ---- Text to value ----

bool TextSlider::ApplyTypedValue()
{
    // The result tells the Return handler whether the editor may close. It is true even when no
    // parameter is shown, and false only when a number matches nothing in an unordered numeric
    // list.
    const int32_t id = GetDisplayedParamId();
    if (id == -1)
        return true;
    const double typed = TextSliderReadNumber(mEditor.getText().toStdString());
    int32_t count = 0;
    float normalised = 0.0f;
    if (IsDiscreteParam(id, count))
    {
        const std::vector<std::string>& items = ControllerOf(id).GetItems().mNames;
        size_t index = 0;
        size_t itemCount = static_cast<size_t>(count);
        if (mItemsNumeric && !items.empty())
        {
            itemCount = items.size();
            std::vector<double> values;
            values.reserve(items.size());
            for (const std::string& item : items)
                values.push_back(TextSliderReadNumber(item));
            std::vector<double>::const_iterator found;
            // On sorted items the search takes the first one at or past the typed number in list
            // order. With 10, 20, 50, typing 15 finds 20 at index 1, which normalises to 1 / 2 =
            // 0.5. With 50, 20, 10, the greater comparison makes 15 find 10 at index 2.
            if (mItemOrder == kItemsAscending)
                found = std::lower_bound(values.begin(), values.end(), typed);
            else if (mItemOrder == kItemsDescending)
                found = std::lower_bound(values.begin(), values.end(), typed, std::greater<>());
            else
                found = std::find_if(values.begin(), values.end(),
                                     [typed](double v)
                                     { return static_cast<float>(v) == static_cast<float>(typed); });
            if (found == values.end() && mItemOrder == kItemsUnordered)
                return false;
            // A number past the end of a sorted list picks the last item: 60 in 10, 20, 50 gives
            // index 2.
            index = found == values.end() ? values.size() - 1 : static_cast<size_t>(found - values.begin());
        }
        else
        {
            // The typed number is an item index.
            const double last = static_cast<double>(itemCount - 1);
            // The fraction is cut off before clamping. With five items, 2.7 gives index 2 and
            // normalises to 2 / 4 = 0.5, -3 gives 0 and 9 gives 4.
            index = static_cast<size_t>(std::clamp(std::trunc(typed), 0.0, last));
        }
        // A lone item maps to 0, which avoids dividing by zero.
        normalised = itemCount > 1 ? static_cast<float>(index) / static_cast<float>(itemCount - 1) : 0.0f;
    }
    else
    {
        normalised = GetMappingInUse(id).ToNormalized(static_cast<float>(typed));
    }
    // The parameter takes the typed value itself, reversed slider or not.
    SetParamValueInGesture(id, GetMappingInUse(id), false, ToSlider(normalised));
    return true;
}

// ---- The editor ----

void TextSlider::ShowTextEditor(bool show)
{
    // Set before the editor is touched, because changing its visibility or focus can call back
    // into the focus handlers, which read or change this state.
    mEditorShown = show;
    SetTextDisplay(!show);
    mEditor.setWantsKeyboardFocus(show);
    mEditor.setVisible(show);
    mEditor.setInterceptsMouseClicks(show, show);
    mEditor.setCaretVisible(show);
    if (show)
    {
        // JUCE expects a component to be on screen when it grabs the focus. If the slider held the
        // focus, the grab also triggers its focusLost, so mFocused can be false while the editor
        // is open.
        if (mEditor.isShowing())
            mEditor.grabKeyboardFocus();
    }
    else
    {
        // Whatever was typed is dropped, so the next edit starts empty. A value that is to be kept
        // must have been applied before this call.
        mEditor.clear();
        juce::Desktop::getInstance().removeGlobalMouseListener(&mPressWatcher);
        // keyPressed needs mFocused, so after closing, typing works again only once the slider
        // gains focus or is pressed.
        mFocused = false;
    }
    repaint();
}

void TextSlider::textEditorTextChanged(juce::TextEditor&)
{
    SliderGuarded(
        "textEditorTextChanged",
        [this]
        {
            // Only the first change opens the editor; later ones find it shown and return. mouseUp
            // calls this too, to open it with nothing typed.
            if (!mFocused || mEditorShown)
                return;
            const juce::Rectangle<int> bounds = GetTextPart().GetBounds().getSmallestIntegerContainer();
            mEditor.setBounds(bounds);
            juce::Font font = GetTextPart().GetFont();
            // The font may be at most two pixels taller than the label's box: a box of 14 and a
            // font of 20 give 16. The clamp keeps the height positive even for an empty box.
            font.setHeight(std::clamp(std::min(static_cast<float>(bounds.getHeight() + 2), font.getHeight()),
                                      0.1f, 10000.0f));
            mEditor.applyFontToAllText(font);
            ShowTextEditor(true);
        });
}

void TextSlider::textEditorReturnKeyPressed(juce::TextEditor&)
{
    SliderGuarded("textEditorReturnKeyPressed",
                  [this]
                  {
                      // When the number matches no item, ApplyTypedValue returns false and the
                      // editor stays open with the text in it.
                      if (mEditorShown && ApplyTypedValue())
                          ShowTextEditor(false);
                  });
}

void TextSlider::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    // Closes without applying, so the parameter keeps its value.
    SliderGuarded("textEditorEscapeKeyPressed", [this] { ShowTextEditor(false); });
}

void TextSlider::textEditorFocusLost(juce::TextEditor&)
{
    // Losing the focus discards the typed text just as Escape does; only Return applies it.
    SliderGuarded("textEditorFocusLost", [this] { ShowTextEditor(false); });
}

// ---- Keyboard and focus ----

void TextSlider::focusGained(FocusChangeType cause)
{
    // Enables the key path in keyPressed and the focus brackets in DrawBackground, hence the
    // repaint.
    mFocused = true;
    repaint();
    ISlider::focusGained(cause);
}

void TextSlider::focusLost(FocusChangeType cause)
{
    mFocused = false;
    repaint();
    ISlider::focusLost(cause);
}

bool TextSlider::keyPressed(const juce::KeyPress& key)
{
    // With the editor open, or without kbd-editable, keys go straight to the base slider.
    if (mKbdEditable && mFocused && !mEditorShown)
    {
        bool used = false;
        bool passOn = false;
        SliderGuarded("keyPressed",
                      [&]
                      {
                          const juce::juce_wchar character = key.getTextCharacter();
                          const juce::ModifierKeys mods = key.getModifiers();
                          const bool typed = character != 0 &&
                                             juce::String(kTextSliderTypedCharacters).containsChar(character);
                          // Return with a modifier is not taken by the editor and goes on to the
                          // base class like any other key.
                          const bool plainReturn = key.isKeyCode(juce::KeyPress::returnKey) &&
                                                   !mods.isShiftDown() && !mods.isCtrlDown() &&
                                                   !mods.isAltDown() && !mods.isCommandDown();
                          // The hidden editor takes the key; its text change opens it.
                          if (typed || plainReturn || key.isKeyCode(juce::KeyPress::escapeKey))
                          {
                              used = mEditor.keyPressed(key);
                              return;
                          }
                          // Any other key ends text entry: the pending text and mFocused are
                          // cleared, then the base slider gets the key.
                          ShowTextEditor(false);
                          passOn = true;
                      });
        if (!passOn)
            return used;
    }
    return ISlider::keyPressed(key);
}

// ---- Pointer ----

bool TextSlider::OnPointerEvent(int32_t kind, const juce::MouseEvent&, int32_t&)
{
    // Prepares the slider for typing on a press. It returns false on every path and leaves the
    // last argument alone.
    if (kind != kPointerPress || !mKbdEditable)
        return false;
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    // If the focus is already here or in the editor, clearing would wipe text in progress and
    // grabbing would pull the focus out of the editor.
    if (mFocused && (focused == this || isParentOf(focused)))
        return false;
    mEditor.clear();
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
    // Set by hand because focusGained does not arrive when the slider is not on screen and the
    // grab was skipped.
    mFocused = true;
    repaint();
    return false;
}

void TextSlider::mouseDown(const juce::MouseEvent& e)
{
    SliderGuarded("mouseDown",
                  [&]
                  {
                      // Recorded before the base handles the press and cleared after it has
                      // handled the release, so it holds during both base handlers.
                      mPressOnText = GetTextPart()
                                         .GetTextBounds(GetText(), GetTextPart().GetEllipsize())
                                         .contains(e.getEventRelativeTo(this).position);
                  });
    ISlider::mouseDown(e);
    // After this event: the watcher must not hear the press that adds it.
    const juce::Component::SafePointer<TextSlider> self(this);
    juce::MessageManager::callAsync(
        [self]
        {
            // The slider can be deleted before the message runs; the safe pointer is then null and
            // nothing is registered.
            if (self != nullptr)
                juce::Desktop::getInstance().addGlobalMouseListener(&self->mPressWatcher);
        });
}

void TextSlider::mouseUp(const juce::MouseEvent& e)
{
    SliderGuarded("mouseUp",
                  [&]
                  {
                      if (!mShowEditorOnClick || !mKbdEditable || e.mouseWasDraggedSinceMouseDown())
                          return;
                      const juce::int64 down = e.mouseDownTime.toMilliseconds();
                      // A press of 100 ms leaves the editor closed, one of 200 ms opens it. A
                      // press time of zero is not measured. The call takes the route of a typed
                      // key and therefore also needs mFocused, which OnPointerEvent sets on the
                      // press.
                      if (down > 0 && e.eventTime.toMilliseconds() - down >= kTextSliderHeldClickMs)
                          textEditorTextChanged(mEditor);
                  });
    ISlider::mouseUp(e);
    mPressOnText = false;
}

void TextSlider::OnGlobalMouseDown(const juce::MouseEvent& e)
{
    SliderGuarded("global mouseDown",
                  [&]
                  {
                      juce::Component* pressed = e.originalComponent;
                      // Presses on the slider or anywhere in the editor, including the components
                      // inside it, keep it open. Any other press closes it and drops the text.
                      if (pressed == this || !mKbdEditable || pressed == &mEditor ||
                          mEditor.isParentOf(pressed))
                          return;
                      ShowTextEditor(false);
                  });
}

// ---- Drawing ----

float TextSlider::GetArrowsExtent() const
{
    // A given size, zero included, is multiplied by the scale, while the height used for a
    // negative one is taken as it is.
    return mArrowsSize >= 0.0f ? mArrowsSize * GetScale() : static_cast<float>(getHeight());
}

void TextSlider::FitTextWidthToArrows()
{
    if (!mDisplayArrows)
        return;
    // Reserves half of the arrows' extent, cut to whole pixels. A width of 100, an extent of 25
    // and a label starting at 4 leave 100 - 12 - 4 = 84.
    SetTextWidth(static_cast<float>(getWidth()) - std::trunc(GetArrowsExtent() / 2.0f) -
                 GetTextPart().GetBounds().getX());
}

void TextSlider::DrawBackground(juce::Graphics& g)
{
    SmartComponent::DrawBackground(g);
    // With a value marker, the brackets and the MIDI overlay cover only the upper half. The
    // integer division rounds an odd height up: 41 gives 21.
    const float height =
        mValueMarker ? static_cast<float>((getHeight() + 1) / 2) : static_cast<float>(getHeight());
    // The brackets follow square corners, so a drawable with rounded ones gets none, and neither
    // does a slider being edited.
    if (mFocused && !mEditorShown && GetCurrentDrawable().GetCorners() == ADrawable::kNoSide)
        DrawFocusBrackets(g, height);
    DrawArrows(g);
    if (isEnabled() || GetReactToMouseWhenDisabled())
    {
        // The rectangle is filled with the colour that g holds after PaintOverlay, so no other
        // drawing may come between the two.
        if (GetMidiAssignable(GetCurrentParamId()).PaintOverlay(g))
            g.fillRect(juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(getWidth()), height));
    }
    PaintDisabledOverlay(g);
}

void TextSlider::DrawFocusBrackets(juce::Graphics& g, float height)
{
    const auto width = static_cast<float>(getWidth());
    // Both legs of a corner scale with the height, not the width. At a height of 40 each is 6
    // long, and the lower ones start at 34.
    const float b = 0.15f * height;
    const float low = 0.85f * height;
    juce::Path brackets;
    const auto corner = [&brackets](juce::Point<float> a, juce::Point<float> c, juce::Point<float> z)
    {
        brackets.startNewSubPath(a);
        brackets.lineTo(c);
        brackets.lineTo(z);
    };
    corner({0.0f, b}, {0.0f, 0.0f}, {b, 0.0f});
    corner({width - b, 0.0f}, {width, 0.0f}, {width, b});
    corner({width, low}, {width, height}, {width - b, height});
    corner({b, height}, {0.0f, height}, {0.0f, low});
    g.setColour(GetTextPart().GetColour());
    g.strokePath(brackets, juce::PathStrokeType(1.0f));
}

void TextSlider::DrawArrows(juce::Graphics& g)
{
    const juce::Colour colour =
        IsHovered() && mArrowsHoverColour != kTextSliderNoColour ? mArrowsHoverColour : mArrowsColour;
    if (!mDisplayArrows || colour.getAlpha() == 0)
        return;
    const float extent = GetArrowsExtent();
    const juce::Font font = mArrowsFont.withHeight(std::max(extent, 0.0f));
    const juce::String icon = juce::String::fromUTF8(mArrowIcon.c_str());
    const float iconWidth = mDrawArrowsAsPath ? 0.0f : font.getStringWidthFloat(icon);
    // The strip at the right edge is as wide as the larger of icon and extent, cut to whole
    // pixels: 18.6 and 15 give 18. For drawn triangles the icon counts as 0, since its glyph is
    // not used.
    const float m = std::trunc(std::max(iconWidth, extent));
    const auto width = static_cast<float>(getWidth());
    const juce::Rectangle<float> area(width - m, 0.0f, m, static_cast<float>(getHeight()));
    g.setColour(colour);
    if (!mDrawArrowsAsPath)
    {
        g.setFont(font);
        g.drawText(icon, area, juce::Justification::centredLeft, false);
        return;
    }
    // The icon font is not installed: an up and a down arrow in its place.
    const juce::Rectangle<float> box =
        area.withSizeKeepingCentre(std::min(m, area.getHeight()), std::min(m, area.getHeight()));
    // In a box of 20, each triangle is 10 wide and 4 tall, and its base lies 1.2 from the centre
    // line.
    const float half = box.getWidth() * 0.25f;
    const float tall = box.getHeight() * 0.2f;
    const float gap = box.getHeight() * 0.06f;
    juce::Path arrows;
    arrows.addTriangle(box.getCentreX() - half, box.getCentreY() - gap, box.getCentreX() + half,
                       box.getCentreY() - gap, box.getCentreX(), box.getCentreY() - gap - tall);
    arrows.addTriangle(box.getCentreX() - half, box.getCentreY() + gap, box.getCentreX() + half,
                       box.getCentreY() + gap, box.getCentreX(), box.getCentreY() + gap + tall);
    g.fillPath(arrows);
}

juce::Rectangle<float> TextSlider::GetSpanRect(float thickness, float length) const
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    const float centre = width / 2.0f;
    const float radius = mRoundedSpan ? thickness / 2.0f : 0.0f;
    // The sign of length picks the side of the centre. For a width of 100 and square ends, 0.5
    // gives an extent of 24.5 and a bar from 50 to 74.5, while -0.5 gives one from 25.5 to 50.
    // Rounded ends add a radius on both sides, so a length of 0 still shows a full dot.
    const float extent = (centre - 1.0f - 2.0f * radius) * length;
    return {centre - radius + std::min(extent, 0.0f), height - thickness - 1.0f,
            std::fabs(extent) + 2.0f * radius, thickness};
}

void TextSlider::DrawSpan(juce::Graphics& g, juce::Colour first, juce::Colour second, bool mirrored, float,
                          float length)
{
    // The first colour is laid over the second, so the second shows only where the first is
    // translucent.
    g.setColour(second.overlaidWith(first));
    const auto height = static_cast<float>(getHeight());
    const auto fill = [&](float thickness, float signedLength)
    {
        const juce::Rectangle<float> bar = GetSpanRect(thickness, signedLength);
        if (mRoundedSpan)
            g.fillRoundedRectangle(bar, thickness / 2.0f);
        else
            g.fillRect(bar);
    };
    fill(mSpanHeight * height, length);
    // The mirrored bar runs the other way from the centre and is half as thick unless equal
    // thickness is set: at a height of 40 and a span height of 0.2, the bars are 8 and 4. Both
    // share the same bottom edge.
    if (mirrored)
        fill(mBipolarSpanEqualThickness ? mSpanHeight * height : mSpanHeight * height / 2.0f, -length);
}

void TextSlider::DrawValueMarkerWithTrail(juce::Graphics& g, const ValueMarker& marker, juce::Colour first,
                                          juce::Colour, int32_t paramId)
{
    if (!mFuzzyMarkerSpan)
    {
        // Without the fuzzy span the marker is plain text, and passing the first colour twice
        // leaves the second one out.
        DrawValueMarker(g, first, first, paramId, marker.value);
        return;
    }
    // Also refuses unordered (NaN) ends.
    if (!(marker.from <= marker.to))
        return;
    const auto faded = [&first](float age)
    {
        // Scales the colour's own alpha, so a translucent colour stays translucent: 200 at an age
        // of 0.5 becomes 100. Clamping comes before the narrowing to eight bits, which would
        // otherwise wrap.
        const float alpha = std::round(static_cast<float>(first.getAlpha()) * age);
        return first.withAlpha(static_cast<juce::uint8>(std::clamp(alpha, 0.0f, 255.0f)));
    };
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    const float thickness = mSpanHeight * height;
    const float radius = mRoundedSpan ? thickness / 2.0f : 0.0f;
    const float usable = width - 2.0f * radius;
    // Positions run over the width left between the round caps. With a width of 200, square ends
    // and a trail from 0.25 to 0.75, the start is 50 and the length 150 - 50 = 100.
    const float start = std::min(marker.from * usable, usable);
    const float length = (usable - start) - std::min((1.0f - marker.to) * usable, usable - start);
    const juce::Rectangle<float> bar(start + radius, height - thickness - 1.0f, length, thickness);
    // The gradient is horizontal and spans exactly the bar, so the fade goes from alphaFrom at its
    // left edge to alphaTo at its right.
    g.setGradientFill(juce::ColourGradient(faded(marker.alphaFrom), bar.getX(), 0.0f, faded(marker.alphaTo),
                                           bar.getRight(), 0.0f, false));
    if (mRoundedSpan)
        g.fillRoundedRectangle(bar, thickness / 2.0f);
    else
        g.fillRect(bar);
}

void TextSlider::DrawValueMarker(juce::Graphics& g, juce::Colour first, juce::Colour second, int32_t paramId,
                                 float)
{
    if (!mValueMarker)
        return;
    const auto width = static_cast<float>(getWidth());
    const float half = static_cast<float>(getHeight()) / 2.0f;
    g.setFont(GetTextPart().GetFont());
    g.setColour(second.overlaidWith(first));
    // Fills the lower half that UpdateAfterChildrenLoading left free. The text is read from the
    // parameter by id, so the value passed in is not used.
    g.drawText(juce::String::fromUTF8(
                   GetValueAsText(paramId, mDisplayMapping, mDisplayUnit, mPrecisionDisplayed).c_str()),
               juce::Rectangle<float>(0.0f, half, width, half),
               juce::Justification(GetTextPart().GetJustification()), true);
}

} // namespace Brenvik::JuceBrenvikLib
