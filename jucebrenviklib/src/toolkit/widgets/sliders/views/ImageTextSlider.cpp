/*
 * Turns a parameter's value into a row of strip frame numbers and paints that row as digit
 * pictures. On each paint DrawBackground asks GetDigitRow for a fresh row; this reads the
 * controller and goes through DigitRowOfText for a discrete item or DigitRowOfValue for a
 * continuous value. An empty row means that nothing is painted. The strip and the layout come from
 * SetSpecificAttributes, which has to run before UpdateAfterChildrenLoading, since that measures a
 * frame of the loaded strip against the component's height.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/ImageTextSlider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The "%f" form: six decimals. Float values keep it under 50 characters.
std::string ImageTextSixDecimals(double value)
{
    char text[400];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// The integer digits of a six-decimal text, its sign not counted.
int32_t ImageTextIntegerDigits(const std::string& text)
{
    const size_t point = text.find('.');
    if (point == std::string::npos)
        return 1;
    // In "-3.500000" the point is at index 2; less one for the sign, that is 1 digit.
    return static_cast<int32_t>(point) - (!text.empty() && text.front() == '-' ? 1 : 0);
}

// Half away from zero; negative decimals round to tens, hundreds... A
// precision beyond what a double holds leaves the value as it is.
double ImageTextRound(double value, int32_t decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // A huge precision makes scale infinite, and zero times infinity is NaN; a very negative one
    // makes scale 0, which would be divided by below. At -2 decimals, 1234 scales to 12.34, rounds
    // to 12 and comes back as 1200.
    if (!std::isfinite(scaled) || scale == 0.0)
        return value;
    return std::round(scaled) / scale;
}

int32_t ImageTextFrameOfCharacter(char c)
{
    // '0' is 48, so it gives frame 1 and '9' gives frame 10. Any other character gives 0: it takes
    // up a position but draws nothing.
    return c >= '0' && c <= '9' ? c - 47 : 0;
}

int32_t ImageTextAvailableDigits(const ImageTextSlider::DigitLayout& layout)
{
    // A signed layout keeps one position for the minus sign even when the value is positive, so
    // three positions hold two digits, and a single one holds none.
    return static_cast<int32_t>(layout.digitCount) - (layout.signedDigits ? 1 : 0);
}

// Zero shown as a lone minus sign in the middle of blanks.
ImageTextSlider::DigitRow ImageTextZeroRow(const ImageTextSlider::DigitLayout& layout)
{
    ImageTextSlider::DigitRow row;
    row.frames.assign(layout.digitCount, ImageTextSlider::kBlankFrame);
    // Needs at least one position, which both callers check first. Three positions give index 1,
    // four give index 2, just right of the centre.
    row.frames[layout.digitCount / 2] = ImageTextSlider::kMinusFrame;
    return row;
}

// text right-aligned: its leading characters that fit, the minus sign in
// front when it is signed, blanks before.
ImageTextSlider::DigitRow ImageTextRowOfCharacters(const std::string& text,
                                                   const ImageTextSlider::DigitLayout& layout, int32_t point)
{
    ImageTextSlider::DigitRow row;
    if (text.empty() || layout.digitCount == 0)
        return row;
    // In an unsigned layout a leading '-' counts as an ordinary non-digit character and leaves its
    // position empty.
    const bool negative = layout.signedDigits && text.front() == '-';
    std::string_view digits(text);
    if (negative)
        digits.remove_prefix(1);
    // The sign is taken off before this cut, so it never uses up a digit's place. The cut also
    // leaves at least one position free in a signed layout, which keeps first - 1 below from
    // wrapping around.
    digits = digits.substr(0, static_cast<size_t>(std::max(ImageTextAvailableDigits(layout), 0)));
    row.frames.assign(layout.digitCount, ImageTextSlider::kBlankFrame);
    const size_t first = layout.digitCount - digits.size();
    for (size_t i = 0; i < digits.size(); ++i)
        row.frames[first + i] = ImageTextFrameOfCharacter(digits[i]);
    if (negative)
        row.frames[first - 1] = ImageTextSlider::kMinusFrame;
    row.pointPosition = point;
    return row;
}

} // namespace

ImageTextSlider::ImageTextSlider(const std::string& name, const ISliderAttribute& attributes,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& paramIds)
    : ImageSlider(name, attributes, generator, paramIds)
{
}

ImageTextSlider::~ImageTextSlider() = default;

ImageTextSlider::DigitRow ImageTextSlider::DigitRowOfText(const std::string& text, const DigitLayout& layout)
{
    if (layout.digitCount == 0)
        return {};
    // Compares the exact text: an item named "0.0" or "00" is laid out character by character.
    if (text == "0" && layout.zeroWithMinusSign)
        return ImageTextZeroRow(layout);
    return ImageTextRowOfCharacters(text, layout, -1);
}

ImageTextSlider::DigitRow ImageTextSlider::DigitRowOfValue(double value, const DigitLayout& layout)
{
    if (layout.digitCount == 0 || !std::isfinite(value))
        return {};
    const auto count = static_cast<int32_t>(layout.digitCount);
    const int32_t available = ImageTextAvailableDigits(layout);
    // Without a sign position the magnitude is shown: -3.5 on three positions gives 3.50.
    if (!layout.signedDigits)
        value = std::fabs(value);
    if (value == 0.0 && layout.zeroWithMinusSign)
        return ImageTextZeroRow(layout);

    // The index of the point counts the sign too, so "-12.500000" has it at 3 and shows no point
    // on three positions, while "12.500000" has it at 2.
    const auto pointShownIn = [count](const std::string& text)
    {
        const size_t point = text.find('.');
        return point != std::string::npos && point < static_cast<size_t>(count);
    };
    const std::string plain = ImageTextSixDecimals(value);
    bool pointShown = pointShownIn(plain);
    int32_t integers = ImageTextIntegerDigits(plain);
    // Without a set precision, the decimals fill what the integer digits leave. The result is
    // negative when there are too many of those: 1234 on two available digits gives -2 and is
    // rounded to hundreds.
    const auto decimalsFor = [&](int32_t digits)
    { return layout.floatPrecision > 0 ? layout.floatPrecision : available - digits; };
    int32_t decimals = decimalsFor(integers);
    double rounded = ImageTextRound(value, decimals);
    // Rounding up may add an integer digit (9.96 at one decimal gives
    // 10.0): the point and the digits kept then follow the rounded value.
    if (const std::string text = ImageTextSixDecimals(rounded); ImageTextIntegerDigits(text) > integers)
    {
        integers = ImageTextIntegerDigits(text);
        pointShown = pointShownIn(text);
        decimals = decimalsFor(integers);
        // Starts again from value, not from the rounded number, so that no error of a first
        // rounding is carried into the second.
        rounded = ImageTextRound(value, decimals);
    }

    std::string shown = ImageTextSixDecimals(rounded);
    // The point goes before the text is cut, so that the count kept is of digits alone. When no
    // point is shown it may stay in the text: the integer digits then fill the available positions
    // and the row is cut before reaching it.
    if (pointShown)
        shown.erase(shown.find('.'), 1);
    // Wide: a precision near the int range's end.
    const int64_t kept = static_cast<int64_t>(integers) + decimals;
    // Tests the rounded value, so small values land here too. -0.04 at one decimal rounds to -0.0,
    // whose text would start with a minus sign; writing plain zeros drops it and the row reads
    // 0.0.
    if (rounded == 0.0)
        // The row shows no more than its available positions.
        shown.assign(static_cast<size_t>(std::clamp<int64_t>(kept, 0, std::max(available, 0))), '0');
    else
        shown.resize(static_cast<size_t>(
            std::clamp<int64_t>(kept + (rounded < 0.0 ? 1 : 0), 0, static_cast<int64_t>(shown.size()))));

    // The digits are right-aligned, so the point is counted from the right end: 7.25 on three
    // signed positions becomes 7.3 with one decimal, and the point goes before position 3 - 1 = 2.
    // With no decimals the result equals count and no point is drawn.
    int32_t point = -1;
    // A point before the first position or after the last has nowhere to go.
    const int64_t pointAt = static_cast<int64_t>(count) - decimals;
    if (pointShown && integers < available && pointAt >= 0 && pointAt < count)
        point = static_cast<int32_t>(pointAt);
    return ImageTextRowOfCharacters(shown, layout, point);
}

ImageTextSlider::DigitRow ImageTextSlider::GetDigitRow()
{
    // The entry at the index to paint; -1 (outside the list) reads the
    // current parameter.
    const int32_t id = GetDisplayedParamId();
    IParameterController& controller = ControllerOf(id);
    int32_t count = 0;
    if (IsDiscreteParam(id, count))
    {
        const std::vector<std::string>& names = controller.GetItems().mNames;
        const int32_t index = controller.GetDiscreteIndex();
        // An index without an item becomes an empty text, hence an empty row. The sign has to be
        // tested before the cast, which would turn -1 into a huge number.
        const bool known = index >= 0 && static_cast<size_t>(index) < names.size();
        return DigitRowOfText(known ? names[static_cast<size_t>(index)] : std::string(), mLayout);
    }
    float value = controller.GetValue();
    // The replacement is made before the mapping, so the row shows the plain value found at 0,
    // which need not be zero.
    if (std::isnan(value))
        value = 0.0f;
    return DigitRowOfValue(controller.GetMapping().ToPlain(value), mLayout);
}

void ImageTextSlider::SetSpecificAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    using XMLUtils::GetAttribute;
    using XMLUtils::GetOptionalAttributeWithMax;
    // The style's name is read from the node alone, as no style is known yet; the reads below are
    // given both.
    const XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyleNode(shared, GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    const std::string name = getName().toStdString();

    // Checked apart from the loading, so that a missing attribute and a strip that can't be found
    // give different errors. Both throw before the layout is touched.
    XMLUtils::RequireAttribute(GetAttribute("image", node, style), __FILE__, __LINE__, "image", name);
    const std::string image = XMLUtils::GetAttributeWithConstants(shared, "image", "", node, style);
    if (!LoadImage("image", image))
        throw CException("Can't find image strip " + image + " for slider " + name, "ImageTextSlider",
                         __LINE__);

    // Each setting passes its current value as the default, so an absent attribute leaves the
    // member as it was.
    mHorizontalSpacing =
        GetOptionalAttributeWithMax<float>("image-horizontal-spacing", node, style, mHorizontalSpacing,
                                           constants, std::numeric_limits<float>::max());
    mLayout.digitCount = GetOptionalAttributeWithMax<uint32_t>("nb-digits", node, style, mLayout.digitCount,
                                                               constants, kMaxDigitCount);
    mLayout.signedDigits =
        XMLUtils::GetAttributeBool("signed-digits", node, style, mLayout.signedDigits, constants);
    mLayout.zeroWithMinusSign = XMLUtils::GetAttributeBool("display-zero-with-minus-sign", node, style,
                                                           mLayout.zeroWithMinusSign, constants);
    mLayout.floatPrecision =
        GetOptionalAttributeWithMax<int32_t>("float-precision", node, style, mLayout.floatPrecision,
                                             constants, std::numeric_limits<int32_t>::max());
}

void ImageTextSlider::ParamChanged(uint32_t paramId)
{
    ISlider::ParamChanged(paramId);
    // Changes of the other bound parameters need no repaint, as the row shows one parameter at a
    // time.
    if (static_cast<int32_t>(paramId) == GetDisplayedParamId())
        RepaintDrawnArea();
}

void ImageTextSlider::UpdateCursor()
{
    // The flag is only read here, so a change to it shows in the cursor at the next call, for
    // instance when the slider is enabled or disabled.
    setMouseCursor(isEnabled() || mReactToMouseWhenDisabled ? juce::MouseCursor::UpDownResizeCursor
                                                            : juce::MouseCursor::NormalCursor);
}

void ImageTextSlider::enablementChanged()
{
    UpdateCursor();
    ISlider::enablementChanged();
}

void ImageTextSlider::UpdateAfterChildrenLoading()
{
    UpdateCursor();
    // Needs the strip loaded and the component at its design height: a 20 high frame in a 40 high
    // slider gives 0.5. The ratio is kept when the height changes later, so the digits scale with
    // the component. Without a valid frame or a height the former ratio stays.
    const juce::Image& minus = GetStripFrame("image", kMinusFrame, kPointFrame);
    if (minus.isValid() && getHeight() > 0)
        mDigitHeightRatio = static_cast<float>(minus.getHeight()) / static_cast<float>(getHeight());
}

void ImageTextSlider::DrawBackground(juce::Graphics& g)
{
    const DigitRow row = GetDigitRow();
    if (row.frames.empty())
        return;
    const int width = getWidth();
    const int height = getHeight();
    const double spacing = mHorizontalSpacing;
    const int64_t span = TruncToPixel(spacing * width);
    // Centres the span: at width 100 and spacing 0.85 the span is 85 and left is 7.5, cut to 7.
    const int64_t left = TruncToPixel(width * 0.5 * (1.0 - spacing));
    const int digitHeight = TruncToPixel(static_cast<double>(mDigitHeightRatio) * height);
    const int y = (height - digitHeight) / 2;
    const auto count = static_cast<int64_t>(row.frames.size());
    // Images are drawn with the opacity of the current colour, so an opaque one has to be set
    // first.
    g.setColour(juce::Colours::white);
    // The frame at height digitHeight, its left edge placed by leftOf(its width).
    const auto draw = [&](int32_t frame, const auto& leftOf)
    {
        const juce::Image& image = GetStripFrame("image", frame, kPointFrame);
        if (!image.isValid())
            return;
        // The width follows the frame's own proportions: a 12 x 20 frame drawn 40 high is 24 wide.
        const int w = TruncToPixel(static_cast<double>(digitHeight) * image.getWidth() / image.getHeight());
        g.drawImage(image, TruncToPixel(static_cast<double>(leftOf(w))), y, w, digitHeight, 0, 0,
                    image.getWidth(), image.getHeight());
    };
    // The first digit starts at left and the last ends at left + span, the others evenly between.
    // With a span of 85 from 7 and digits 12 wide, three positions start at 7, 43 and 80. One
    // position has a case of its own because count - 1 would be a zero divisor.
    for (int64_t i = 0; i < count; ++i)
    {
        const int32_t frame = row.frames[static_cast<size_t>(i)];
        if (frame == 0)
            continue;
        // A single position sits in the middle of the span.
        draw(frame,
             [&](int w) { return count == 1 ? left + (span - w) / 2 : left + i * (span - w) / (count - 1); });
    }
    // Drawn last, so the point lies over digits it overlaps. Its centre is on the boundary before
    // its position: 7 + 85 * 2 / 3 = 63 for position 2 of 3.
    if (row.pointPosition >= 0)
        draw(kPointFrame, [&](int w) { return left + span * row.pointPosition / count - w / 2; });
}

} // namespace Brenvik::JuceBrenvikLib
