/*
 * Chooses and draws a meter's pictures from its level and peak. Load stores the foreground and
 * peak pictures under the component's keys and places the frames of a peak strip as fractions of
 * the meter's length. On each change ImageVuMeter turns level and peak into currentFrame and
 * peakIndex, which DrawBar and DrawPeak later read, so a strip shows the state of the last change.
 * imageCount has to be set before Load: from 2 on it means a strip with one frame for each step,
 * below that a single picture cut at the level.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/VuMeterViews.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace VuMeterViews
{
namespace
{

// Frames count from 1, while their places in peakFrames count from 0.
const juce::Image& MeterStripFrame(DeclarativeUI::SmartComponent& component, const char* key, int32_t frame)
{
    return BrenvikImageManager::GetInstance()->GetImageFromStrip(component.GetImagePath(key), frame);
}

// The part of image under area of a w x h component drawn into area.
void MeterDrawCut(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, int w, int h)
{
    // A component without size would lead to a division by zero below.
    if (w <= 0 || h <= 0 || area.isEmpty())
        return;
    const int iw = image.getWidth();
    const int ih = image.getHeight();
    // The area is scaled into the image's pixels: the lower half of a 20 x 100 component takes
    // rows 100 to 199 of a 40 x 200 image. At least one source pixel is kept, because a thin area
    // over a small image would round to nothing.
    g.drawImage(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), area.getX() * iw / w,
                area.getY() * ih / h, std::max(1, area.getWidth() * iw / w),
                std::max(1, area.getHeight() * ih / h));
}

} // namespace

// Gives a step from 0 to imageCount - 1. With 16 images, 0.57 gives 9.12 and so 9, and 1.0 gives
// 16, which is held at 15.
int32_t MeterPictures::FrameOf(float x) const
{
    const float scaled = static_cast<float>(imageCount) * x;
    // NaN and huge levels must not reach the integer conversion.
    if (!(scaled > 0.0f))
        return 0;
    const float last = static_cast<float>(imageCount - 1);
    return static_cast<int32_t>(std::max(0.0f, std::min(last, std::trunc(scaled))));
}

std::string MeterPictures::DefaultPeakName(const std::string& foreground, int32_t count, bool stripResource)
{
    if (count < 2)
        return foreground;
    const size_t dot = foreground.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : foreground.substr(dot);
    if (stripResource && extension == ".astr")
        return foreground + "[" + std::to_string(count) + "]";
    // Without a dot, substr up to npos keeps the whole name and the count goes at its end.
    return foreground.substr(0, dot) + std::to_string(count) + extension;
}

void MeterPictures::Load(DeclarativeUI::SmartComponent& component, const std::string& foreground,
                         std::string peak, int32_t overlap, bool vertical)
{
    const std::string name = component.getName().toStdString();
    if (!foreground.empty())
    {
        if (imageCount > 1 && !component.LoadImage(kForegroundKey, foreground))
            BRENVIK_THROW("Can't find image strip " + foreground + " for vumeter " + name);
        if (imageCount <= 1 && !component.SetImagePath(kForegroundKey, foreground, true))
            BRENVIK_THROW("Can't find image " + foreground + " for vumeter " + name);
    }
    if (peak.empty())
        return;
    // A single picture has precedence over a strip of the same name. Clearing peakFrames sends
    // DrawPeak to its cursor branches.
    if (component.SetImagePath(kPeakKey, peak, false))
    {
        peakFrames.clear();
        return;
    }
    if (imageCount < 2 || !component.LoadImage(kPeakKey, peak))
        BRENVIK_THROW("Can't find image " + peak + " for vumeter " + name);
    // One frame fewer than the foreground: its lowest step has no peak frame, which peakIndex
    // expresses as -1.
    peakFrames.assign(static_cast<size_t>(imageCount - 1), PeakFrame{});
    float sum = 0.0f;
    // The last frame lies at the start of the length, frame 1 at its end.
    for (int32_t n = imageCount - 1; n >= 1; --n)
    {
        PeakFrame& entry = peakFrames[static_cast<size_t>(n - 1)];
        entry.image = MeterStripFrame(component, kPeakKey, n);
        entry.offset = sum;
        entry.size = entry.image.isValid()
                         ? static_cast<float>(vertical ? entry.image.getHeight() : entry.image.getWidth())
                         : 0.0f;
        // Nothing is taken off after frame 1, so sum ends as the full length. Three frames of 20
        // pixels with overlap 2 start at 0, 18 and 36 and make 56.
        sum += entry.size - (n > 1 ? static_cast<float>(overlap) : 0.0f);
    }
    // Fractions of the length fit a component of any size. The sum is 0 when no frame could be
    // read, and dividing by it must be avoided.
    if (sum > 0.0f)
        for (PeakFrame& entry : peakFrames)
        {
            entry.offset /= sum;
            entry.size /= sum;
        }
}

void MeterPictures::RefetchPeakFrames(DeclarativeUI::SmartComponent& component)
{
    // The offsets and sizes from Load stay as they are, so the new pictures are drawn into the
    // same places.
    for (size_t i = 0; i < peakFrames.size(); ++i)
        peakFrames[i].image = MeterStripFrame(component, kPeakKey, static_cast<int32_t>(i + 1));
}

bool MeterPictures::DrawBar(juce::Graphics& g, DeclarativeUI::SmartComponent& component, float level,
                            bool vertical, bool invert) const
{
    const int w = component.getWidth();
    const int h = component.getHeight();
    const juce::Image image = imageCount > 1 ? MeterStripFrame(component, kForegroundKey, currentFrame)
                                             : component.GetImage(kForegroundKey);
    // Returns before anything is painted, so false means that g is untouched.
    if (!image.isValid())
        return false;
    // The qualified name avoids the virtual call, which would lead back into
    // ImageVuMeter::DrawBackground and from there to this method without end.
    component.SmartComponent::DrawBackground(g);
    if (imageCount > 1)
    {
        // A strip frame already pictures its level, so it is stretched over the whole component
        // and level is not used.
        g.drawImage(image, 0, 0, w, h, 0, 0, image.getWidth(), image.getHeight());
        return true;
    }
    const float lv = std::clamp(level, 0.0f, 1.0f);
    juce::Rectangle<int> bar;
    if (vertical)
    {
        const auto bh = static_cast<int>(lv * static_cast<float>(h));
        // The bar grows from the bottom, or from the top when inverted. At level 0 it is empty and
        // MeterDrawCut leaves at once, yet the result is still true.
        bar = {0, invert ? 0 : h - bh, w, bh};
    }
    else
    {
        const auto bw = static_cast<int>(lv * static_cast<float>(w));
        bar = {invert ? w - bw : 0, 0, bw, h};
    }
    MeterDrawCut(g, image, bar, w, h);
    return true;
}

void MeterPictures::DrawPeak(juce::Graphics& g, DeclarativeUI::SmartComponent& component, float peak,
                             bool vertical, float cursorFraction, std::optional<juce::Colour> fill) const
{
    const int w = component.getWidth();
    const int h = component.getHeight();
    const int n = imageCount;
    if (!peakFrames.empty())
    {
        // peakIndex + 2 is the foreground frame the peak belongs to. With peakIndex 6 that is
        // frame 8, so the peak is hidden once currentFrame is 8 or more, as the bar has reached
        // it.
        if (peakIndex < 0 || peakIndex + 2 <= currentFrame ||
            peakIndex >= static_cast<int32_t>(peakFrames.size()))
            return;
        const PeakFrame& frame = peakFrames[static_cast<size_t>(peakIndex)];
        if (!frame.image.isValid())
            return;
        const float length = static_cast<float>(vertical ? h : w);
        const auto start = static_cast<int>(frame.offset * length);
        // Rounded up so that cutting the start down leaves no gap at the far end.
        const auto size = static_cast<int>(std::ceil(frame.size * length));
        const juce::Rectangle<int> area =
            vertical ? juce::Rectangle<int>{0, start, w, size} : juce::Rectangle<int>{start, 0, size, h};
        g.drawImage(frame.image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0,
                    frame.image.getWidth(), frame.image.getHeight());
        return;
    }
    juce::Rectangle<int> cursor;
    if (n >= 2)
    {
        // Also drops a peakIndex of -1, since currentFrame is at least 1 once a level was set.
        if (peakIndex + 2 <= currentFrame)
            return;
        // The length is split into n - 1 cells. With n = 5, peakIndex 1 and a height of 100, k is
        // 2 and the cursor covers rows 50 to 74, the second cell from the bottom.
        const float k = static_cast<float>(peakIndex + 1);
        const float cells = static_cast<float>(n - 1);
        cursor = vertical
                     ? juce::Rectangle<int>{0,
                                            static_cast<int>(
                                                std::ceil((1.0f - k / cells) * static_cast<float>(h))),
                                            w, static_cast<int>(std::ceil(static_cast<float>(h) / cells))}
                     : juce::Rectangle<int>{
                           static_cast<int>(std::ceil((k - 1.0f) * static_cast<float>(w) / cells)), 0,
                           static_cast<int>(std::ceil(static_cast<float>(w) / cells)), h};
    }
    else
    {
        const float pk = std::clamp(peak, 0.0f, 1.0f);
        const float fw = static_cast<float>(w);
        const float fh = static_cast<float>(h);
        // The peak is the cursor's leading edge: 0.75 on a height of 100 with a fraction of 0.125
        // fills 12 rows from row 25 down. Horizontally the cursor ends at the peak and reaches
        // back from it.
        cursor = vertical ? juce::Rectangle<int>{0, static_cast<int>((1.0f - pk) * fh), w,
                                                 static_cast<int>(fh * cursorFraction)}
                          : juce::Rectangle<int>{static_cast<int>(pk * fw - fw * cursorFraction), 0,
                                                 static_cast<int>(fw * cursorFraction), h};
    }
    // A peak picture goes before the fill colour; with neither, nothing is drawn.
    const juce::Image& image = component.GetImage(kPeakKey);
    if (image.isValid())
        MeterDrawCut(g, image, cursor, w, h);
    else if (fill)
    {
        g.setColour(*fill);
        g.fillRect(cursor);
    }
}

} // namespace VuMeterViews

ImageVuMeter::~ImageVuMeter() = default;

ImageVuMeter* ImageVuMeter::Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared)
{
    // Loading pictures may throw, and the unique_ptr then frees the meter. On success the caller
    // owns it.
    auto meter =
        std::make_unique<ImageVuMeter>(name, shared.mGenerator, VuMeterViews::GetParamId(node, name, shared));
    meter->SetAttributes(node, shared);
    return meter.release();
}

void ImageVuMeter::SetAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    // Has to run first, because mVertical and mPeakHoldTicks are used below without being set
    // here.
    IVuMeter::SetAttributes(node, shared);
    const WidgetAttributeReader read(node, shared);
    mPictures.imageCount = read.Integer("image-nb", 0, INT_MAX);
    const std::string foreground = read.Text("fg-image", "");
    const int32_t overlap = read.Integer("peak-image-overlap", 0, INT_MAX);
    std::string peak = read.Text("peak-image", "");
    // Needs imageCount already read, as the name depends on it: 16 images turn led.png into
    // led16.png, while below 2 the foreground is its own peak picture.
    if (peak.empty())
        peak = VuMeterViews::MeterPictures::DefaultPeakName(foreground, mPictures.imageCount, false);
    mPictures.Load(*this, foreground, peak, overlap, mVertical);
    // A peak strip needs no cursor size here.
    mShowPeak = mPeakHoldTicks > 0;
}

void ImageVuMeter::OnLevelChanged()
{
    if (mPictures.imageCount >= 2)
        mPictures.currentFrame = mPictures.FrameOf(mLevel) + 1;
}

void ImageVuMeter::OnPeakChanged()
{
    // Two numberings meet here: step 0 gives -1, no peak, and step 7 gives 6, the place of peak
    // frame 7 in the list.
    if (mPictures.imageCount >= 2)
        mPictures.peakIndex = mPictures.FrameOf(mPeak) - 1;
}

// A strip looks the same until the step changes, so smaller moves are not repainted. A single
// picture follows almost any change.
bool ImageVuMeter::NeedsRepaint(bool, float oldValue, float newValue) const
{
    if (mPictures.imageCount >= 2)
        return mPictures.FrameOf(newValue) != mPictures.FrameOf(oldValue);
    return std::abs(newValue - oldValue) > 0.00001f;
}

void ImageVuMeter::DrawBackground(juce::Graphics& g)
{
    mPictures.DrawBar(g, *this, mLevel, mVertical, mInvert);
    const float pk = std::clamp(mPeak, 0.0f, 1.0f);
    // The peak is painted after the bar to lie on top, and only while it stands above the level.
    // Clamping first keeps a peak of 1.3 from showing over a full meter.
    if (mShowPeak && pk > mLevel)
        mPictures.DrawPeak(g, *this, mPeak, mVertical, mCursorFraction, std::nullopt);
}

} // namespace Brenvik::JuceBrenvikLib
