/*
 * Builds a slider from its XML element and keeps what it shows in step with the parameter it is
 * bound to. Creation reads the attributes into a plain struct, constructs the slider from it, then
 * loads the pictures, takes a size from them and binds the full parameter list. At run time a
 * position goes through SetPosition, which undoes the reversal, snaps or rounds the value, writes
 * it and announces it; ParamChanged goes the other way and turns the parameter's value into a
 * frame or an item text. Both directions share the value count, the mapping and the reverse flag,
 * so those must be set before any value is converted.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/Slider.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string_view>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderAttribute.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/ImageSlider.h"
#include "wrapperlib/src/model/Params/MappingTags.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Indexed by SliderStyle: the position of a name is its enum value, so both lists must keep the
// same order. The empty entry holds the place of kRotaryKnob.
constexpr std::string_view kSliderStyleNames[] = {
    "",
    "kVerticalFader",
    "kVerticalBar",
    "kVerticalFaderAndBar",
    "kHorizontalFader",
    "kHorizontalBar",
    "kHorizontalFaderAndBar",
    "kDraggableText",
    "kDraggableIcon",
};

// The number at the start of text as the C readers take it (leading blanks,
// anything after the number ignored), read whatever the process locale;
// 0 when there is none.
float SliderLeadingFloat(std::string_view text)
{
    const size_t start = text.find_first_not_of(kWhiteSpaceCharacters);
    if (start == std::string_view::npos)
        return 0.0f;
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    // from_chars also accepts texts such as "inf" and "nan", so the finite test turns those into 0
    // as well.
    return error == std::errc() && std::isfinite(value) ? value : 0.0f;
}

// Integer counterpart of SliderLeadingFloat: "12.7" gives 12, and a number too large for 32 bits
// gives 0 rather than the nearest limit.
int32_t SliderLeadingInt(std::string_view text)
{
    const size_t start = text.find_first_not_of(kWhiteSpaceCharacters);
    if (start == std::string_view::npos)
        return 0;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

// An expression's value as an int, held within the int range.
int32_t SliderTruncatedInt(double value)
{
    // NaN must be caught first: std::clamp passes it through, and converting it to an int is
    // undefined. Infinities are handled by the clamp. The cast drops the fraction, so 2.9 gives 2
    // and -2.9 gives -2.
    if (std::isnan(value))
        return 0;
    constexpr double kLow = static_cast<double>(std::numeric_limits<int32_t>::min());
    constexpr double kHigh = static_cast<double>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(std::clamp(value, kLow, kHigh));
}

bool SliderIsPlainInteger(std::string_view text)
{
    // At most one sign is skipped, and at least one digit must follow: "-12" passes, while "-", ""
    // and "4+1" do not.
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The value text rounded at precision, read back as a number.
float SliderRoundedDisplay(int32_t precision, float value)
{
    const std::string text = MappingTools::FormatFloat(precision, value);
    float result = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

} // namespace

// The base is given the parameter before Init runs, because Init already asks for its controller.
// Virtual calls made from Init reach Slider's own versions, even while a derived slider is being
// constructed.
Slider::Slider(const std::string& name, const SSliderAttribute& attributes,
               DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this)
{
    Init(attributes);
}

Slider::~Slider()
{
    // The timer is stopped and detached before anything else, so no glide step can run on a slider
    // that is being taken apart.
    mResetTimer.stopTimer();
    mResetTimer.owner = nullptr;
    // The host must never be left inside an edit gesture.
    CloseGesture();
    // Passing false makes the test true even when another modal component lies in front of this
    // one.
    if (mTextEditor != nullptr && isCurrentlyModal(false))
        exitModalState(0);
}

bool Slider::IsPopupClick(const juce::MouseEvent& e)
{
    return e.mods.isCtrlDown() || e.mods.isRightButtonDown();
}

void Slider::Init(const SSliderAttribute& attributes)
{
    mImageCount = attributes.imageCount;
    mStyle = attributes.style;
    mStyleReverse = attributes.styleReverse;
    mCircular = attributes.circular;
    mFaderCursorSize = attributes.faderCursorSize;
    mDiscreteValueOffset = attributes.discreteValueOffset;
    mOrigin = attributes.origin;
    mFineTune = attributes.fineTune;
    mFollowMouse = attributes.followMouse;
    mShowGhost = attributes.showGhost;
    // A value outside 0 to 1 falls back to the full width instead of being clamped: 1.5 and -0.2
    // both give 1. NaN fails both comparisons and gives 1 too.
    mInnerWidth =
        attributes.innerWidth >= 0.0f && attributes.innerWidth <= 1.0f ? attributes.innerWidth : 1.0f;
    mShiftPx = attributes.shiftPx;
    mCroppingMin = attributes.croppingMin;
    mCroppingMax = attributes.croppingMax;
    mUnboundedDrag = attributes.unboundedDrag;
    // -1 marks a parameter that is not discrete; it is replaced below once the controller reports
    // at least one item.
    mValueCount = -1;
    mPosition = 0.0f;
    mResetTimer.owner = this;

    if (mStyle == kDraggableText)
    {
        setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
        mTextEditor = std::make_unique<juce::TextEditor>(juce::String(), juce::juce_wchar(0));
        // At most six characters, from digits, minus and point: "-12.34" just fits.
        mTextEditor->setInputRestrictions(6, "-0.123456789");
        mTextEditor->setSelectAllWhenFocused(true);
        mTextEditor->setColour(juce::TextEditor::textColourId, juce::Colour(0xffff0000u));
        mTextEditor->setColour(juce::TextEditor::highlightColourId, juce::Colour(0x66ff9900u));
        mTextEditor->setColour(juce::TextEditor::outlineColourId, juce::Colour(0x00000000u));
        // Added as a child but left invisible until editing starts. The unique_ptr keeps
        // ownership, since a JUCE parent does not delete its children.
        addChildComponent(mTextEditor.get());
    }
    else
    {
        SetTooltipPopup(true);
    }

    // The value count has to be settled here, before the first position is computed further down,
    // as Discretise depends on it. An offset of 0 is accepted for every parameter.
    IParameterController& controller = GetParameterController(-1);
    if (controller.IsDiscrete() && controller.GetItemCount() >= 1)
        mValueCount = controller.GetItemCount();
    else if (mDiscreteValueOffset != 0)
        BRENVIK_THROW("The slider attribute discrete-value-offset can be used only for discrete parameters.");

    // The slots capture this, so they may only be called while the slider exists.
    RegisterSlot<void(int)>("Reverse", e_void_int,
                            std::function<void(int)>([this](int reverse) { mStyleReverse = reverse > 0; }));
    RegisterSlot<void(int)>("SetNbDiscretizationSteps", e_void_int,
                            std::function<void(int)>([this](int steps) { mDiscretizationSteps = steps; }));
    RegisterSlot<void(const std::string&)>(
        "SetImage", e_void_string,
        std::function<void(const std::string&)>([this](const std::string& path)
                                                { LoadImage("image", path); }));

    // The order matters: GetCurrentPosition needs the value count and the reverse flag, and the
    // precision delta needs the mapping for its display value. Both are taken with the parameter's
    // own mapping, before one given by the element replaces it.
    mMapping = controller.GetMapping();
    mPosition = GetCurrentPosition();
    mPrecisionDelta =
        ISliderAttribute::GetPrecisionDelta(mMapping, ToDisplay(Discretise(controller.GetValue())));
    ParamChanged(kNoParamId);

    if (attributes.mappingGiven)
    {
        mMapping.AssignKind(attributes.mapping);
        mMapping.min = attributes.mapping.min;
        mMapping.max = attributes.mapping.max;
        mMapping.flipped = attributes.mapping.flipped;
    }
    // -1 means the attribute was absent. A precision of 2 alone sets both modes to 2; a fine-tune
    // precision is only looked at when the normal one is given.
    if (attributes.precision != -1)
    {
        mMapping.precision = attributes.precision;
        mMapping.precisionFineTune =
            attributes.fineTunePrecision != -1 ? attributes.fineTunePrecision : attributes.precision;
    }
    // Without the attribute the timer keeps its initial 0, which means no glide.
    if (attributes.resetMs != -1)
        mResetTimer.resetMs = attributes.resetMs;
}

// ---- Creation ----

Slider* Slider::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const SSliderAttribute attributes = GetSliderAttribute(node, shared);
    const uint32_t id = RequireFirstParamId(parameters, "slider " + name);
    // The unique_ptr frees the slider if loading or binding throws. Only the release at the end
    // hands it over, and the caller then owns it.
    auto slider = std::make_unique<Slider>(name, attributes, shared.mGenerator, id);
    slider->LoadSliderImages(attributes.image, "slider");

    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const XmlAttribute* focusedBackground = XMLUtils::GetAttribute("focused-bg-color", node, style);
    const XmlAttribute* focusedBorder = XMLUtils::GetAttribute("focused-border-color", node, style);
    // The two colours are taken as a pair; one alone is ignored and both stay at their unset
    // value.
    if (focusedBackground != nullptr && focusedBorder != nullptr)
    {
        slider->mFocusedBackgroundColour = AColour::GetColourFromAttribute(focusedBackground, shared);
        slider->mFocusedBorderColour = AColour::GetColourFromAttribute(focusedBorder, shared);
    }
    slider->mTypeValue = XMLUtils::GetAttribute("type-value", node, style) != nullptr;
    slider->SetSizeFromImage("image");
    slider->BindFromXML(node, shared, parameters);
    return slider.release();
}

void Slider::LoadSliderImages(const std::string& path, const std::string& kind)
{
    // No picture is a valid setup, so an empty path is not an error; a path that cannot be loaded
    // is.
    if (path.empty())
        return;
    const std::string name = getName().toStdString();
    if (mImageCount >= 2)
    {
        if (!LoadImage("image", path))
            BRENVIK_THROW("Can't find image strip " + path + " for " + kind + " " + name);
    }
    else if (!SetImagePath("image", path, false))
    {
        BRENVIK_THROW("Can't find image " + path + " for " + kind + " " + name);
    }
}

void Slider::BindFromXML(const XmlNode* node, DeclarativeUI::SShared& shared,
                         const ParametersAttributes& parameters)
{
    const std::string name = getName().toStdString();
    // The "param" parameter is the first of the list: the one shown.
    ParametersAttributes bound = parameters;
    // Works on a copy so the main parameter can be moved to the front: id 7 with the list 3, 4
    // becomes 7, 3, 4. A negative id or an empty list is left alone.
    if (bound.id >= 0 && !bound.ids.empty() && bound.ids.front() != static_cast<uint32_t>(bound.id))
        bound.ids.insert(bound.ids.begin(), static_cast<uint32_t>(bound.id));
    IViewControlled::InitFromXML(node, name, shared, bound, true);
    // MIDI learn binds each parameter here once the editor has an
    // assignment manager.
    ParamTooltipManager::AddComponent(this, *this, shared.mParamTooltipManager, bound);
}

SSliderAttribute Slider::GetSliderAttribute(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    using XMLUtils::GetAttribute;
    // The style's own name can only come from the element, hence the null style in this one
    // lookup; later lookups pass both.
    const XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyleNode(shared, GetAttribute("predefined-style", node, nullptr));
    const std::string nodeName(NameOf(node));
    SSliderAttribute attributes;
    const auto text = [&](const char* name) -> std::string
    {
        const XmlAttribute* attribute = GetAttribute(name, node, style);
        return attribute != nullptr ? std::string(ValueOf(attribute)) : std::string();
    };
    // Tells an absent attribute from an empty one, which text() returns alike. Fields of absent
    // attributes keep the defaults of SSliderAttribute.
    const auto has = [&](const char* name) { return GetAttribute(name, node, style) != nullptr; };
    const auto readBool = [&](const char* name, bool& field)
    {
        if (has(name))
            field = ParseBoolAttributeValue(text(name), name, nodeName);
    };
    const auto readBoolWithConstants = [&](const char* name, bool& field)
    {
        if (has(name))
            field = XMLUtils::StringToBoolWithConstants(text(name), name, nodeName, shared.mNumericConstants);
    };
    const auto evaluate = [&](const char* name)
    { return XMLUtils::EvaluateWithConstants(shared, text(name)); };

    if (has("style"))
    {
        const std::string styleText = text("style");
        // The search skips the empty first entry, but the index is still counted from the start of
        // the table, so "kHorizontalBar" gives 5, its enum value. An unknown name is only logged
        // and leaves the rotary default.
        const auto* found =
            std::find(std::begin(kSliderStyleNames) + 1, std::end(kSliderStyleNames), styleText);
        if (found != std::end(kSliderStyleNames))
            attributes.style = static_cast<SliderStyle>(found - std::begin(kSliderStyleNames));
        else
            BRENVIK_LOG("description", kLogWarning, "unknown style :", styleText,
                        ", set it to default value kRotaryKnob");
    }
    if (has("inner-width"))
        attributes.innerWidth = SliderLeadingFloat(text("inner-width"));
    // Read as a float and then cut, so "3.8" shifts by 3 pixels.
    if (has("shift-px"))
        attributes.shiftPx = SliderTruncatedInt(SliderLeadingFloat(text("shift-px")));
    readBool("style-reverse", attributes.styleReverse);
    readBool("circular", attributes.circular);
    readBool("fine-tune", attributes.fineTune);
    readBool("follow-mouse", attributes.followMouse);
    readBoolWithConstants("unbounded-drag", attributes.unboundedDrag);

    // The image path is read before the count because the count may come from the file name. An
    // explicit "image-nb" wins over the name, and only a rotary slider with a picture must have
    // one of the two.
    attributes.image = XMLUtils::GetAttributeWithConstants(shared, "image", "", node, style);
    if (has("image-nb"))
    {
        const std::string count = text("image-nb");
        // A plain number such as "64" is parsed directly; any other text has its constants
        // replaced first.
        attributes.imageCount = ParseLeadingInt32(
            SliderIsPlainInteger(count) ? count : shared.ReplaceConstants(count), "image-nb");
    }
    else if (const std::optional<int32_t> fromName = ImageSlider::FrameCountFromFileName(attributes.image))
    {
        attributes.imageCount = *fromName;
    }
    else if (attributes.style == kRotaryKnob && !attributes.image.empty())
    {
        // Without an image a rotary slider draws a bar and needs no count.
        XMLUtils::ThrowAttributeRequired(__FILE__, __LINE__, "image-nb", {});
    }
    readBoolWithConstants("show-ghost", attributes.showGhost);

    // Any one of the three attributes switches the custom mapping on, and both limits are then
    // mandatory. A missing kind means linear.
    if (has("mapping") || has("mapping-min") || has("mapping-max"))
    {
        const std::string kind = has("mapping") ? text("mapping") : std::string("linear");
        XMLUtils::RequireAttribute(GetAttribute("mapping-min", node, style), __FILE__, __LINE__,
                                   "mapping-min");
        XMLUtils::RequireAttribute(GetAttribute("mapping-max", node, style), __FILE__, __LINE__,
                                   "mapping-max");
        attributes.mappingGiven = true;
        attributes.mapping = WrapperLib::ParsePotardMappingTag(
            kind, -1, SliderLeadingFloat(text("mapping-min")), SliderLeadingFloat(text("mapping-max")));
    }
    if (has("mapping-precision"))
        attributes.precision = SliderLeadingInt(text("mapping-precision"));
    if (has("mapping-precision-finetune"))
        attributes.fineTunePrecision = SliderLeadingInt(text("mapping-precision-finetune"));
    if (has("automatic-reset-ms"))
        attributes.resetMs = SliderTruncatedInt(evaluate("automatic-reset-ms"));
    if (has("fader-cursor-size"))
        attributes.faderCursorSize = SliderTruncatedInt(evaluate("fader-cursor-size"));
    if (has("discrete-value-offset"))
        attributes.discreteValueOffset = SliderTruncatedInt(evaluate("discrete-value-offset"));
    if (has("origin"))
        attributes.origin = static_cast<float>(evaluate("origin"));
    if (has("cropping-min"))
        attributes.croppingMin = SliderLeadingInt(text("cropping-min"));
    if (has("cropping-max"))
        attributes.croppingMax = SliderLeadingInt(text("cropping-max"));
    return attributes;
}

// ---- Values ----

float Slider::Discretise(float x)
{
    // Continuous parameters pass through untouched.
    if (mValueCount <= 0)
        return x;
    const int32_t count = GetParameterController(-1).GetItemCount();
    if (count <= 0)
        return x;
    // Cuts 0 to 1 into equal slices, one per item. With 4 items, 0.5 gives index 2; 1.0 would give
    // 4 and is clamped to 3.
    const int32_t index = std::clamp(static_cast<int32_t>(x * static_cast<float>(count)), 0, count - 1);
    // Indices are spread so that the last one lands on 1: index 2 of 4 gives 2/3. Discretising 2/3
    // again gives index 2, so repeated calls do not drift. A single item gives 0, which avoids
    // dividing by zero.
    return mValueCount > 1 ? static_cast<float>(index) / static_cast<float>(mValueCount - 1) : 0.0f;
}

float Slider::GetCurrentPosition()
{
    // Reversal comes after snapping, so the snapped value itself is mirrored; SetPosition undoes
    // the reversal before it snaps.
    const float x = Discretise(GetParameterController(-1).GetValue());
    return mStyleReverse ? 1.0f - x : x;
}

// Turns a position on screen into a parameter value. Everything written or announced below is in
// the parameter's own direction: on a reversed slider, position 0.2 is handled as 0.8.
void Slider::SetPosition(float p)
{
    float x = mStyleReverse ? 1.0f - p : p;
    // std::clamp would let NaN through, so it is turned into 0 explicitly.
    x = std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
    if (mValueCount >= 1)
    {
        // Uses the same slices as Discretise, so the value written reads back as the same index.
        // With 5 values, 0.5 gives index 2 and the value 2/4. Listeners of the discrete signal get
        // the bare index, without the display offset.
        const int32_t n = mValueCount;
        const int32_t index = std::clamp(static_cast<int32_t>(x * static_cast<float>(n)), 0, n - 1);
        x = n > 1 ? static_cast<float>(index) / static_cast<float>(n - 1) : 0.0f;
        if (mDiscreteParameterValueChangedSignal != nullptr)
            (*mDiscreteParameterValueChangedSignal)(index);
    }
    else if (mMapping.precision != -1)
    {
        // Rounding is done in display units, not on the normalised value: with a linear mapping
        // from 0 to 10 and one decimal, 0.123 shows as 1.23, becomes 1.2 and is stored as 0.12.
        const float display = ToDisplay(x);
        float rounded = SliderRoundedDisplay(mMapping.precision, display);
        // Fine mode rounds the unrounded display value again, as the digits it needs are already
        // gone from the coarse result. Otherwise the delta is added back, so a value lying between
        // two coarse steps keeps its offset: 1.2 with a delta of 0.05 gives 1.25.
        if (mFineTuneActive)
            rounded = SliderRoundedDisplay(mMapping.precisionFineTune, display);
        else if (mPrecisionDelta != 0.0f)
            rounded += mPrecisionDelta;
        x = FromDisplay(rounded);
    }
    // The parameters are written before the signals below are sent. The signals carry the value
    // after snapping or rounding, not the position passed in.
    SetNotifiedParamsValue(true, x);
    const auto paramId = static_cast<int32_t>(GetParameterController(-1).GetInterfaceParamId());
    if (mValueScaledChanged != nullptr)
        (*mValueScaledChanged)(static_cast<double>(paramId), static_cast<double>(ToDisplay(x)));
    if (mParameterValueChangedSignal != nullptr)
        (*mParameterValueChangedSignal)(static_cast<double>(x));
    if (mParameterValueChangedWithParamIdSignal != nullptr)
        (*mParameterValueChangedWithParamIdSignal)(paramId, x);
}

// The id is ignored: the state is read afresh from the current controller, so Init can call this
// to set the first frame or text.
void Slider::ParamChanged(uint32_t)
{
    IParameterController& controller = GetParameterController(-1);
    if (mStyle == kDraggableText)
    {
        if (mValueCount != -1)
        {
            // The item shown is the value's, whatever direction the drag runs.
            const int32_t count = controller.GetItemCount();
            const std::vector<std::string>& names = controller.GetItems().mNames;
            // The inner max keeps the upper bound from falling below the lower one when there are
            // no items, which std::clamp does not allow.
            const int32_t index = std::clamp(
                static_cast<int32_t>(static_cast<float>(count) * Discretise(controller.GetValue())), 0,
                std::max(count - 1, 0));
            // The list of names may be shorter than the item count, so the index is checked before
            // use.
            if (static_cast<size_t>(index) < names.size() && GetText() != names[static_cast<size_t>(index)])
                SetText(names[static_cast<size_t>(index)]);
        }
        repaint();
        return;
    }
    if (mImageCount != 0)
    {
        const float x = GetCurrentPosition();
        // Frames are numbered from 1. With 64 frames, position 0.5 gives 32 and so frame 33;
        // position 1 would give 64 and is held at 63, the last frame, 64.
        const int32_t lower =
            std::min(mImageCount - 1, static_cast<int32_t>(static_cast<float>(mImageCount) * x));
        const int32_t frame = lower < 1 ? 1 : lower + 1;
        if (frame == mFrameIndex)
            return;
        mFrameIndex = frame;
        repaint();
        return;
    }
    // Without a frame count there is no frame to compare, so each call repaints.
    mFrameIndex = 1;
    repaint();
}

void Slider::SetGhostValue(float value)
{
    if (!mShowGhost)
        return;
    mGhostValue = value;
    // Written as a negated comparison so that NaN clears the ghost just as a negative value does.
    if (!(value >= 0.0f))
    {
        // A cleared ghost must not stay on screen.
        repaint();
        return;
    }
    if (mStyle == kDraggableText)
        return;
    if (mImageCount == 0)
    {
        mGhostFrameIndex = 1;
        repaint();
        return;
    }
    const int32_t lower =
        std::min(mImageCount - 1, static_cast<int32_t>(static_cast<float>(mImageCount) * value));
    const int32_t frame = lower < 1 || mImageCount < 0 ? 1 : lower + 1;
    if (frame == mGhostFrameIndex)
        return;
    mGhostFrameIndex = frame;
    repaint();
}

std::string Slider::GetValueText(int32_t listIndex)
{
    IParameterController& controller =
        listIndex < 0 ? GetParameterController(-1) : GetParameterControllerAt(static_cast<size_t>(listIndex));
    // The continuous text uses the fine precision when the value has a non-zero delta, so digits
    // reached in fine mode are not rounded away on display.
    if (mValueCount < 1)
    {
        const float display = ToDisplay(controller.GetValue());
        const bool fine = ISliderAttribute::GetPrecisionDelta(mMapping, display) != 0.0f;
        return MappingTools::FormatFloat(fine ? mMapping.precisionFineTune : mMapping.precision, display);
    }
    const int32_t count = controller.GetItemCount();
    // With 5 items and an offset of 1, value 0.5 gives index 2 and the text "3"; value 1 is held
    // at index 4 and gives "5". The offset changes only this text, not the value.
    const int32_t index = std::clamp(static_cast<int32_t>(static_cast<float>(count) * controller.GetValue()),
                                     0, std::max(count - 1, 0));
    return std::to_string(index + mDiscreteValueOffset);
}

// ---- Signals and slots ----

bool Slider::RegisterSignalImpl(const std::string& name)
{
    if (name == "ValueScaledChanged")
    {
        // Created on first request and then kept, since the registration holds a plain pointer to
        // it. The slider owns the signal, and SetPosition skips it while it is null.
        if (mValueScaledChanged == nullptr)
            mValueScaledChanged = std::make_unique<boost::signals2::signal<void(double, double)>>();
        RegisterSignal<void(double, double)>(name, e_void_double_double, mValueScaledChanged.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(name);
}

bool Slider::RegisterSlotImpl(const std::string& name)
{
    return SmartComponent::RegisterSlotImpl(name);
}

// ---- Layout ----

void Slider::UpdateAfterChildrenLoading()
{
    if (mTextEditor != nullptr)
    {
        // Transparent white is the initial value of both colours and stands for "not set", so an
        // element cannot ask for exactly that colour.
        const bool backgroundSet = mFocusedBackgroundColour.getARGB() != 0x00ffffffu;
        const bool borderSet = mFocusedBorderColour.getARGB() != 0x00ffffffu;
        if (backgroundSet || borderSet)
        {
            // Selected text is drawn in the background colour over a highlight in the border
            // colour; without a background of its own it takes the widget's fill colour.
            mTextEditor->setColour(juce::TextEditor::highlightedTextColourId,
                                   backgroundSet ? mFocusedBackgroundColour : GetBackgroundFillColour());
            mTextEditor->setColour(juce::TextEditor::outlineColourId, mFocusedBorderColour);
            mTextEditor->setColour(juce::TextEditor::focusedOutlineColourId, mFocusedBorderColour);
            mTextEditor->setColour(juce::CaretComponent::caretColourId, mFocusedBorderColour);
            mTextEditor->setColour(juce::TextEditor::highlightColourId, mFocusedBorderColour);
            mTextEditor->setColour(juce::TextEditor::textColourId, GetTextPart().GetColour());
        }
        mTextEditor->applyFontToAllText(GetTextFont());
    }
    mLoadHeight = getHeight();
    // The range test relies on the six fader and bar styles being contiguous in SliderStyle.
    if (mStyle >= kVerticalFader && mStyle <= kHorizontalFaderAndBar && mImageCount <= 1 && !mNoAlphaHitTest)
    {
        BRENVIK_LOG(
            "gui", kLogError, "The Fader/Bar slider ", getName().toStdString(),
            " with only one image should have the attribute alpha-hit-test to 0. The fader/bar is not "
            "supported in the hittest.",
            __FILE__, static_cast<int>(__LINE__));
        // The setting is forced after the message, which also keeps a second call from logging it
        // again.
        mNoAlphaHitTest = true;
    }
}

void Slider::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    if (mTextEditor == nullptr)
        return;
    mTextEditor->setBounds(getLocalBounds());
    juce::Font font = GetTextFont();
    // The font may exceed the editor's height by at most 2: an editor 14 high cuts a 20 high font
    // to 16, while a smaller font keeps its size.
    font.setHeight(std::min(static_cast<float>(mTextEditor->getHeight() + 2), font.getHeight()));
    // Both calls are needed: setFont applies to text inserted later, applyFontToAllText to what is
    // already there.
    mTextEditor->setFont(font);
    mTextEditor->applyFontToAllText(font);
}

const juce::Image& Slider::GetImageFrame(const std::string& key, int32_t frame)
{
    // A single picture is returned whole when it is loaded; otherwise the lookup falls through to
    // the frame cache below.
    if (mImageCount <= 1 && frame == 1)
        if (const juce::Image& whole = GetImage(key); whole.isValid())
            return whole;
    return GetImageDrawable(key, frame);
}

bool Slider::GetImageFrameSize(const std::string& key, int32_t frame, int& width, int& height)
{
    // Hides the base version so that a single picture is measured whole instead of as a frame of a
    // strip.
    if (mImageCount < 2)
        return GetImageSize(key, width, height);
    return SmartComponent::GetImageFrameSize(key, frame, width, height);
}

void Slider::SetSizeFromImage(const std::string& key)
{
    int width = 0;
    int height = 0;
    if (!GetImageFrameSize(key, mFrameIndex, width, height))
        return;
    // Each dimension is filled in on its own: a slider of 40 x 0 with a picture of 32 x 64 becomes
    // 40 x 64. The position is kept, and nothing changes when the picture's size is unknown.
    setBounds(getX(), getY(), getWidth() > 0 ? getWidth() : width, getHeight() > 0 ? getHeight() : height);
}

} // namespace Brenvik::JuceBrenvikLib
