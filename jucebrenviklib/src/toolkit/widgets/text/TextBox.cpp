/*
 * Implements a text box that pairs a drawn text with a child juce::TextEditor, which can be
 * destroyed while idle and rebuilt from values kept in the box. Text from code and text typed by
 * the user meet in UpdateText, which filters it, stores it in the drawable, refreshes the editor
 * and then tells listeners and signals. Focus, mouse and key callbacks move the box in and out of
 * edit mode, and a desktop-wide mouse listener ends editing on a click elsewhere. Listeners and
 * slots may delete the box, so code that calls out holds a SafePointer and tests it before
 * touching members again.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBoxControlled.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Equals the largest uint32_t, so clamping to it makes the narrowing cast in ParseTextBoxNumber
// lossless.
constexpr uint32_t kTextBoxMaxNumber = 4294967295u;

// The view need not end in a null character, hence the explicit length.
juce::String ToJuce(std::string_view text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

// Casting a double outside the int range is undefined behaviour, so such values are pinned to the
// nearest limit first.
int SaturatedInt(double value)
{
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    // Written as a negated comparison so that NaN, which fails every ordering test, also ends up
    // at the minimum.
    if (!(value >= lo))
        return std::numeric_limits<int>::min();
    if (value >= hi)
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

} // namespace

// Accepts leading white space, one sign and, in hex, a 0x prefix, then reads digits up to the
// first character that is not one. Trailing text is ignored, so "12px" gives 12. Without a single
// digit the default-constructed result is returned.
TextBoxNumber ParseTextBoxNumber(std::string_view text, bool hex)
{
    const auto digitOf = [hex](char c) -> int
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (hex && c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The prefix is skipped only when a hex digit follows it. A bare "0x" therefore reads as the
    // digit 0 followed by a stop at x, which is a valid zero.
    if (hex && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        digitOf(text[i + 2]) >= 0)
        i += 2;
    const uint64_t base = hex ? 16u : 10u;
    uint64_t value = 0;
    bool anyDigit = false;
    bool overflow = false;
    for (; i < text.size(); ++i)
    {
        const int digit = digitOf(text[i]);
        if (digit < 0)
            break;
        anyDigit = true;
        // Tests value * base + digit against the 64-bit limit by division, so the test itself
        // cannot overflow. In decimal, 1844674407370955161 still accepts a 5 but not a 6. After an
        // overflow the loop goes on, and the flag alone decides the result.
        if (value > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(digit)) / base)
            overflow = true;
        else
            value = value * base + static_cast<uint64_t>(digit);
    }
    TextBoxNumber number;
    if (!anyDigit)
        return number;
    if (overflow)
    {
        number.status = TextBoxNumber::Status::TooBig;
        number.value = kTextBoxMaxNumber;
        return number;
    }
    // Negation wraps in 64 bits: "-1" becomes the largest uint64_t, which the clamp below turns
    // into 4294967295, while "-0" stays 0.
    if (negative)
        value = 0u - value;
    number.status = TextBoxNumber::Status::Valid;
    // A number that fits 64 bits but not 32 is clamped and still reported as Valid: 5000000000
    // gives 4294967295. TooBig is kept for 64-bit overflow.
    number.value = static_cast<uint32_t>(std::min<uint64_t>(value, kTextBoxMaxNumber));
    return number;
}

// Hex output is lower case, prefixed and unpadded, so 255 gives "0xff". ParseTextBoxNumber reads
// the result back to the same value, which means that filtering a text already filtered leaves it
// unchanged.
std::string FormatTextBoxNumber(uint32_t value, bool hex)
{
    if (!hex)
        return std::to_string(value);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string digits;
    // The test comes after the body so that zero still yields one digit, "0x0".
    do
    {
        // Digits come out lowest first and are therefore put in front: 26 gives 'a', then '1',
        // hence "1a".
        digits.insert(digits.begin(), kDigits[value % 16u]);
        value /= 16u;
    } while (value != 0);
    return "0x" + digits;
}

// Hears presses anywhere on the desktop while the box has registered this handler. It only records
// whether the press fell outside an editor in use; the editing itself ends in mouseUp.
void GlobalMouseHandler::mouseDown(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback(
        "TextBox GlobalMouseHandler::mouseDown",
        [&]
        {
            juce::TextEditor& editor = mBox.EditorNow();
            const bool inside =
                editor.isShowing() && editor.getScreenBounds().contains(e.getScreenPosition());
            // A press counts as outside only if there is editing to end, through focus or edit
            // mode. An editor that is not showing contains no point, so a press then counts as
            // outside too.
            mPressedOutside = !inside && (editor.hasKeyboardFocus(true) || mBox.mEditMode);
            // A focus loss heard before the release validates too.
            if (mPressedOutside)
                mBox.TextBox::SetValidateOnFocusLost(true);
        });
}

// Ends editing once the button is released, for a press that began outside or for a plain release
// outside. A press that began inside and selected text by dragging leaves the editing alone,
// wherever it is released.
void GlobalMouseHandler::mouseUp(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback(
        "TextBox GlobalMouseHandler::mouseUp",
        [&]
        {
            // Read and cleared in one step, so that no return below can leave the press pending
            // for the next release.
            const bool pressedOutside = std::exchange(mPressedOutside, false);
            juce::TextEditor& editor = mBox.EditorNow();
            if (!pressedOutside)
            {
                // Dragging out of the box while selecting is common, so a release outside that
                // leaves a selection does not end editing.
                if (e.mouseWasDraggedSinceMouseDown() && !editor.getHighlightedRegion().isEmpty())
                    return;
                if (editor.isShowing() && editor.getScreenBounds().contains(e.getScreenPosition()))
                    return;
            }
            // No focus and no edit mode together mean that the focus loss between press and
            // release has already been handled by textEditorFocusLost.
            const bool lossHeard = !editor.hasKeyboardFocus(true) && !mBox.mEditMode;
            if (pressedOutside || !lossHeard)
            {
                // Set before leaving edit mode, because SetEditMode(false) can take the focus from
                // the editor, and textEditorFocusLost validates only when this flag is up.
                mBox.SetValidateOnFocusLost(true);
                // The loss already validated: nothing is left for a later one.
                if (lossHeard)
                    mBox.TextBox::SetValidateOnFocusLost(false);
                mBox.SetEditMode(false);
            }
        });
}

// Copies the attributes into members first, because MakeEditor reads members only and must be able
// to build the same editor again later. Virtual calls made here run the versions of TextBox or its
// bases, since a derived part does not exist yet.
TextBox::TextBox(const std::string& name, const STextBoxAttribute& attributes)
    : SmartComponent(name), mDataType(attributes.dataType), mEmptyText(attributes.emptyText),
      mForceEmptyText(attributes.forceEmptyText), mDontEditOnSimpleClick(attributes.dontEditOnSimpleClick)
{
    mTextValidatedSignal = std::make_unique<StringSignal>();
    // Taken before enablementChanged below, which gives the background this colour while the box
    // is editable.
    mNormalFillColour = GetBackgroundFillColour();

    mEditable = attributes.editable;
    mInputFilter = MakeTextBoxInputFilter(mDataType, attributes.maxLength);
    mPasswordCharacter = static_cast<juce::juce_wchar>(attributes.passwordCharacter);
    mShowScrollbar = attributes.showScrollbar;
    mScrollbarWidth = attributes.scrollbarWidth;
    // transparentWhite marks a colour that was not given. The optional then stays empty and the
    // editor keeps the colour its look and feel supplies.
    if (attributes.highlightColour != juce::Colours::transparentWhite)
        mHighlightColour = attributes.highlightColour;
    if (attributes.highlightedTextColour != juce::Colours::transparentWhite)
        mHighlightedTextColour = attributes.highlightedTextColour;
    mMultiLine = attributes.multiline;
    mReturnStartsNewLine = attributes.returnStartsNewLine;
    MakeEditor();
    if (!attributes.editable)
    {
        mUserChange = false;
        CommitEditorText();
        SetEditMode(false);
        mUserChange = true;
    }
    enablementChanged();

    SetBackgroundColour(juce::Colour(0xFF000000u));
    SetTextColour(juce::Colour(0xFFFFFFFFu));
    GetBorder().SetColour(juce::Colour(0xFFFFFFFFu));

    if (attributes.focusedBorderColour != juce::Colours::transparentWhite)
        mFocusedBorderColour = attributes.focusedBorderColour;

    mHideEditorIfNotFocused = attributes.hideEditorIfNotFocused;

    // Called after mHideEditorIfNotFocused is stored, since SetEditMode reads it to choose between
    // showing the editor and showing the drawn text.
    SetEditMode(false);
    mFitToText = attributes.fitToText;
    mImmediateTextUpdate = attributes.immediateTextUpdate;
    mDiscreteOffset = attributes.discreteOffset;
    mJustifyTextEditor = attributes.justifyTextEditor;
    RegisterSignal("TextValidatedSuccessfully", e_void_string, mTextValidatedSignal.get());

    if (attributes.useIBeamCursor)
        setMouseCursor(juce::MouseCursor::IBeamCursor);
}

// The desktop holds a plain pointer to mGlobalMouseHandler, a member of this box, so it must be
// unregistered before the members go. The editor is likewise told to forget the box before it is
// destroyed itself.
TextBox::~TextBox()
{
    if (mWatchingOutsideClicks)
        juce::Desktop::getInstance().removeGlobalMouseListener(&mGlobalMouseHandler);
    if (mEditor != nullptr)
        mEditor->removeListener(this);
}

// Builds the editor from members alone, so the constructor and Wake get the same one. Text, font,
// text colour, prompt and bounds are not set here; the callers and the layout code add them.
void TextBox::MakeEditor()
{
    mEditor = std::make_unique<Editor>();
    Editor& editor = *mEditor;
    editor.setEnabled(mEditable);
    // The index puts a rebuilt editor back at the place among the children that Rest recorded.
    addAndMakeVisible(editor, mEditorIndex);
    editor.setPopupMenuEnabled(false);
    editor.addListener(this);
    // Clicks fall through to the box, whose mouse handlers decide about editing and then forward
    // the events to the editor.
    editor.setInterceptsMouseClicks(false, false);
    // Keeps the editor from taking the focus by itself; StartEditing lifts this for the moment of
    // the hand-over.
    editor.setWantsKeyboardFocus(false);
    // The false means that the editor does not own the filter. mInputFilter has to stay alive as
    // long as the editor points to it.
    editor.setInputFilter(mInputFilter.get(), false);
    if (mPasswordCharacter != 0)
        editor.setPasswordCharacter(mPasswordCharacter);
    // The box paints its own background and border, so the editor's are made invisible.
    for (const int id : {juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                         juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId})
        editor.setColour(id, juce::Colours::transparentBlack);
    editor.setScrollbarsShown(mShowScrollbar);
    // A width of -1 leaves the editor's default thickness in place.
    if (mScrollbarWidth != -1)
        editor.setScrollBarThickness(mScrollbarWidth);
    if (mHighlightColour)
        editor.setColour(juce::TextEditor::highlightColourId, *mHighlightColour);
    if (mHighlightedTextColour)
        editor.setColour(juce::TextEditor::highlightedTextColourId, *mHighlightedTextColour);
    editor.setMultiLine(mMultiLine, mMultiLine);
    editor.setReturnKeyStartsNewLine(mReturnStartsNewLine);
    // Return and Escape also reach the parents (dialogs close on them).
    editor.setEscapeAndReturnKeysConsumed(false);
}

// Offers a plain Up or Down key in a single-line editor to the box's listeners before the editor
// sees it. If one of them reports that it used the key, the caret does not move.
bool TextBox::Editor::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (!isMultiLine() && key.getModifiers() == juce::ModifierKeys() &&
        (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey))
    {
        // The listener call stands to the left of the || below, so later listeners still hear the
        // key after an earlier one has used it.
        bool used = false;
        if (auto* box = dynamic_cast<TextBox*>(getParentComponent()))
            box->NotifyTextBoxListeners(
                [&](DeclarativeUI::ISmartComponentListener& l)
                { used = l.onSmartComponentUpDownKeyPressed(box, code == juce::KeyPress::upKey) || used; });
        if (used)
            return true;
    }
    return juce::TextEditor::keyPressed(key);
}

// Gives the editor, building it first if the box is resting. Rest destroys the editor, so the
// reference must not be kept across calls that could let the box rest.
TextBox::Editor& TextBox::EditorNow()
{
    if (mEditor == nullptr)
        Wake();
    return *mEditor;
}

// Drops the editor of an idle box and keeps what MakeEditor cannot restore from the other members.
// A box being edited or holding the focus is left as it is, since typed text may not be committed
// yet.
void TextBox::Rest()
{
    if (mEditor == nullptr || mEditMode || mEditor->hasKeyboardFocus(true))
        return;
    Editor& editor = *mEditor;
    // Saved only if it was set on this editor, so that Wake does not freeze a colour that merely
    // came from the look and feel.
    if (editor.isColourSpecified(juce::CaretComponent::caretColourId))
        mRestCaretColour = editor.findColour(juce::CaretComponent::caretColourId);
    mRestTitle = editor.getTitle();
    mRestDescription = editor.getDescription();
    mRestHelpText = editor.getHelpText();
    // Has to be read while the editor is still a child of the box.
    mEditorIndex = getIndexOfChildComponent(&editor);
    editor.removeListener(this);
    mEditor.reset();
}

// Rebuilds the editor and gives it the state that Rest saved and the text the box displays. It
// does nothing if the editor exists.
void TextBox::Wake()
{
    if (mEditor != nullptr)
        return;
    // Sets mEditor at once, so EditorNow calls reached from the steps below return this editor
    // instead of waking the box again.
    MakeEditor();
    Editor& editor = *mEditor;
    if (mRestCaretColour)
        editor.setColour(juce::CaretComponent::caretColourId, *mRestCaretColour);
    editor.setTitle(mRestTitle);
    editor.setDescription(mRestDescription);
    editor.setHelpText(mRestHelpText);
    editor.setColour(juce::TextEditor::textColourId, GetTextColour());
    if (mJustifyTextEditor)
        editor.setJustification(juce::Justification(GetTextPart().GetJustification()));
    if (!mEmptyText.empty())
        SetEmptyText(mEmptyText);
    // Has to precede UpdateText, which measures the editor's width and font to decide where an
    // ellipsized text is cut.
    LayoutEditor();
    const std::string displayed = GetDrawableText();
    // The text passed equals the stored one, so UpdateText neither filters it again nor reports a
    // change; it just fills the new editor.
    UpdateText(displayed);
    if (mHideEditorIfNotFocused && !mEditMode)
        editor.setVisible(displayed.empty());
    EditorRemade();
}

// A resting box ignores this, because Wake works out the visibility afresh.
void TextBox::SetEditorVisible(bool visible)
{
    if (mEditor != nullptr)
        mEditor->setVisible(visible);
}

// Walks the component tree and rests or wakes the text boxes in it. Each component is handled
// before its children are listed, because Rest and Wake remove or add a box's editor, which would
// otherwise change the list during the loop.
void SetTextBoxesResting(juce::Component& root, bool resting)
{
    if (auto* box = dynamic_cast<TextBox*>(&root))
    {
        if (resting)
            box->Rest();
        else
            box->Wake();
    }
    for (juce::Component* child : root.getChildren())
        SetTextBoxesResting(*child, resting);
}

// A "param" attribute on the node selects the controlled variant, which also needs the parameter
// attributes. Either way the caller receives a raw pointer and owns the object.
DeclarativeUI::SmartComponent* TextBox::CreateTextBox(const XmlNode* node, const std::string& name,
                                                      DeclarativeUI::SShared& shared)
{
    const STextBoxAttribute attributes = GetTextBoxAttribute(node, shared);
    if (XMLUtils::GetAttribute("param", node, nullptr) == nullptr)
        return new TextBox(name, attributes);
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    return TextBoxControlled::Create(node, name, shared, attributes, parameters).release();
}

const DeclarativeUI::AttributesMap& TextBox::GetAttributesMap() const
{
    using DeclarativeUI::WrapGetter;
    using DeclarativeUI::WrapSetter;
    constexpr DeclarativeUI::classic_function_tag own;
    const juce::Colour unset = juce::Colours::transparentWhite;
    // Built once, on the first call, and shared by all boxes. That is why the accessors take the
    // box as an argument and capture no instance.
    static const DeclarativeUI::AttributesMap map = [&]
    {
        DeclarativeUI::AttributesMap m("textbox", SmartComponent::GetAttributesMap());
        m.DefAccessors("editable", WrapGetter([](const TextBox& b) { return b.IsEditable(); }, own),
                       WrapSetter([](TextBox& b, bool value) { b.SetEditable(value); }, own), false);
        // The editor's scroll bars are set at construction only.
        m.DefAccessors("show-scrollbar", WrapGetter([](const TextBox& b) { return b.mShowScrollbar; }, own),
                       WrapSetter([](TextBox& b, bool value) { b.mShowScrollbar = value; }, own), false);
        // While no colour has been set, the getter reports the one that findColour resolves for
        // the box instead of an empty value.
        m.DefAccessors(
            "highlight-color",
            WrapGetter(
                [](const TextBox& b)
                { return b.mHighlightColour.value_or(b.findColour(juce::TextEditor::highlightColourId)); },
                own),
            WrapSetter([](TextBox& b, juce::Colour colour) { b.SetHighlightColour(colour); }, own), unset);
        m.DefAccessors(
            "highlighted-text-color",
            WrapGetter(
                [](const TextBox& b) {
                    return b.mHighlightedTextColour.value_or(
                        b.findColour(juce::TextEditor::highlightedTextColourId));
                },
                own),
            WrapSetter([](TextBox& b, juce::Colour colour) { b.SetHighlightedTextColour(colour); }, own),
            unset);
        m.DefAccessors(
            "focused-border-color", WrapGetter([](const TextBox& b) { return b.mFocusedBorderColour; }, own),
            WrapSetter([](TextBox& b, juce::Colour colour) { b.SetFocusedBorderColour(colour); }, own),
            unset);
        m.DefAccessors("multiline", WrapGetter([](const TextBox& b) { return b.mMultiLine; }, own),
                       WrapSetter([](TextBox& b, bool value) { b.SetMultiLine(value); }, own), false);
        m.DefAccessors("return-starts-new-line",
                       WrapGetter([](const TextBox& b) { return b.mReturnStartsNewLine; }, own),
                       WrapSetter(
                           [](TextBox& b, bool value)
                           {
                               // Stored in the member as well, so that a resting box applies it
                               // when MakeEditor runs.
                               b.mReturnStartsNewLine = value;
                               if (b.mEditor != nullptr)
                                   b.mEditor->setReturnKeyStartsNewLine(value);
                           },
                           own),
                       false);
        m.DefAccessors("immediate-text-update",
                       WrapGetter([](const TextBox& b) { return b.mImmediateTextUpdate; }, own),
                       WrapSetter([](TextBox& b, bool value) { b.mImmediateTextUpdate = value; }, own), true);
        m.DefAccessors("empty-text", WrapGetter([](const TextBox& b) { return b.mEmptyText; }, own),
                       WrapSetter([](TextBox& b, const std::string& text) { b.SetEmptyText(text); }, own),
                       std::string());
        // The stored number is exposed as a flag: a nonzero value reads as true, and writing true
        // stores 1.
        m.DefAccessors(
            "discrete-offset", WrapGetter([](const TextBox& b) { return b.mDiscreteOffset != 0; }, own),
            WrapSetter([](TextBox& b, bool value) { b.mDiscreteOffset = value ? 1 : 0; }, own), false);
        return m;
    }();
    return map;
}

// ---- Text ----

std::string TextBox::FilterInputText(std::string_view text)
{
    // Clearing the box is allowed for number types too and logs nothing.
    if (text.empty())
        return {};
    // Numbers are rewritten in one canonical form: a Dec box turns "007" into "7", a Hex box turns
    // "FF" into "0xff".
    if (mDataType == TextBoxDataType::Dec || mDataType == TextBoxDataType::Hex)
    {
        const bool hex = mDataType == TextBoxDataType::Hex;
        const TextBoxNumber number = ParseTextBoxNumber(text, hex);
        if (number.status == TextBoxNumber::Status::Invalid)
        {
            BRENVIK_LOG_AT("gui", kLogError, "the text entered in textbox is non ", hex ? "hexa" : "",
                           "decimal : ", text);
            return {};
        }
        // Only logged; the parser has already set the value to the maximum, so the text becomes
        // "4294967295" or "0xffffffff".
        if (number.status == TextBoxNumber::Status::TooBig)
            BRENVIK_LOG_AT("gui", kLogWarning, "the integer entered in textbox is too big : ", text, ".");
        return FormatTextBoxNumber(number.value, hex);
    }
    // The editor's filter has already kept typing to what it allows.
    if (mInputFilter == nullptr || mFilterTypingOnly)
        return std::string(text);
    // An empty editor that asks what the filter keeps of a whole text.
    juce::TextEditor scratch;
    return mInputFilter->filterNewText(scratch, ToJuce(text)).toStdString();
}

// The false turns off the editor's change message, so text put in by code does not come back
// through textEditorTextChanged.
void TextBox::SetEditorText(const std::string& text)
{
    // A resting box shows the displayed text when its editor is made again.
    if (mEditor != nullptr)
        mEditor->setText(ToJuce(text), false);
}

// The one path by which a text enters the box. It filters and stores the text, decides what the
// editor shows, reports a real change and finally adapts the width. The editor may show something
// other than the stored text, either what is being typed or a version cut with dots.
void TextBox::UpdateText(std::string_view text)
{
    const std::string old = GetDrawableText();
    const juce::Component::SafePointer<TextBox> self(this);
    // An unchanged text skips the filter and the store but still refreshes the editor below, which
    // Wake and UpdateAfterChildrenLoading depend on.
    if (text != old)
    {
        const std::string filtered = FilterInputText(text);
        SmartComponent::SetText(filtered);
        if (self == nullptr)
            return;
    }
    // Read back instead of reusing the argument, since the filter may have changed it.
    const std::string displayed = GetDrawableText();

    std::string editorText;
    // While the user types, the editor keeps the unfiltered text: a Dec box can show "12a" while
    // the stored text is "12". The filtered form appears on the first update after the focus has
    // gone.
    const bool typing = mEditor != nullptr && mEditable && mEditor->hasKeyboardFocus(true);
    if (mEditor == nullptr)
    {
        editorText = displayed;
    }
    else if (typing)
    {
        // Typing is never disturbed.
        editorText = std::string(text);
    }
    else
    {
        mTruncated = false;
        editorText = displayed;
        const int room = mEditor->getWidth();
        // An editor not laid out yet has no width to cut the text to.
        if (IsTextEllipsized() && room > 0)
        {
            const juce::Font font = mEditor->getFont();
            const juce::String whole = ToJuce(displayed);
            const auto fits = [&](int count) {
                return static_cast<int>(std::ceil(font.getStringWidthFloat(whole.substring(0, count)))) <=
                       room;
            };
            if (!fits(whole.length()))
            {
                // The longest prefix of whole characters that fits; a cut never
                // splits a character.
                int lo = 0;
                // The whole text is already known not to fit, so the search starts one character
                // below its length.
                int hi = whole.length() - 1;
                while (lo < hi)
                {
                    // Rounded up so that the range shrinks on each pass. With lo 4 and hi 5, mid
                    // is 5; rounded down it would be 4, and lo = mid would repeat forever.
                    const int mid = (lo + hi + 1) / 2;
                    if (fits(mid))
                        lo = mid;
                    else
                        hi = mid - 1;
                }
                // Three characters give way to the three dots: if 10 characters fit, 7 are kept
                // and the dots added. Below three there is nothing to trade, so all are kept.
                const int kept = lo >= 3 ? lo - 3 : lo;
                editorText = (whole.substring(0, kept) + "...").toStdString();
                mTruncated = true;
            }
        }
    }
    // A new text set while nobody types in it shows from its start: the
    // caret of an earlier text would keep a long one scrolled to its end.
    const bool replaced = mEditor != nullptr && !typing && mEditor->getText() != ToJuce(editorText);
    // The comparison above has to come before this call, after which the editor already holds the
    // new text.
    SetEditorText(editorText);
    if (replaced)
        mEditor->setCaretPosition(0);

    // Outside edit mode exactly one of the two is shown: the editor when the text is empty, so
    // that its prompt can appear, otherwise the drawn text.
    if (mHideEditorIfNotFocused && !mEditMode)
    {
        SetEditorVisible(displayed.empty());
        SetTextDisplay(!displayed.empty());
    }
    // Compares what was displayed before and after, not the argument. Entering "007" over "7" in a
    // Dec box filters back to "7" and reports nothing.
    if (displayed != old)
    {
        repaint();
        OnTextChanged();
        if (self == nullptr)
            return;
        // The text is read again because a listener called just above may have changed it.
        if (mTextChangedSignal != nullptr)
            (*mTextChangedSignal)(GetDrawableText());
        if (self == nullptr)
            return;
    }
    // The width is the measured text rounded up, plus 30, plus the padding on both sides. A text
    // 61.2 wide with padding 5 gives 62 + 30 + 10 = 102. An empty text counts as wide as the font
    // is high, so the box does not shrink to its padding.
    if (mFitToText)
    {
        const juce::Font font = GetTextFont();
        const juce::String shown = ToJuce(editorText);
        const float textWidth = shown.isEmpty() ? font.getHeight() : font.getStringWidthFloat(shown);
        const int width = static_cast<int>(std::ceil(textWidth)) + 30 + 2 * mPaddingForFitToText;
        SetWidth(width);
        SaveBoundsToParentRecord();
    }
}

// Does what SetText does and also moves the caret to the start of the line and takes the displayed
// text as tooltip.
void TextBox::SetTextBoxText(std::string_view text)
{
    const juce::Component::SafePointer<TextBox> self(this);
    UpdateText(text);
    if (self == nullptr)
        return;
    // Kept as given, before filtering and cutting; mouseDown passes it through UpdateText again to
    // show the text in full.
    if (IsTextEllipsized())
        mFullText = std::string(text);
    if (mEditor != nullptr)
        mEditor->moveCaretToStartOfLine(false);
    mTooltipText = GetDrawableText();
}

void TextBox::SetText(std::string_view text)
{
    const juce::Component::SafePointer<TextBox> self(this);
    UpdateText(text);
    // A click puts the whole text back into the editor.
    if (self != nullptr && IsTextEllipsized())
        mFullText = std::string(text);
}

// Sends the editor's content through the same filter and notifications as a text set from code.
void TextBox::CommitEditorText()
{
    // A resting editor holds nothing that the displayed text does not.
    if (mEditor != nullptr)
        UpdateText(mEditor->getText().toStdString());
}

void TextBox::OnTextChanged()
{
    NotifyTextBoxListeners([this](DeclarativeUI::ISmartComponentListener& l)
                           { l.onSmartComponentTextChanged(this); });
}

// Listeners hear both outcomes, true for accepted and false for cancelled, while the validated
// signal fires for accepted text only.
void TextBox::NotifyTextValidated(bool validated)
{
    const juce::Component::SafePointer<TextBox> self(this);
    NotifyTextBoxListeners([this, validated](DeclarativeUI::ISmartComponentListener& l)
                           { l.onSmartComponentEditFinished(this, validated); });
    if (self != nullptr && validated && mTextValidatedSignal != nullptr)
        (*mTextValidatedSignal)(GetDrawableText());
}

// Makes the title read by accessibility clients follow the displayed text.
void TextBox::UpdateEditorTitle()
{
    EditorNow().setTitle(ToJuce(GetDrawableText()));
}

// ---- Editing state ----

void TextBox::UpdateOutsideClickWatch()
{
    // A global listener makes the toolkit poll the pointer: only while a
    // click outside has something to end.
    const bool needed = mEditMode || (mEditor != nullptr && mEditor->hasKeyboardFocus(true)) ||
                        mGlobalMouseHandler.IsPressPending();
    // Acts only on a change, so the listener is never added twice and the destructor can rely on
    // mWatchingOutsideClicks.
    if (needed == mWatchingOutsideClicks)
        return;
    mWatchingOutsideClicks = needed;
    if (needed)
        juce::Desktop::getInstance().addGlobalMouseListener(&mGlobalMouseHandler);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener(&mGlobalMouseHandler);
}

// Switches the border, the outside-click listener and, where the editor hides when unfocused, the
// choice between editor and drawn text. It does not return early when the mode is unchanged, so
// the work and the signal are repeated on each call.
void TextBox::SetEditMode(bool editing)
{
    // Set first, because UpdateOutsideClickWatch and UpdateText read it.
    mEditMode = editing;
    UpdateOutsideClickWatch();
    UpdateBorderForEditMode(editing);
    // A resting editor is put back as the displayed text says when it wakes.
    if (mHideEditorIfNotFocused && (editing || mEditor != nullptr))
    {
        Editor& editor = EditorNow();
        const bool visible = editing || editor.isEmpty();
        editor.setVisible(visible);
        SetTextDisplay(!visible);
        // An empty editor stays visible for its prompt, so it would keep the focus unless told to
        // give it away. One being hidden loses the focus through JUCE's setVisible.
        if (!editing && visible)
            editor.giveAwayKeyboardFocus();
    }
    const juce::Component::SafePointer<TextBox> self(this);
    if (editing && mTakeFocusOnEdit)
        StartEditing();
    if (self != nullptr)
        EmitCurrentlyEditing(editing ? 1 : 0);
}

void TextBox::EmitCurrentlyEditing(int editing)
{
    if (mCurrentlyEditingSignal != nullptr)
        (*mCurrentlyEditingSignal)(editing);
}

void TextBox::UpdateBorderForEditMode(bool editing)
{
    if (editing)
    {
        GetBorder().SetColour(mFocusedBorderColour);
        // transparentWhite means that no focused colour was chosen. A caret in that colour would
        // be invisible, so it takes the text colour instead.
        EditorNow().setColour(juce::CaretComponent::caretColourId,
                              mFocusedBorderColour != juce::Colours::transparentWhite ? mFocusedBorderColour
                                                                                      : GetTextColour());
    }
    else
    {
        GetBorder().SetColour(mNormalBorderColour);
    }
    repaint();
}

// Tells the listeners first, so the title set next includes any text they changed, then moves the
// focus into the editor and selects everything. Typing thus replaces the old text.
void TextBox::StartEditing()
{
    const juce::Component::SafePointer<TextBox> self(this);
    NotifyTextBoxListeners([this](DeclarativeUI::ISmartComponentListener& l)
                           { l.onSmartComponentFocusGained(this); });
    if (self == nullptr)
        return;
    UpdateEditorTitle();
    // JUCE gives the keyboard focus only to a component that is on screen.
    if (Editor& editor = EditorNow(); editor.isShowing())
    {
        // The editor takes the focus only when the box hands it over.
        editor.setWantsKeyboardFocus(true);
        editor.grabKeyboardFocus();
        editor.setWantsKeyboardFocus(false);
    }
    SelectAllText();
}

void TextBox::SelectAllText()
{
    Editor& editor = EditorNow();
    // Starts a new undo step, so that undoing later typing does not reach into what came before
    // this edit.
    editor.newTransaction();
    editor.setCaretPosition(0);
    // The true extends the selection from position 0 to the end, leaving the caret there.
    editor.moveCaretToEnd(true);
}

// Negative lengths are raised to 0, which JUCE's restriction takes as no length limit; an empty
// list of characters allows them all.
void TextBox::SetInputRestriction(int32_t maxLength, const std::string& allowed)
{
    auto filter = std::make_unique<juce::TextEditor::LengthAndCharacterRestriction>(std::max(0, maxLength),
                                                                                    ToJuce(allowed));
    // The editor gets the new filter before the assignment below destroys the old one, because it
    // holds only a plain pointer to it.
    if (mEditor != nullptr)
        mEditor->setInputFilter(filter.get(), false);
    mInputFilter = std::move(filter);
}

// Turning editing off first commits what the editor holds and leaves edit mode. mUserChange is
// false for just that span.
void TextBox::SetEditable(bool editable)
{
    mUserChange = false;
    if (!editable)
    {
        CommitEditorText();
        SetEditMode(false);
    }
    mUserChange = true;
    if (mEditor != nullptr)
        mEditor->setEnabled(editable);
    // Changed only after the commit, since UpdateText reads it to tell whether a focused editor is
    // being typed in. enablementChanged follows because it picks the fill from IsEditable.
    mEditable = editable;
    enablementChanged();
}

// Disabling the mouse on the box also makes it count as not editable, which affects clicks, border
// and fill alike.
bool TextBox::IsEditable() const
{
    return mEditable && IsMouseEnabled();
}

void TextBox::SetEmptyText(const std::string& text)
{
    mEmptyText = text;
    // The prompt is drawn in the text colour at alpha 0xB2, about 70 percent. As it derives from
    // that colour, SetTextColour calls this method again.
    if (mEditor != nullptr)
        mEditor->setTextToShowWhenEmpty(ToJuce(text),
                                        GetTextColour().withAlpha(static_cast<juce::uint8>(0xB2)));
}

void TextBox::SetMultiLine(bool multiLine)
{
    // Multi-line and word wrap always change together.
    if (mMultiLine == multiLine)
        return;
    mMultiLine = multiLine;
    // The editor lays itself out again, back at its origin with the caret
    // in view.
    if (mEditor != nullptr)
        mEditor->setMultiLine(multiLine, multiLine);
}

void TextBox::SetHighlightColour(juce::Colour colour)
{
    mHighlightColour = colour;
    if (mEditor != nullptr)
        mEditor->setColour(juce::TextEditor::highlightColourId, colour);
}

void TextBox::SetHighlightedTextColour(juce::Colour colour)
{
    mHighlightedTextColour = colour;
    if (mEditor != nullptr)
        mEditor->setColour(juce::TextEditor::highlightedTextColourId, colour);
}

void TextBox::SetTextColour(juce::Colour colour)
{
    ADrawable::SetTextColour(colour);
    if (mEditor != nullptr)
    {
        mEditor->setColour(juce::TextEditor::textColourId, GetTextColour());
        if (!mEmptyText.empty())
            SetEmptyText(mEmptyText);
        // Text already in the editor keeps the colour it was typed in otherwise.
        const juce::String text = mEditor->getText();
        // Cleared first because JUCE ignores setText with the text already present, and the old
        // colour would stay. Both calls are silent, so no change is reported.
        mEditor->setText({}, false);
        mEditor->setText(text, false);
    }
    repaint();
}

void TextBox::SetFont(const juce::Font& font, bool alsoSetSize)
{
    ADrawable::SetFont(font, alsoSetSize);
    // Takes the font back from GetTextFont instead of the argument, so the editor follows whatever
    // the base call made of alsoSetSize.
    if (mEditor != nullptr)
        mEditor->applyFontToAllText(GetTextFont());
}

void TextBox::SetAccessibilityTexts(const std::string& title, const std::string& description,
                                    const std::string& helpText, bool notify)
{
    // A resting box has no editor to carry these texts, so they go where Wake will pick them up.
    if (mEditor == nullptr)
    {
        mRestTitle = ToJuce(title);
        mRestDescription = ToJuce(description);
        mRestHelpText = ToJuce(helpText);
    }
    else
    {
        mEditor->setTitle(ToJuce(title));
        mEditor->setDescription(ToJuce(description));
        mEditor->setHelpText(ToJuce(helpText));
        // The handler can be null, for instance when accessibility is not available for the
        // editor.
        if (notify)
            if (juce::AccessibilityHandler* handler = mEditor->getAccessibilityHandler())
                handler->notifyAccessibilityEvent(juce::AccessibilityEvent::titleChanged);
    }
    SmartComponent::SetAccessibilityTexts(title, description, helpText, notify);
}

// Turns the prompt into real text when the user leaves the box empty. The callers run it just
// before CommitEditorText, so the inserted text is the one that gets committed.
void TextBox::ApplyForcedEmptyText()
{
    if (mForceEmptyText && mEditor != nullptr && mEditor->isEmpty())
        mEditor->setText(ToJuce(mEmptyText), true);
}

// ---- Editor callbacks ----

void TextBox::textEditorTextChanged(juce::TextEditor&)
{
    DeclarativeUI::GuardCallback("TextBox::textEditorTextChanged",
                                 [&]
                                 {
                                     // With neither immediate update nor ellipsizing, typed text
                                     // stays in the editor until Return, a focus loss or another
                                     // commit.
                                     if (!mImmediateTextUpdate && !IsTextEllipsized())
                                         return;
                                     // Follows the typing, so that a later click on a shortened
                                     // text restores the latest version and not the one last set
                                     // by code.
                                     mFullText = EditorNow().getText().toStdString();
                                     if (mImmediateTextUpdate)
                                         CommitEditorText();
                                 });
}

void TextBox::textEditorReturnKeyPressed(juce::TextEditor&)
{
    DeclarativeUI::GuardCallback("TextBox::textEditorReturnKeyPressed",
                                 [&]
                                 {
                                     // In an editor where Return starts a new line the key is
                                     // ordinary typing and must not end the edit.
                                     if (!EditorNow().isEnabled() || EditorNow().getReturnKeyStartsNewLine())
                                         return;
                                     const juce::Component::SafePointer<TextBox> self(this);
                                     ApplyForcedEmptyText();
                                     // Committed before any of the notifications below, so that
                                     // their handlers read the final text.
                                     CommitEditorText();
                                     if (self == nullptr)
                                         return;
                                     SetEditMode(false);
                                     if (self == nullptr)
                                         return;
                                     if (mReturnKeyPressedSignal != nullptr)
                                         (*mReturnKeyPressedSignal)();
                                     if (self == nullptr)
                                         return;
                                     NotifyTextValidated(true);
                                     if (self == nullptr)
                                         return;
                                     NotifyTextBoxListeners([this](DeclarativeUI::ISmartComponentListener& l)
                                                            { l.onSmartComponentReturnKeyPressed(this); });
                                 });
}

void TextBox::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    DeclarativeUI::GuardCallback("TextBox::textEditorEscapeKeyPressed",
                                 [&]
                                 {
                                     if (!EditorNow().isEnabled())
                                         return;
                                     const juce::Component::SafePointer<TextBox> self(this);
                                     // Replaces typing not yet committed with the stored text.
                                     // With immediate update each keystroke is already stored, so
                                     // there is nothing earlier to go back to.
                                     SetEditorText(GetDrawableText());
                                     // Called although the stored text is the same, because the
                                     // editor's content may have changed.
                                     OnTextChanged();
                                     if (self == nullptr)
                                         return;
                                     SetEditMode(false);
                                     if (self == nullptr)
                                         return;
                                     if (mEscapeKeyPressedSignal != nullptr)
                                         (*mEscapeKeyPressedSignal)();
                                     if (self == nullptr)
                                         return;
                                     // The false marks the edit as cancelled, so the validated
                                     // signal stays silent.
                                     NotifyTextValidated(false);
                                     if (self == nullptr)
                                         return;
                                     // Owners that close on Escape (the text pop-ups) hear it too.
                                     NotifyTextBoxListeners([this](DeclarativeUI::ISmartComponentListener& l)
                                                            { l.onSmartComponentEscapeKeyPressed(this); });
                                 });
}

void TextBox::textEditorFocusLost(juce::TextEditor&)
{
    DeclarativeUI::GuardCallback("TextBox::textEditorFocusLost",
                                 [&]
                                 {
                                     const juce::Component::SafePointer<TextBox> self(this);
                                     // The focus may merely have moved within the box; edit mode
                                     // ends only when it has left the box and its children.
                                     if (!hasKeyboardFocus(true))
                                     {
                                         // Set directly instead of through SetEditMode. The commit
                                         // below then sees the mode as off and hides the editor
                                         // where that is asked for.
                                         mEditMode = false;
                                         EmitCurrentlyEditing(0);
                                         if (self == nullptr)
                                             return;
                                     }
                                     ApplyForcedEmptyText();
                                     CommitEditorText();
                                     if (self == nullptr)
                                         return;
                                     // A one-time request, raised for instance by a click outside.
                                     // It is lowered before the handlers run, so a further focus
                                     // loss they cause does not validate again. Without it a focus
                                     // loss commits the text but does not report it as validated.
                                     if (mValidateOnFocusLost)
                                     {
                                         mValidateOnFocusLost = false;
                                         NotifyTextValidated(true);
                                         if (self == nullptr)
                                             return;
                                     }
                                     if (mTextEditorFocusLostSignal != nullptr)
                                         (*mTextEditorFocusLostSignal)();
                                 });
}

// ---- Focus ----

void TextBox::focusGained(FocusChangeType cause)
{
    // A listener told of the focus may delete the box.
    const juce::Component::SafePointer<TextBox> self(this);
    DeclarativeUI::GuardCallback("TextBox::focusGained",
                                 [&]
                                 {
                                     if (mEditOnFocusGain)
                                     {
                                         // StartEditing can focus only an editor that is showing,
                                         // so a hidden one is brought out and the drawn text put
                                         // away first. The mode is set directly because
                                         // SetEditMode may call StartEditing itself, which would
                                         // then run twice.
                                         if (mHideEditorIfNotFocused && (!EditorNow().isVisible() ||
                                                                         !EditorNow().hasKeyboardFocus(true)))
                                         {
                                             mEditMode = true;
                                             EmitCurrentlyEditing(1);
                                             if (self == nullptr)
                                                 return;
                                             EditorNow().setVisible(true);
                                             SetTextDisplay(false);
                                         }
                                         StartEditing();
                                         if (self == nullptr)
                                             return;
                                     }
                                     UpdateOutsideClickWatch();
                                 });
    if (self != nullptr)
        SmartComponent::focusGained(cause);
}

void TextBox::focusOfChildComponentChanged(FocusChangeType)
{
    DeclarativeUI::GuardCallback("TextBox::focusOfChildComponentChanged",
                                 [&]
                                 {
                                     UpdateOutsideClickWatch();
                                     if (IsEditable())
                                     {
                                         // Returns early so that the caret stays where it is; it
                                         // goes back to the start only when the editor lacks the
                                         // focus.
                                         if (mEditor != nullptr && mEditor->hasKeyboardFocus(true))
                                         {
                                             UpdateBorderForEditMode(true);
                                             return;
                                         }
                                         UpdateBorderForEditMode(false);
                                     }
                                     else
                                     {
                                         GetBorder().SetColour(mNormalBorderColour);
                                         repaint();
                                     }
                                     if (mEditor != nullptr)
                                         mEditor->setCaretPosition(0);
                                 });
}

void TextBox::enablementChanged()
{
    // A box that cannot be edited takes its disabled fill, when it has one.
    SetBackgroundColour(IsEditable() ? mNormalFillColour
                                     : GetStateColour(StateColour::DisabledFill).value_or(mNormalFillColour));
    SmartComponent::enablementChanged();
}

std::unique_ptr<juce::AccessibilityHandler> TextBox::createAccessibilityHandler()
{
    return std::make_unique<TextBoxAH>(*this);
}

// ---- Mouse ----

void TextBox::mouseDown(const juce::MouseEvent& e)
{
    const juce::Component::SafePointer<TextBox> self(this);
    SmartComponent::mouseDown(e);
    if (self == nullptr)
        return;
    DeclarativeUI::GuardCallback("TextBox::mouseDown",
                                 [&]
                                 {
                                     if (!IsEditable())
                                         return;
                                     // The focus has to be in place before the full text is
                                     // restored, since UpdateText cuts the text for an editor that
                                     // lacks it.
                                     if (isShowing())
                                         StartEditing();
                                     if (self == nullptr)
                                         return;
                                     // The focused editor now receives the whole text.
                                     if (IsTextEllipsized())
                                         UpdateText(mFullText);
                                     if (self == nullptr)
                                         return;
                                     // When a simple click must not start editing, the current
                                     // mode is passed back in. Border, visibility and signal are
                                     // still refreshed.
                                     SetEditMode(mDontEditOnSimpleClick ? mEditMode : true);
                                     if (self == nullptr)
                                         return;
                                     // The editor does not receive clicks itself, so the event is
                                     // passed on in its coordinates. This comes last so that the
                                     // caret lands at the click instead of the whole text staying
                                     // selected.
                                     EditorNow().mouseDown(e.getEventRelativeTo(&EditorNow()));
                                     repaint();
                                 });
}

void TextBox::mouseDrag(const juce::MouseEvent& e)
{
    const juce::Component::SafePointer<TextBox> self(this);
    SmartComponent::mouseDrag(e);
    if (self == nullptr)
        return;
    DeclarativeUI::GuardCallback("TextBox::mouseDrag",
                                 [&]
                                 {
                                     // A drag does not wake a resting box, and it is passed on
                                     // only to an editor that is enabled, writable and showing its
                                     // caret.
                                     if (!IsEditable() || mEditor == nullptr || !mEditor->isCaretVisible() ||
                                         mEditor->isReadOnly() || !mEditor->isEnabled())
                                         return;
                                     // The editor extends its selection to the text under the mouse.
                                     EditorNow().mouseDrag(e.getEventRelativeTo(&EditorNow()));
                                 });
}

void TextBox::mouseDoubleClick(const juce::MouseEvent& e)
{
    const juce::Component::SafePointer<TextBox> self(this);
    SmartComponent::mouseDoubleClick(e);
    if (self == nullptr)
        return;
    DeclarativeUI::GuardCallback("TextBox::mouseDoubleClick",
                                 [&]
                                 {
                                     if (!IsEditable())
                                         return;
                                     SetEditMode(true);
                                     if (self == nullptr)
                                         return;
                                     // Goes to the start of the line without selecting, then
                                     // selects to the end; in a single-line box that is the whole
                                     // text.
                                     EditorNow().moveCaretToStartOfLine(false);
                                     EditorNow().moveCaretToEnd(true);
                                     repaint();
                                 });
}

void TextBox::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The editor hands the wheel events it cannot use back to its parent,
    // this box.
    if (mInWheelMove)
        return;
    const juce::Component::SafePointer<TextBox> self(this);
    DeclarativeUI::GuardCallback("TextBox::mouseWheelMove",
                                 [&]
                                 {
                                     // The parent hears the wheel first, so a scrolling container
                                     // moves whether or not the box scrolls. The editor gets the
                                     // event only when scroll bars are on.
                                     if (juce::Component* parent = getParentComponent())
                                         parent->mouseWheelMove(e.getEventRelativeTo(parent), wheel);
                                     if (self == nullptr || !mShowScrollbar)
                                         return;
                                     // Raised just before the editor is called, so that an event
                                     // it passes back up stops at the check on entry instead of
                                     // looping.
                                     mInWheelMove = true;
                                     EditorNow().mouseWheelMove(e.getEventRelativeTo(&EditorNow()), wheel);
                                 });
    // The flag is a member, so it is reset only if the handlers left the box alive.
    if (self != nullptr)
        mInWheelMove = false;
}

// ---- Layout ----

void TextBox::PlaceEditorOverTextArea()
{
    if (mEditor == nullptr)
        return;
    const juce::Rectangle<float> area = GetTextPart().GetBounds();
    // Rounds outwards so that the editor covers the whole text area: a span from 3.4 to 10.2
    // becomes 3 to 11. The std::max calls below keep an inverted area from giving a negative size.
    const int left = SaturatedInt(std::floor(static_cast<double>(area.getX())));
    const int top = SaturatedInt(std::floor(static_cast<double>(area.getY())));
    const int right = SaturatedInt(std::ceil(static_cast<double>(area.getRight())));
    const int bottom = SaturatedInt(std::ceil(static_cast<double>(area.getBottom())));
    mEditor->setBounds(
        juce::Rectangle<int>::leftTopRightBottom(left, top, std::max(left, right), std::max(top, bottom)));
}

// Fits the editor to the text area and gives it the current font. Single-line editors are also
// centred vertically by an indent, which JUCE does not do for them here.
void TextBox::LayoutEditor()
{
    if (mEditor == nullptr)
        return;
    Editor& editor = *mEditor;
    PlaceEditorOverTextArea();
    const juce::Font font = GetTextFont();
    if (!editor.isMultiLine())
    {
        editor.setBorder(juce::BorderSize<int>(0));
        // A height of 40 with a font 15.6 high gives (40 - 15) / 2 = 12, as both the cast and the
        // division drop fractions.
        const int top = (editor.getHeight() - static_cast<int>(font.getHeight())) / 2;
        // Setting indents and repainting on each layout pass would be wasted work when nothing has
        // changed.
        if (editor.getLeftIndent() != 4 || editor.getTopIndent() != top)
        {
            editor.setIndents(4, top);
            editor.repaint();
        }
    }
    editor.applyFontToAllText(font);
}

// Brings editor and box in line once the view's attributes have been applied. The colours read
// here become the normal state to which later border and fill changes return.
void TextBox::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // The editor shows the text from now on.
    SetTextDisplay(false);
    if (mMultiLine && GetTextPart().GetLayoutMode() != TextDrawable::kMultiLine)
        GetTextPart().SetLayoutMode(TextDrawable::kMultiLine);
    PlaceEditorOverTextArea();
    EditorNow().setColour(juce::TextEditor::textColourId, GetTextColour());
    EditorNow().applyFontToAllText(GetTextFont());
    if (mJustifyTextEditor)
        EditorNow().setJustification(juce::Justification(GetTextPart().GetJustification()));
    if (!mEmptyText.empty())
        SetEmptyText(mEmptyText);
    if (GetBorderEnabled())
    {
        // Remembered before editing can replace it with the focused colour;
        // UpdateBorderForEditMode restores it.
        mNormalBorderColour = GetBorder().GetColour();
    }
    else
    {
        mNormalBorderColour = juce::Colours::transparentWhite;
        GetBorder().SetColour(mNormalBorderColour);
    }
    // The outline is always stroked, transparently when no border was asked
    // for, so that the focused border can show.
    SetBorderEnabled(true);
    // Must be captured before enablementChanged, which may replace the background with the
    // disabled fill.
    mNormalFillColour = GetBackgroundFillColour();
    enablementChanged();
    // The view's own text reached only the drawable, which no longer shows it.
    if (mEditor == nullptr || !mEditor->hasKeyboardFocus(true))
    {
        // Keeps the whole text before UpdateText cuts the editor's copy. With mFullText empty, the
        // first click would clear the box.
        if (IsTextEllipsized() && mFullText.empty())
            mFullText = GetDrawableText();
        UpdateText(GetDrawableText());
    }
}

void TextBox::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // Runs after the base layout because it places the editor from the text part's bounds.
    LayoutEditor();
}

// ---- Signals and slots ----

template <typename F> void TextBox::NotifyTextBoxListeners(F&& notify)
{
    // Calls each listener while allowing for listeners that add or remove others, delete the box
    // or throw. It iterates over a copy, since changing the container during the loop would
    // invalidate its iterators.
    const juce::Component::SafePointer<TextBox> self(this);
    const std::vector<DeclarativeUI::ISmartComponentListener*> listeners(GetListeners().begin(),
                                                                         GetListeners().end());
    for (DeclarativeUI::ISmartComponentListener* listener : listeners)
    {
        if (self == nullptr)
            return;
        // A listener removed by an earlier one may already be destroyed, so the copied pointer is
        // used only while still registered.
        if (GetListeners().count(listener) == 0)
            continue;
        // Caught per listener, so that a standard exception from one does not keep the rest from
        // being told.
        try
        {
            notify(*listener);
        }
        catch (const std::exception& error)
        {
            DeclarativeUI::LogCallbackException("TextBox", error.what());
        }
    }
}

// These signals are made only when asked for by name, which is why the code that emits them tests
// for null first. Names not known here go to the base class.
bool TextBox::RegisterSignalImpl(const std::string& name)
{
    if (name == "ReturnKeyPressed")
        return EnsureSignal(mReturnKeyPressedSignal, name, e_void_void);
    if (name == "EscapeKeyPressed")
        return EnsureSignal(mEscapeKeyPressedSignal, name, e_void_void);
    if (name == "TextEditorFocusLost")
        return EnsureSignal(mTextEditorFocusLostSignal, name, e_void_void);
    if (name == "CurrentlyEditing")
        return EnsureSignal(mCurrentlyEditingSignal, name, e_void_int);
    return SmartComponent::RegisterSignalImpl(name);
}

bool TextBox::RegisterSlotImpl(const std::string& name)
{
    // The slots capture this SafePointer instead of this, so a call that arrives after the box is
    // gone does nothing.
    const juce::Component::SafePointer<TextBox> self(this);
    if (name == "SetTextBoxText")
    {
        RegisterSlot(name, e_void_string,
                     std::function<void(const std::string&)>(
                         [self](const std::string& text)
                         {
                             if (self != nullptr)
                                 self->SetTextBoxText(text);
                         }));
        return true;
    }
    if (name == "SetEditable" || name == "OpenEditor")
    {
        // Both slots take an int, with nonzero meaning true, and share one body. SetEditable
        // decides whether the box may be edited at all, while OpenEditor enters or leaves edit
        // mode.
        const bool editable = name == "SetEditable";
        RegisterSlot(name, e_void_int,
                     std::function<void(int)>(
                         [self, editable](int value)
                         {
                             if (self == nullptr)
                                 return;
                             if (editable)
                                 self->SetEditable(value != 0);
                             else
                                 self->SetEditMode(value != 0);
                         }));
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Brenvik::JuceBrenvikLib
