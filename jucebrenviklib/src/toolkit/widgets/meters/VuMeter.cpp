/*
 * Turns a parameter's value into a bar or picture level that jumps up at once and falls back in
 * steps, with an optional peak mark that holds before it falls. Create reads the attributes first
 * and then fills a new meter with them. Parameter changes and timer ticks both end in Update,
 * which moves the level and the peak and asks for a repaint only when something visible changed.
 * DrawBackground then paints from that stored state alone. Times are counted in ticks of kTickMs,
 * and only calls from the timer count them down.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/VuMeter.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/IVuMeter.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Smaller movements than this cause no repaint, so a steady value does not redraw the meter on
// each tick.
constexpr float kVuMeterVisibleChange = 0.00001f;

// Booleans without constants, numbers as expressions over the constants.
struct VuMeterReader
{
    const WidgetAttributeReader& read;
    bool Flag(const char* name, bool absent) const
    {
        const XmlAttribute* attribute = read.Find(name);
        return attribute == nullptr
                   ? absent
                   : ParseBoolAttributeValue(std::string_view(attribute->value(), attribute->value_size()),
                                             name, "vumeter");
    }
    // A number that is not finite yields the default. The clamp to 2.0e9 keeps the value inside
    // the int32_t range, because converting a float outside it is undefined. The fraction is cut
    // off: 3.9 becomes 3.
    int32_t Whole(const char* name, int32_t absent) const
    {
        const float value = read.Number(name, static_cast<float>(absent));
        return std::isfinite(value) ? static_cast<int32_t>(std::clamp(value, -2.0e9f, 2.0e9f)) : absent;
    }
};

} // namespace

VuMeter::VuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this)
{
}

VuMeter::~VuMeter()
{
    // Stopped first, so no tick can reach a meter whose members are being destroyed.
    stopTimer();
}

VuMeter* VuMeter::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader attributes(node, shared);
    const VuMeterReader read{attributes};
    const bool horizontal = read.Flag("horizontal", false);
    const bool invert = read.Flag("invert", false);
    const bool goBackToZero = read.Flag("go-back-to-zero", true);
    // Milliseconds become whole ticks, rounded down: 400 / 40 gives 10, while anything from 0 to
    // 39 gives 0.
    const int32_t fallTicks = read.Whole("time-to-zero", 400) / kTickMs;
    const bool showPeakGiven = attributes.Find("show-peak") != nullptr;
    const bool showPeak = read.Flag("show-peak", false);
    int32_t cursorSize = 3;
    int32_t peakShowTicks = 10;
    // The cursor size and hold time are read only when show-peak is present, whatever its value.
    // Otherwise the defaults of 3 and 10 ticks stay.
    if (showPeakGiven)
    {
        cursorSize = read.Whole("peak-cursor-size", 3);
        peakShowTicks = read.Whole("time-show-peak", 400) / kTickMs;
    }
    const int32_t edgeSize = read.Whole("edge-size", 4);
    const bool useParamMapping = read.Flag("use-param-mapping", false);
    const std::string foreground = attributes.Text("fg-image", "");
    const uint32_t paramId = VuMeterViews::GetParamId(node, name, shared);
    const int32_t imageCount = read.Whole("image-nb", foreground.empty() ? 0 : 1);
    std::string peak = attributes.Text("peak-image", "");
    const int32_t overlap = read.Whole("peak-image-overlap", 0);

    // Held by a unique_ptr until the end, since loading a picture can throw. The final release
    // hands the meter to the caller.
    auto meter = std::make_unique<VuMeter>(name, shared.mGenerator, paramId);
    meter->mVertical = !horizontal;
    meter->mInvert = invert;
    meter->mGoBackToZero = goBackToZero;
    meter->mFallTicks = fallTicks;
    meter->mShowPeak = showPeak;
    meter->mPeakCursorSize = cursorSize;
    meter->mPeakShowTicks = peakShowTicks;
    meter->mEdgeSize = edgeSize;
    meter->mUseParamMapping = useParamMapping;
    meter->mPictures.imageCount = imageCount;
    // A meter with neither a fall nor a peak has nothing to animate and moves on parameter changes
    // alone.
    if (goBackToZero || showPeak)
        meter->startTimer(kTickMs);
    if (peak.empty())
        peak = VuMeterViews::MeterPictures::DefaultPeakName(foreground, imageCount, true);
    meter->mPictures.Load(*meter, foreground, peak, overlap, meter->mVertical);
    meter->mEdgeColour = attributes.Colour("edge-color", juce::Colour(0x00FFFFFFu));
    return meter.release();
}

// A missing controller and a NaN value both read as 0, so neither can get into the level or the
// peak. Without use-param-mapping the value goes through the PPM scale instead of the parameter's
// own curve.
float VuMeter::MappedValue() const
{
    const IParameterController* controller = FindControllerAt(0);
    if (controller == nullptr)
        return 0.0f;
    float v = controller->GetValue();
    if (std::isnan(v))
        return 0.0f;
    if (!mUseParamMapping)
        return IVuMeter::PpmPosition(v);
    const MappingTools::PotardMapping& mapping = controller->GetMapping();
    if (mapping.flipped)
        v = 1.0f - v;
    const float r = mapping.Map(std::clamp(v, 0.0f, 1.0f));
    // A curve gives the position itself; a table gives plain values, placed
    // within the range (a -60..0 dB range must not read as empty).
    constexpr int32_t kTableKind = 16;
    if (mapping.GetKind() != kTableKind)
        return r;
    // With a range of -60 to 0, a table result of -15 gives (-15 + 60) / 60 = 0.75. An empty range
    // gives 0 rather than a division by zero.
    const float span = mapping.max - mapping.min;
    return span != 0.0f ? (r - mapping.min) / span : 0.0f;
}

void VuMeter::ParamChanged(uint32_t)
{
    DeclarativeUI::GuardCallback("VuMeter::ParamChanged",
                                 [&]
                                 {
                                     // The target is refreshed only here. Ticks go on using the
                                     // last one while Update reads the current value afresh
                                     // through MappedValue.
                                     if (mShowPeak)
                                         mTarget = MappedValue();
                                     Update(false);
                                 });
}

void VuMeter::UpdateMeter()
{
    Update(true);
}

void VuMeter::timerCallback()
{
    DeclarativeUI::GuardCallback("VuMeter::timerCallback", [&] { UpdateMeter(); });
}

// Hidden meters still move their level and peak; only the paint request is dropped.
void VuMeter::RepaintIfShowing()
{
    if (isShowing())
        repaint();
}

void VuMeter::Update(bool tick)
{
    const int32_t n = mPictures.imageCount;
    const float before = mLevel;
    // A rise is taken over at once, a fall covers a fifth of the distance per call: from 0.5
    // toward 0 the level goes to 0.4, then to 0.32.
    if (mShowPeak)
        mLevel = mTarget < mLevel ? mLevel + (mTarget - mLevel) * 0.2f : mTarget;
    if (n > 1)
    {
        const int32_t frame = mPictures.FrameOf(mLevel) + 1;
        if (frame != mPictures.currentFrame)
        {
            mPictures.currentFrame = frame;
            RepaintIfShowing();
        }
    }
    else if (std::abs(mLevel - before) > kVuMeterVisibleChange)
    {
        RepaintIfShowing();
    }
    if (mShowPeak)
    {
        // A new peak restarts the whole hold and fall. With 10 ticks for each, the counter starts
        // at 20 and the peak stands still until it has come down to 10.
        if (mLevel > mPeak)
        {
            mPeak = std::clamp(mLevel, 0.0f, 1.0f);
            mPictures.peakIndex = n > 0 ? mPictures.FrameOf(mPeak) - 1 : -1;
            mPeakCounter = mFallTicks + mPeakShowTicks;
        }
        // The remaining distance is split over the ticks left. At a counter of 5, a peak 0.5 above
        // the level falls by 0.1. Outside the countdown the divisor is kept at 1 or more.
        if (mFallTicks > 0)
            mStep = (mPeak - mLevel) /
                    static_cast<float>(mPeakCounter > 0 ? std::min(mPeakCounter, mFallTicks) : 1);
        else
            mStep = mPeak - mLevel;
    }
    if (tick)
    {
        --mFallCounter;
        --mPeakCounter;
    }
    const float old = mLevel;
    const float r = MappedValue();
    bool check = true;
    if (mGoBackToZero)
    {
        // Example with 10 fall ticks: a value of 0.8 sets a step of 0.08 and leaves the level at
        // 0.72. While the value stays, each call lifts the level to 0.8 and lowers it again, so it
        // rests at 0.72 without a repaint. Once the value drops, the level falls by one step per
        // call.
        if (r > mLevel)
        {
            mLevel = r;
            mFallCounter = mFallTicks;
            mStep = r / static_cast<float>(mFallTicks > 0 ? mFallTicks : 1);
            if (mFallTicks >= 0)
                mLevel -= mStep;
        }
        else if (mFallCounter >= 0)
        {
            mLevel -= mStep;
        }
        else
        {
            check = false;
        }
        // The last step may overshoot zero. Setting the counter to -1 ends the fall, so the level
        // stays put until the next rise.
        if (mLevel < 0.0f)
        {
            mLevel = 0.0f;
            mFallCounter = -1;
        }
    }
    else
    {
        mLevel = r;
    }
    if (check && std::abs(mLevel - old) > kVuMeterVisibleChange)
        RepaintIfShowing();
    // The frame of the level just set, or a meter without a timer would
    // show the previous value's frame until the next change.
    if (n > 1 && mPictures.FrameOf(mLevel) + 1 != mPictures.currentFrame)
    {
        mPictures.currentFrame = mPictures.FrameOf(mLevel) + 1;
        RepaintIfShowing();
    }

    // The peak moves only in the fall part of its countdown. Above mFallTicks it is still being
    // held, below 0 it has come to rest.
    if (mShowPeak && mPeakCounter >= 0 && mPeakCounter <= mFallTicks)
    {
        const float oldPeak = mPeak;
        mPeak -= mStep;
        if (mPeak <= 0.0f)
        {
            mPeak = 0.0f;
            mPeakCounter = -1;
        }
        else if (mPeakCounter == 0)
        {
            mStep = (mPeak - mLevel) / static_cast<float>(mFallTicks > 0 ? mFallTicks : 1);
            mPeakCounter = 1;
        }
        if (n > 1)
        {
            const int32_t index = mPictures.FrameOf(mPeak) - 1;
            if (index != mPictures.peakIndex)
            {
                mPictures.peakIndex = index;
                RepaintIfShowing();
            }
        }
        else if (std::abs(mPeak - oldPeak) > kVuMeterVisibleChange)
        {
            RepaintIfShowing();
        }
    }
}

void VuMeter::UpdateAfterChildrenLoading()
{
    const float length = Length();
    // The cursor size becomes a share of the meter's length: 3 pixels of 100 give 0.03. A
    // component without length yet gives 0 instead of dividing by it.
    mCursorFraction = length > 0.0f ? static_cast<float>(mPeakCursorSize) / length : 0.0f;
    // The edge follows the interface scale but never gets thinner than one pixel.
    mEdgePixels = std::max(1, static_cast<int32_t>(static_cast<float>(mEdgeSize) * GetScale()));
}

void VuMeter::UpdateChildrenBounds()
{
    mPictures.RefetchPeakFrames(*this);
    mEdgePixels = std::max(1, static_cast<int32_t>(static_cast<float>(mEdgeSize) * GetScale()));
}

void VuMeter::DrawBackground(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float lv = std::clamp(mLevel, 0.0f, 1.0f);
    const juce::Colour fill = GetBackground().GetColour();
    // The bar is painted only when the pictures drew nothing themselves.
    if (!mPictures.DrawBar(g, *this, mLevel, mVertical, mInvert))
    {
        juce::Rectangle<int> bar{0, 0, w, h};
        if (mPictures.imageCount <= 1)
        {
            // In a vertical meter 100 pixels high, a level of 0.25 gives a bar of 25 that starts
            // at y = 75, or at 0 when inverted.
            const auto bh = static_cast<int>(lv * static_cast<float>(h));
            const auto bw = static_cast<int>(lv * static_cast<float>(w));
            bar = mVertical ? juce::Rectangle<int>{0, mInvert ? 0 : h - bh, w, bh}
                            : juce::Rectangle<int>{mInvert ? w - bw : 0, 0, bw, h};
        }
        g.setColour(fill);
        g.fillRect(bar);
        // The default edge colour has an alpha of zero, so no edge line appears unless edge-color
        // is given.
        if (mEdgeColour.getAlpha() != 0)
        {
            g.setColour(mEdgeColour);
            if (mVertical)
                g.fillRect(0, mInvert ? bar.getHeight() - mEdgePixels : bar.getY(), w, mEdgePixels);
            else
                g.fillRect(mInvert ? bar.getX() : bar.getWidth() - mEdgePixels, 0, mEdgePixels, h);
        }
    }
    const float pk = std::clamp(mPeak, 0.0f, 1.0f);
    // A peak at or below the level would lie inside the bar and is left out.
    if (mShowPeak && pk > mLevel)
        mPictures.DrawPeak(g, *this, mPeak, mVertical, mCursorFraction, fill);
}

} // namespace Brenvik::JuceBrenvikLib
