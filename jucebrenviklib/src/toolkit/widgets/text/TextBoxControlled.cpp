/*
 * Binds an editable text box to one parameter, in both directions. A changed text comes in through
 * OnTextChanged, which opens an edit gesture when the change is the user's and writes the text to
 * the parameter, as raw bytes for a data parameter or as a value from 0 to 1 for a discrete one. A
 * change of the parameter comes back through ParamChanged and UpdateViewFromModel, which set the
 * displayed text without writing it again. The gesture stays open across several changes until
 * NotifyTextValidated or the destructor ends it, with mGestureOpen keeping begin and end paired.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/TextBoxControlled.h"

#include <algorithm>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

bool IsNumberType(TextBoxDataType type)
{
    return type == TextBoxDataType::Dec || type == TextBoxDataType::Hex;
}

// A discrete text: at most nine characters of a signed number in base 10,
// or 16 with an optional "0x".
int64_t ParseDiscreteText(const std::string& text, bool hex)
{
    // The caller refuses ten characters or more, so even nine hexadecimal digits (36 bits) fit in
    // the 64-bit sum without an overflow check here. The sign comes before the prefix: "-0x1F" in
    // base 16 gives -31. Reading stops at the first character that is no digit, so "12a" in base
    // 10 gives 12, and a text with no digit gives 0.
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (hex && i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    int64_t value = 0;
    for (; i < text.size(); ++i)
    {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        value = value * (hex ? 16 : 10) + digit;
    }
    return negative ? -value : value;
}

} // namespace

TextBoxControlled::TextBoxControlled(const std::string& name, const STextBoxAttribute& attributes,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     uint32_t paramId)
    : TextBox(name, attributes), IViewControlled(generator, {paramId}, this)
{
}

TextBoxControlled::~TextBoxControlled()
{
    // A box that goes while its edit is open still ends the host's gesture.
    if (mGestureOpen)
    {
        // An exception that left a destructor would end the program, so it is logged here instead.
        try
        {
            GetParameterController(-1).EndEdit();
        }
        catch (const std::exception& error)
        {
            DeclarativeUI::LogCallbackException("~TextBoxControlled", error.what());
        }
    }
    mTextUpdatedSignal.reset();
}

// The order matters: the controller must be bound before CheckParameter can query it, and the
// check must pass before the first refresh, which takes whatever is not a data parameter for a
// discrete one. If a step throws, the unique_ptr deletes the half-prepared box.
std::unique_ptr<TextBoxControlled> TextBoxControlled::Create(const XmlNode* node, const std::string& name,
                                                             DeclarativeUI::SShared& shared,
                                                             const STextBoxAttribute& attributes,
                                                             const ParametersAttributes& parameters)
{
    const uint32_t paramId = RequireFirstParamId(parameters, "textbox " + name);
    auto box = std::make_unique<TextBoxControlled>(name, attributes, shared.mGenerator, paramId);
    box->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    box->CheckParameter();
    box->UpdateViewFromModel(-1);
    return box;
}

// Data parameters go with every data type; discrete ones need a number type, because their text is
// converted to and from a step index.
void TextBoxControlled::CheckParameter()
{
    IParameterController& controller = GetParameterController(-1);
    if (controller.IsDataParam())
        return;
    const std::string name = getName().toStdString();
    if (!controller.IsDiscrete())
        BRENVIK_THROW(name + ": TextBox parameter must be data or discrete.");
    if (!IsNumberType(mDataType))
        BRENVIK_THROW(name +
                      ": TextBox with discrete param must have data-type=\"dec\" or data-type=\"hex\".");
}

// Text becomes its characters without a terminator; a number becomes four bytes, lowest first, so
// 258 gives 2, 1, 0, 0. An unreadable number gives no bytes, which the caller pads with zeros to
// the parameter's size. One that is too big is logged and written as its clamp.
std::vector<uint8_t> TextBoxControlled::EncodeText(const std::string& text)
{
    if (!IsNumberType(mDataType))
        return std::vector<uint8_t>(text.begin(), text.end());
    const bool hex = mDataType == TextBoxDataType::Hex;
    const TextBoxNumber number = ParseTextBoxNumber(text, hex);
    if (number.status == TextBoxNumber::Status::Invalid)
    {
        BRENVIK_LOG_AT("gui", kLogError, "the text entered in textbox is non ", hex ? "hexa" : "",
                       "decimal : ", text);
        return {};
    }
    if (number.status == TextBoxNumber::Status::TooBig)
        BRENVIK_LOG_AT("gui", kLogWarning, "the integer entered in textbox is too big : ", text, ".");
    const uint32_t value = number.value;
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

void TextBoxControlled::OnTextChanged()
{
    // Listeners told by the base class may delete the box, so no member may be touched before this
    // pointer is checked.
    const juce::Component::SafePointer<TextBoxControlled> self(this);
    TextBox::OnTextChanged();
    if (self == nullptr)
        return;
    IParameterController& controller = GetParameterController(-1);
    // Only the first user change of an edit begins a gesture; later ones join it. The text
    // SetEditable commits is written without opening one.
    if (!mGestureOpen && mUserChange)
    {
        controller.BeginEdit();
        mGestureOpen = true;
    }
    const std::string text = GetDrawableText();
    if (controller.IsDataParam())
    {
        std::vector<uint8_t> bytes = EncodeText(text);
        // A size beyond what one write carries cannot be a real parameter's.
        const uint64_t size = std::min<uint64_t>(controller.GetDataSize(), 0xFFFFFFFFu);
        // Fits the bytes to the parameter: a two-byte one keeps the low 16 bits of a number, and a
        // text shorter than the parameter is filled up with zeros.
        bytes.resize(static_cast<size_t>(size), 0);
        controller.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
        return;
    }
    // Nothing is written for such a text; the box returns to the parameter's current value.
    if (text.empty() || text.size() >= 10)
    {
        UpdateViewFromModel(-1);
        return;
    }
    // With 5 steps and an offset of 1, typing 3 gives index 2 and the value 2 / 4 = 0.5. Typing 9
    // gives index 8, kept at 4, so the value is 1.0 and the box then shows 5.
    const int64_t index = ParseDiscreteText(text, mDataType == TextBoxDataType::Hex) - mDiscreteOffset;
    const int32_t count = controller.GetItemCount();
    const bool clamped = index < 0 || index >= count;
    const int64_t kept = std::max<int64_t>(0, std::min<int64_t>(index, static_cast<int64_t>(count) - 1));
    // A single step has no range to divide by, so its value is 0.
    const float value = count > 1 ? static_cast<float>(static_cast<double>(kept) / (count - 1)) : 0.0f;
    // Out of range, the box then shows the value the parameter took.
    SetNotifiedParamsValue(clamped, value);
}

// Ends the gesture whether or not the text was validated. The flag is cleared before EndEdit, so
// the destructor won't end the same gesture again, even if that call throws.
void TextBoxControlled::NotifyTextValidated(bool validated)
{
    const juce::Component::SafePointer<TextBoxControlled> self(this);
    TextBox::NotifyTextValidated(validated);
    if (self == nullptr || !mGestureOpen)
        return;
    mGestureOpen = false;
    GetParameterController(-1).EndEdit();
}

void TextBoxControlled::ParamChanged(uint32_t paramId)
{
    try
    {
        UpdateViewFromModel(static_cast<int32_t>(paramId));
    }
    catch (const std::exception& error)
    {
        DeclarativeUI::LogCallbackException("TextBoxControlled::ParamChanged", error.what());
    }
}

void TextBoxControlled::UpdateViewFromModel(int32_t)
{
    IParameterController& controller = GetParameterController(-1);
    const bool hex = mDataType == TextBoxDataType::Hex;
    std::string text;
    if (controller.IsDataParam())
    {
        if (IsNumberType(mDataType))
        {
            const auto [bytes, size] = controller.GetData();
            uint32_t value = 0;
            // Reads up to four bytes, lowest first, the reverse of EncodeText; bytes the parameter
            // lacks count as zero.
            for (uint64_t i = 0; i < 4 && bytes != nullptr && i < size; ++i)
                value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
            text = FormatTextBoxNumber(value, hex);
        }
        else
        {
            text = controller.GetDataAsText();
        }
    }
    else
    {
        const int32_t count = controller.GetItemCount();
        // Each step covers an equal share of 0 to 1: with 5 steps, 0.5 scales to 2.5 and gives
        // index 2. The value 1.0 scales to 5 and is held at the last index, 4.
        const double scaled = static_cast<double>(controller.GetValue()) * count;
        int64_t index = 0;
        // NaN reads as the first step.
        if (count > 0 && scaled > 0.0)
            index = scaled >= count ? count - 1 : static_cast<int64_t>(scaled);
        text = FormatTextBoxNumber(static_cast<uint32_t>(index + mDiscreteOffset), hex);
    }
    // The placeholder stays away during editing, so a box the user has emptied remains empty.
    if (text.empty() && mForceEmptyText && !mEditMode)
        text = mEmptyText;

    const juce::Component::SafePointer<TextBoxControlled> self(this);
    // An unchanged text leaves the editor's content alone.
    if (text != GetDrawableText())
    {
        // Shown as is: nothing goes back to the parameter.
        SmartComponent::SetText(text);
        if (self == nullptr)
            return;
        if (IsTextEllipsized())
            mFullText = text;
        SetEditorText(GetDrawableText());
        // Outside editing, the editor shows only when there is no text to display; otherwise the
        // drawn text takes its place.
        if (mHideEditorIfNotFocused && !mEditMode)
        {
            SetEditorVisible(GetDrawableText().empty());
            SetTextDisplay(!GetDrawableText().empty());
        }
        repaint();
    }
    // Sent on every refresh, even when the displayed text stayed the same.
    if (mTextUpdatedSignal != nullptr)
        (*mTextUpdatedSignal)(GetDrawableText());
}

bool TextBoxControlled::RegisterSignalImpl(const std::string& name)
{
    if (name == "TextUpdated")
        return EnsureSignal(mTextUpdatedSignal, name, e_void_string);
    return TextBox::RegisterSignalImpl(name);
}

} // namespace Brenvik::JuceBrenvikLib
