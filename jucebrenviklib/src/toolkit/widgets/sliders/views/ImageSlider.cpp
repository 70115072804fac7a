/*
 * Turns a parameter value into a 1-based frame number and paints that frame of an image strip over
 * the slider's bounds. SetSpecificAttributes has to run first: it loads the strips under the keys
 * "image", "hover-image" and "marker-image", by which drawing and hit-testing later look frames
 * up. From then on ParamChanged and SetParamIdxToPaint lead to UpdateFrame, which stores
 * mCurrentFrame and asks for a repaint, and DrawBackground and hitTest read that number. The
 * marker has its own frame count and rectangle and picks its frame at each draw.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/ImageSlider.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "basictools/CException.h"
#include "basictools/files/PathUtils.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Frame k + 1 of count frames for a value, k = trunc(value x count) held
// inside the strip; a value that is not a number counts as 0.
int32_t ImageSliderFrameOfValue(float value, int32_t count)
{
    // Negated on purpose: a comparison with NaN is false, so NaN lands here too and never reaches
    // the integer cast, where it would be undefined.
    if (!(value > 0.0f))
        value = 0.0f;
    value = std::min(value, 1.0f);
    // Each frame covers an equal band: with 10 frames, 0.25 gives k = 2 and frame 3. A value of 1
    // gives k = count, which the clamp pulls back to the last frame. The clamp needs count to be
    // at least 1, so callers test that first.
    const auto k = static_cast<int32_t>(value * static_cast<float>(count));
    return std::clamp(k, 0, count - 1) + 1;
}

} // namespace

ImageSlider::ImageSlider(const std::string& name, const ISliderAttribute& attributes,
                         DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<uint32_t>& paramIds)
    : ISlider(name, attributes, generator, paramIds)
{
}

ImageSlider::~ImageSlider() = default;

int ImageSlider::TruncToPixel(double value)
{
    // std::clamp would pass NaN through to the cast.
    if (std::isnan(value))
        return 0;
    // Converting an out-of-range double to int is undefined, hence the clamp before the cast. The
    // limits are symmetric, so the lowest result is -2147483647.
    constexpr double kLimit = static_cast<double>(std::numeric_limits<int>::max());
    return static_cast<int>(std::trunc(std::clamp(value, -kLimit, kLimit)));
}

std::optional<int32_t> ImageSlider::FrameCountFromFileName(const std::string& path)
{
    // The file name only: a folder may hold "_" too.
    const std::string stem = GetFileName(RemoveExtension(path));
    // The last underscore counts: "my_knob_64" leaves "64". With no underscore the whole stem is
    // tried as a number.
    const size_t underscore = stem.rfind('_');
    std::string_view number(stem);
    if (underscore != std::string::npos)
        number.remove_prefix(underscore + 1);
    if (number.empty())
        return std::nullopt;
    // from_chars takes "-" but not "+".
    if (number.front() == '+')
    {
        // Once the plus is dropped, a minus has to be refused here, or "+-2" would be read as -2.
        // The empty test comes first because front() needs a character.
        number.remove_prefix(1);
        if (number.empty() || number.front() == '-')
            return std::nullopt;
    }
    int32_t count = 0;
    // Overflow comes back as an error, but trailing text does not: "6a" parses as 6 and stops at
    // the "a". Comparing end with the end of the text refuses that case.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), count);
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return count;
}

// Members are set as the reading goes on, so a throw part way leaves the earlier ones changed.
void ImageSlider::SetSpecificAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    using XMLUtils::GetAttribute;
    const XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyleNode(shared, GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    const std::string name = getName().toStdString();
    constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
    const auto readInt = [&](const char* attribute, int32_t absent)
    {
        return XMLUtils::GetOptionalAttributeWithMax<int32_t>(attribute, node, style, absent, constants,
                                                              kMaxInt);
    };
    const auto readText = [&](const char* attribute)
    { return XMLUtils::GetAttributeWithConstants(shared, attribute, "", node, style); };
    // -1 (or no attribute): the count comes from the strip's file name.
    const auto readFrameCount = [&](const char* attribute, const std::string& path)
    {
        // Only -1 asks for the file name. Another negative count, such as -4, is kept as it stands
        // and later draws nothing.
        int32_t count = readInt(attribute, -1);
        if (count == -1)
        {
            const std::optional<int32_t> fromName = FrameCountFromFileName(path);
            if (!fromName)
                XMLUtils::ThrowAttributeRequired("ImageSlider", __LINE__, attribute, name);
            count = *fromName;
        }
        return count;
    };

    // readText supplies a default for a missing attribute, so absence has to be caught here.
    XMLUtils::RequireAttribute(GetAttribute("image", node, style), __FILE__, __LINE__, "image", name);
    const std::string image = readText("image");
    // The count is sought before the file is loaded, so a name without a number is reported as a
    // missing count even when the file does not exist either.
    mFrameCount = readFrameCount("image-nb", image);
    if (!LoadImage("image", image))
        throw CException("Can't find image strip " + image + " for slider " + name, "ImageSlider", __LINE__);
    // Uses both the loaded strip and mFrameCount, so it has to come after them.
    FitSizeToStrip("image");

    const std::string hoverImage = readText("hover-image");
    // The hover strip has no count of its own: it is indexed with mCurrentFrame and mFrameCount,
    // so its frames must match those of the main strip.
    mHasHoverImage = !hoverImage.empty();
    if (mHasHoverImage && !LoadImage("hover-image", hoverImage))
        throw CException("Can't find (hover) image strip " + hoverImage + " for slider " + name,
                         "ImageSlider", __LINE__);

    const std::string markerImage = readText("marker-image");
    if (!markerImage.empty())
    {
        // Without a marker strip the count keeps its initial 0, which makes DrawValueMarker return
        // at once.
        mMarkerFrameCount = readFrameCount("marker-image-nb", markerImage);
        if (!LoadImage("marker-image", markerImage))
            throw CException("Can't find marker image strip " + markerImage + " for slider " + name,
                             "ImageSlider", __LINE__);
        mMarkerX = readInt("marker-x", 0);
        mMarkerY = readInt("marker-y", 0);
        // 0 by 0 when the size cannot be read.
        int width = 0;
        int height = 0;
        if (!GetFirstFrameSize("marker-image", mMarkerFrameCount, width, height))
            width = height = 0;
        // The frame size is just the fallback, each side on its own: an explicit marker-w still
        // leaves marker-h to the picture.
        mMarkerW = readInt("marker-w", width);
        mMarkerH = readInt("marker-h", height);
    }

    const std::string table = readText("image-mapping-table");
    if (!table.empty())
    {
        std::vector<std::string> entries;
        SplitString(table, entries, ",");
        std::vector<float> values;
        values.reserve(entries.size());
        for (const std::string& entry : entries)
            values.push_back(static_cast<float>(XMLUtils::EvaluateWithConstants(shared, entry)));
        // The table's constructor refuses entries that are not increasing, so testing the first
        // and last entries afterwards bounds all those in between.
        auto mapping = std::make_unique<MappingTools::TablePotardMapping>(values);
        // Written so that a value that is not a number fails too.
        if (!(values.front() >= 0.0f) || !(values.back() <= 1.0f))
            throw CException(
                "Can't read attribute image-mapping-table (must be bounded between 0 and 1) for slider " +
                    name,
                "ImageSlider", __LINE__);
        // Stored after the bounds test, so a refused table never reaches UpdateFrame.
        mMappingTable = std::move(mapping);
    }
}

const DeclarativeUI::AttributesMap& ImageSlider::GetAttributesMap() const
{
    using DeclarativeUI::AttributesMap;
    // Built once, on the first call, and shared by all instances. That works because the entries
    // are given as pointers to members, not as values of this slider.
    static const AttributesMap map = [this]
    {
        AttributesMap result("imageslider", ISlider::GetAttributesMap());
        result.DefReadWrite("image-nb", &ImageSlider::mFrameCount, 1)
            .DefReadWrite("marker-image-nb", &ImageSlider::mMarkerFrameCount, 0)
            .DefReadWrite("marker-x", &ImageSlider::mMarkerX, 0)
            .DefReadWrite("marker-y", &ImageSlider::mMarkerY, 0)
            .DefReadWrite("marker-w", &ImageSlider::mMarkerW, 0)
            .DefReadWrite("marker-h", &ImageSlider::mMarkerH, 0);
        return result;
    }();
    return map;
}

// ---- Frames ----

void ImageSlider::ParamChanged(uint32_t paramId)
{
    ISlider::ParamChanged(paramId);
    // -1 means that no parameter is displayed. It is tested first because an id of 0xffffffff also
    // casts to -1 and would seem to match.
    const int32_t shown = GetDisplayedParamId();
    if (shown == -1 || shown != static_cast<int32_t>(paramId))
        return;
    UpdateFrame();
}

void ImageSlider::SetParamIdxToPaint(int32_t listIndex)
{
    // The base settles which parameter is displayed, so it goes before the frame is computed.
    ISlider::SetParamIdxToPaint(listIndex);
    if (GetDisplayedParamId() != -1)
        UpdateFrame();
}

void ImageSlider::UpdateFrame()
{
    // A count of 0 repaints on each call, while a negative count falls through to frame 1 and
    // repaints only on a change.
    if (mFrameCount == 0)
    {
        mCurrentFrame = 1;
        RepaintDrawnArea();
        return;
    }
    int32_t frame = 1;
    if (mFrameCount > 0)
    {
        // Example with 11 frames, a reversed slider and the table 0, 0.8, 1: the value 0.75
        // becomes 0.25, the table gives 0.4, and 0.4 x 11 = 4.4 picks frame 5.
        float v = ToSlider(GetDisplayedNormalisedValue());
        // After the reversal: the table bends what the user sees.
        if (mMappingTable != nullptr)
            v = mMappingTable->Map(v);
        frame = ImageSliderFrameOfValue(v, mFrameCount);
    }
    // mCurrentFrame starts at 0, which is no valid frame, so the first update always gets past
    // this test.
    if (frame == mCurrentFrame)
        return;
    mCurrentFrame = frame;
    RepaintDrawnArea();
}

const juce::Image& ImageSlider::GetStripFrame(const std::string& key, int32_t frame, int32_t count)
{
    // A plain image wins when there is one; otherwise the frame lookup below still finds a
    // one-frame strip or a numbered file.
    if (count <= 1 && frame == 1)
        if (const juce::Image& whole = GetImage(key); whole.isValid())
            return whole;
    return GetImageDrawable(key, frame);
}

bool ImageSlider::GetFirstFrameSize(const std::string& key, int32_t count, int& width, int& height)
{
    // Same preference as GetStripFrame, so the measured picture is the drawn one.
    if (count <= 1 && GetImageSize(key, width, height))
        return true;
    // Read from the strip's or the numbered file's header, without decoding.
    return GetImageFrameSize(key, 1, width, height);
}

void ImageSlider::FitSizeToStrip(const std::string& key)
{
    int width = 0;
    int height = 0;
    const bool found = mFrameCount < 2 ? GetFirstFrameSize(key, mFrameCount, width, height)
                                       : GetFirstFrameSize("image", mFrameCount, width, height);
    if (!found)
        width = height = 0;
    // Each side is settled alone: 50 by 0 with a frame of 30 by 12 becomes 50 by 12.
    setBounds(getX(), getY(), getWidth() > 0 ? getWidth() : width, getHeight() > 0 ? getHeight() : height);
}

// ---- Drawing ----

void ImageSlider::DrawBackground(juce::Graphics& g)
{
    if (mFrameCount <= 0)
        return;
    // JUCE draws images with the opacity of the current colour, so an opaque colour is needed for
    // the frame to show in full.
    g.setColour(juce::Colours::white);
    const std::string key = mHasHoverImage && mHovered ? "hover-image" : "image";
    const juce::Image& frame = GetStripFrame(key, mCurrentFrame, mFrameCount);
    if (!frame.isValid())
        return;
    // A disabled slider takes no MIDI learn, so it shows no learn overlay.
    const juce::Colour overlay = DisabledGate() ? juce::Colour(0x00ffffffu) : GetDisplayedMidiOverlayColour();
    DrawImageWithOverlays(g, frame, getLocalBounds(), overlay);
}

void ImageSlider::DrawImageWithOverlays(juce::Graphics& g, const juce::Image& image,
                                        juce::Rectangle<int> area, juce::Colour overlay)
{
    const auto draw = [&](bool tinted)
    {
        // With the last argument true, JUCE fills the image's alpha shape with the current colour,
        // so a tint stays inside the picture.
        g.drawImage(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0,
                    image.getWidth(), image.getHeight(), tinted);
    };
    const auto tint = [&](juce::Colour colour)
    {
        if (colour.getAlpha() == 0)
            return;
        g.setColour(colour);
        draw(true);
    };
    // Has to come before the tints: it relies on the caller's colour, which tint replaces. The
    // tints then stack in call order, the disabled veil on top.
    draw(false);
    tint(overlay);
    const bool enabled = isEnabled();
    if (enabled && isMouseOver(false))
        tint(GetStateColour(StateColour::HoverFill).value_or(juce::Colour(0x00ffffffu)));
    tint(GetForeground().GetColour());
    if (!enabled)
        tint(mDisabledOverlayColour);
}

// ---- Marker ----

juce::Rectangle<int> ImageSlider::GetScaledMarkerArea() const
{
    const int32_t reference = GetReferenceDragDistance();
    // Before the children are loaded there is no reference height.
    const double scale =
        reference > 0 ? static_cast<double>(static_cast<float>(getHeight()) / static_cast<float>(reference))
                      : 1.0;
    // Position and size follow the height alone: at height 40 with reference 20, the marker 20, 4,
    // 10, 5 becomes 40, 8, 20, 10.
    return {TruncToPixel(mMarkerX * scale), TruncToPixel(mMarkerY * scale), TruncToPixel(mMarkerW * scale),
            TruncToPixel(mMarkerH * scale)};
}

void ImageSlider::DrawValueMarker(juce::Graphics& g, juce::Colour first, juce::Colour second, int32_t,
                                  float value)
{
    if (mMarkerFrameCount <= 0)
        return;
    g.setColour(first);
    // The value is used as passed: unlike in UpdateFrame, neither ToSlider nor the mapping table
    // is applied here.
    const int32_t frame = ImageSliderFrameOfValue(value, mMarkerFrameCount);
    const juce::Image& image = GetStripFrame("marker-image", frame, mMarkerFrameCount);
    if (image.isValid())
        DrawImageWithOverlays(g, image, GetScaledMarkerArea(), second);
}

void ImageSlider::RepaintValueMarker(float, float)
{
    // The values are ignored because they change the marker's frame, not its place. Subtracting
    // the position turns the paint bounds into local coordinates.
    const juce::Rectangle<int> area = GetScaledMarkerArea().getIntersection(GetPaintBounds() - getPosition());
    if (area.getWidth() > 0 && area.getHeight() > 0)
        repaint(area);
}

// ---- Pointer ----

bool ImageSlider::hitTest(int x, int y)
{
    if (!ISlider::hitTest(x, y))
        return false;
    if (mNoAlphaHitTest)
        return true;
    // Tests the main strip even while the hover strip is shown, so the clickable shape does not
    // change as the pointer enters.
    const juce::Image& frame = GetStripFrame("image", mCurrentFrame, mFrameCount);
    // With no picture to test, the whole area takes the pointer. The size tests also keep the
    // divisions below from dividing by zero.
    if (!frame.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return true;
    // Maps slider pixels to frame pixels: x = 30 in a slider 40 wide over a frame 2 wide gives
    // 1.5, so pixel 1.
    const int px = std::clamp(TruncToPixel(static_cast<double>(x) * frame.getWidth() / getWidth()), 0,
                              frame.getWidth() - 1);
    const int py = std::clamp(TruncToPixel(static_cast<double>(y) * frame.getHeight() / getHeight()), 0,
                              frame.getHeight() - 1);
    return frame.getPixelAt(px, py).getAlpha() >= 0x40;
}

// The hover strip and the hover tint change with the pointer: repaint.
void ImageSlider::mouseEnter(const juce::MouseEvent& e)
{
    // Set before the repaint is asked for, as DrawBackground chooses the strip by this flag.
    mHovered = true;
    ISlider::mouseEnter(e);
    RepaintDrawnArea();
}

void ImageSlider::mouseExit(const juce::MouseEvent& e)
{
    mHovered = false;
    ISlider::mouseExit(e);
    RepaintDrawnArea();
}

} // namespace Brenvik::JuceBrenvikLib
