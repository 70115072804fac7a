#include "jucebrenviklib/src/toolkit/widgets/filterScreen/LoFiFilterScreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/basics/AudioHistoryBuffer.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr std::array<const char*, LoFiFilterScreen::kRoleCount> kRoleNames{
    "audio-input",   "audio-output",    "freq",           "freq-cont",        "jitter",
    "pre-filter-on", "pre-filter-freq", "post-filter-on", "post-filter-freq", "rate-by",
    "downsample",    "bit-depth",
};

constexpr int kIdleTickMs = 50;
// A resting spectrum woken sooner than this after its last look rests on.
constexpr std::chrono::milliseconds kQuietLookDelay{100};
// Of a full-scale signal, per bit and in all, as a converter's noise goes.
constexpr float kDbPerBit = 6.02f;
constexpr float kQuantisationOffsetDb = 1.76f;
// The analysis window of the live spectrum, in samples.
constexpr size_t kSpectrumWindow = 2048;
constexpr float kSpectrumLowHz = 20.0f;

bool IsRequired(size_t role)
{
    return role == LoFiFilterScreen::kFreq || role == LoFiFilterScreen::kFreqCont ||
           role == LoFiFilterScreen::kJitter;
}

} // namespace

LoFiFilterScreen::LoFiFilterScreen(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& ids)
    : SmartComponent(name), IViewControlledWithParamList(generator, ids, this)
{
    RegisterSlot(
        "SetDisplayMode", e_void_string,
        std::function<void(const std::string&)>([this](const std::string& mode) { SetDisplayMode(mode); }));
}

LoFiFilterScreen::~LoFiFilterScreen()
{
    StopResting();
    stopTimer();
}

LoFiFilterScreen* LoFiFilterScreen::Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids(kRoleCount, IViewControlled::kNoParamId);
    for (size_t role = 0; role < kRoleCount; ++role)
    {
        const auto found = std::find(parameters.names.begin(), parameters.names.end(), kRoleNames[role]);
        if (found != parameters.names.end())
            ids[role] = parameters.ids[static_cast<size_t>(found - parameters.names.begin())];
        else if (IsRequired(role))
            BRENVIK_THROW(std::string(kRoleNames[role]) + " param not defined");
    }
    auto screen = std::make_unique<LoFiFilterScreen>(name, shared.mGenerator, ids);
    screen->ReadAttributes(node, shared);
    for (const uint32_t id : ids)
        if (id != IViewControlled::kNoParamId)
            screen->ParamChanged(id);
    return screen.release();
}

void LoFiFilterScreen::ReadAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(node, shared);
    mNyquistColour.InitFromXML("nyquist-color", node, read.Style(), shared);
    mNyquistThickness = read.Number("nyquist-thickness", mNyquistThickness);
    mFilterCurveColour.InitFromXML("filter-curve-color", node, read.Style(), shared);
    // A hover colour shows only if entering and leaving repaint.
    if (mNyquistColour.hover || mFilterCurveColour.hover)
        setRepaintsOnMouseActivity(true);
    mFilterCurveThickness = read.Number("filter-curve-thickness", mFilterCurveThickness);
    mSpectrumColour = read.Colour("spectrum-color", mSpectrumColour);
    mReferenceRate = read.Number("reference-rate", mReferenceRate);
}

void LoFiFilterScreen::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback(
        "LoFiFilterScreen::ParamChanged",
        [&]
        {
            if (paramId == IViewControlled::kNoParamId)
                return;
            if (paramId == mParamIds[kAudioOutput])
            {
                BindStream();
                return;
            }
            const auto value = [this](size_t role) { return GetParameterControllerAt(role).GetValue(); };
            bool changed = false;
            const auto store = [&changed](auto& member, auto v)
            {
                if (v != member)
                {
                    member = v;
                    changed = true;
                }
            };
            if (paramId == mParamIds[kPreFilterOn])
                store(mPreFilterOn, value(kPreFilterOn) > 0.5f);
            else if (paramId == mParamIds[kPostFilterOn])
                store(mPostFilterOn, value(kPostFilterOn) > 0.5f);
            else if (paramId == mParamIds[kPreFilterFreq])
                store(mPreFilterOctaves, value(kPreFilterFreq) * 8.0f - 4.0f);
            else if (paramId == mParamIds[kPostFilterFreq])
                store(mPostFilterOctaves, value(kPostFilterFreq) * 8.0f - 4.0f);
            if (paramId == mParamIds[kFreq] || paramId == mParamIds[kRateBy] ||
                paramId == mParamIds[kDownsample])
            {
                const float before = mNyquistFrequency;
                UpdateNyquist();
                changed = changed || before != mNyquistFrequency;
            }
            if (paramId == mParamIds[kBitDepth])
            {
                const IParameterController& bits = GetParameterControllerAt(kBitDepth);
                store(mBitDepth, std::optional<float>(bits.GetMapping().ToPlain(bits.GetValue())));
            }
            if (changed)
                repaint();
        });
}

void LoFiFilterScreen::UpdateNyquist()
{
    const auto plain = [this](size_t role)
    {
        const IParameterController& controller = GetParameterControllerAt(role);
        return controller.GetMapping().ToPlain(controller.GetValue());
    };
    // "freq" is the reduced sample rate in Hz; with "rate-by" off, the
    // reference rate divided by "downsample" is.
    const bool byFrequency = mParamIds[kRateBy] == IViewControlled::kNoParamId ||
                             GetParameterControllerAt(kRateBy).GetValue() > 0.5f;
    float rate = 0.0f;
    if (!byFrequency && mParamIds[kDownsample] != IViewControlled::kNoParamId)
        rate = mReferenceRate / std::max(1.0f, plain(kDownsample));
    else if (mParamIds[kFreq] != IViewControlled::kNoParamId)
        rate = plain(kFreq);
    else
        return;
    mNyquistFrequency = rate * 0.5f;
}

std::optional<float> LoFiFilterScreen::GetNoiseFloorDb() const
{
    if (!mBitDepth)
        return std::nullopt;
    return -(kDbPerBit * *mBitDepth + kQuantisationOffsetDb);
}

juce::Colour LoFiFilterScreen::GetNyquistColour() const
{
    return mNyquistColour.Current(isEnabled(), isMouseOver());
}

juce::Colour LoFiFilterScreen::GetFilterCurveColour() const
{
    return mFilterCurveColour.Current(isEnabled(), isMouseOver());
}

float LoFiFilterScreen::LevelHeight(float db) const
{
    return std::clamp((db - kMinDb) / (kMaxDb - kMinDb), 0.0f, 1.0f) * static_cast<float>(getHeight());
}

void LoFiFilterScreen::BindStream()
{
    StopResting();
    mStream.reset();
    mQuietTicks = 0;
    const auto [data, size] = GetParameterControllerAt(kAudioOutput).GetData();
    uint64_t handle = 0;
    if (data != nullptr && size >= sizeof(handle))
    {
        std::memcpy(&handle, data, sizeof(handle));
        if (const std::shared_ptr<AudioHistoryBuffer> stream = AudioHistoryStreams::Find(handle))
        {
            mStream = stream;
            // What piled up while nobody read is no live picture.
            stream->Discard();
            FitSpectrum();
        }
    }
    UpdateTimer();
}

void LoFiFilterScreen::FitSpectrum()
{
    const std::shared_ptr<AudioHistoryBuffer> stream = mStream.lock();
    if (stream == nullptr || !(stream->GetRate() > 0.0f) || getWidth() < 2)
        return;
    mSpectrum.configuredWindowSize = kSpectrumWindow;
    mSpectrum.minFrequency = kSpectrumLowHz;
    mSpectrum.maxFrequency = 0.5f * stream->GetRate();
    mSpectrum.SetNumberOfPoints(static_cast<size_t>(getWidth()));
    mSpectrum.SetSampleRate(stream->GetRate());
    SetSpectrumAxis(mSpectrum.pointFrequencies, mSpectrum.LowFrequency(), mSpectrum.HighFrequency());
}

bool LoFiFilterScreen::PullStream()
{
    const std::shared_ptr<AudioHistoryBuffer> stream = mStream.lock();
    if (stream == nullptr)
        return false;
    if (stream->GetRate() > 0.0f && stream->GetRate() != mSpectrum.sampleRate)
        FitSpectrum();
    mStreamSamples.clear();
    stream->Read(mStreamSamples, stream->Available());
    const auto shown = [this] { return !mSpectrum.hasData.empty() && mSpectrum.hasData[0]; };
    const bool before = shown();
    const bool updated =
        !mStreamSamples.empty() && mSpectrum.PushSamples(0, mStreamSamples.data(), mStreamSamples.size());
    // Silence that has faded out draws nothing new.
    const bool changed = updated && (before || shown());
    if (changed)
        repaint();
    return changed;
}

void LoFiFilterScreen::UpdateTimer()
{
    int period = 0;
    if (!mStream.expired() && !mRest.IsResting() && isShowing())
        period = kStreamTickMs;
    else if (mIdlePending)
        period = kIdleTickMs;
    if (period == 0)
        stopTimer();
    else if (getTimerInterval() != period)
        startTimer(period);
}

void LoFiFilterScreen::Rest()
{
    if (mRest.Begin(mStream, *this, "LoFiFilterScreen::WakeFromStream", [this] { WakeFromStream(); }))
        UpdateTimer();
}

void LoFiFilterScreen::StopResting()
{
    mRest.End(mStream);
}

void LoFiFilterScreen::WakeFromStream()
{
    if (!mRest.Woken())
        return;
    if (!isShowing())
    {
        UpdateTimer();
        return;
    }
    // A silent engine writes at every block: the resting screen looks at
    // a quiet pace, without a timer of its own.
    const auto now = std::chrono::steady_clock::now();
    if (now - mLastLook < kQuietLookDelay)
    {
        Rest();
        return;
    }
    mLastLook = now;
    if (!PullStream())
    {
        Rest();
        return;
    }
    mQuietTicks = 0;
    UpdateTimer();
}

void LoFiFilterScreen::ShowingChanged(bool showing)
{
    StopResting();
    mQuietTicks = 0;
    // Shown again, only what comes from then on is drawn.
    if (const std::shared_ptr<AudioHistoryBuffer> stream = mStream.lock(); stream != nullptr && showing)
        stream->Discard();
    UpdateTimer();
    SmartComponent::ShowingChanged(showing);
}

void LoFiFilterScreen::SetDisplayMode(const std::string& mode)
{
    if (mode == "pre-filter" || mode == "post-filter")
    {
        mFilterDisplayMode = mode == "pre-filter" ? kPreFilter : kPostFilter;
        repaint();
    }
    else if (mode == "idle")
    {
        mIdlePending = true;
        mIdleSince = std::chrono::steady_clock::now();
        UpdateTimer();
    }
}

void LoFiFilterScreen::Tick(std::chrono::steady_clock::time_point now)
{
    if (!mIdlePending || now - mIdleSince < kIdleDelay)
        return;
    mIdlePending = false;
    mFilterDisplayMode = kIdle;
    UpdateTimer();
    repaint();
}

void LoFiFilterScreen::timerCallback()
{
    DeclarativeUI::GuardCallback("LoFiFilterScreen::timerCallback",
                                 [&]
                                 {
                                     const auto now = std::chrono::steady_clock::now();
                                     Tick(now);
                                     if (mStream.expired() || mRest.IsResting() || !isShowing())
                                         return;
                                     mLastLook = now;
                                     const bool drawn =
                                         PullStream() || (!mSpectrum.hasData.empty() && mSpectrum.hasData[0]);
                                     mQuietTicks = drawn ? 0 : mQuietTicks + 1;
                                     if (mQuietTicks >= kQuietAfterTicks)
                                         Rest();
                                 });
}

void LoFiFilterScreen::SetSpectrumAxis(std::vector<float> pointFrequencies, float minFrequency,
                                       float maxFrequency)
{
    if (!(minFrequency > 0.0f && minFrequency < maxFrequency))
        return;
    mPointFrequencies = std::move(pointFrequencies);
    mMinFrequency = minFrequency;
    mMaxFrequency = maxFrequency;
    mSpectrumAxis = true;
    repaint();
}

void LoFiFilterScreen::BuildOwnAxis()
{
    const auto n = static_cast<size_t>(std::max(0, getWidth()));
    mPointFrequencies.resize(n);
    const float logMin = std::log10(mMinFrequency);
    const float span = std::log10(mMaxFrequency) - logMin;
    for (size_t i = 0; i < n; ++i)
    {
        const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        mPointFrequencies[i] = std::pow(10.0f, logMin + t * span);
    }
}

void LoFiFilterScreen::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    if (!mStream.expired())
        FitSpectrum();
    else if (!mSpectrumAxis)
        BuildOwnAxis();
    repaint();
}

std::vector<float> LoFiFilterScreen::FilterCurve(float octaves) const
{
    const double fc = std::clamp(mNyquistFrequency * std::exp2(octaves), mMinFrequency, mMaxFrequency);
    const double fc4 = fc * fc * fc * fc;
    const auto h = static_cast<float>(getHeight());
    std::vector<float> heights(mPointFrequencies.size());
    for (size_t i = 0; i < heights.size(); ++i)
    {
        const double f = mPointFrequencies[i];
        // A second-order low-pass's power in dB over 6: 0 dB at 90 % of the
        // height, -6 dB at the bottom.
        const double level = std::log10(fc4 / (f * f * f * f + fc4)) * 1.6666667 + 1.0;
        heights[i] = static_cast<float>(level) * 0.9f * h;
    }
    return heights;
}

float LoFiFilterScreen::NyquistX() const
{
    const auto last = static_cast<float>(std::max<size_t>(mPointFrequencies.size(), 1) - 1);
    return last * std::log10(mNyquistFrequency / mMinFrequency) / std::log10(mMaxFrequency / mMinFrequency);
}

void LoFiFilterScreen::DrawBackground(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    g.setColour(GetBackgroundFillColour());
    g.fillRect(getLocalBounds());
    if (mPointFrequencies.empty())
        return;
    const float scale = GetScale() > 0.0f ? GetScale() : 1.0f;
    const float xStep =
        mPointFrequencies.size() > 1 ? w / static_cast<float>(mPointFrequencies.size() - 1) : 0.0f;
    // The live output under the lines: what the reduction does to it.
    if (!mStream.expired() && !mSpectrum.hasData.empty() && mSpectrum.hasData[0])
    {
        const std::vector<float>& levels = mSpectrum.levelsDb[0];
        const size_t count = std::min(levels.size(), mPointFrequencies.size());
        if (count > 1)
        {
            juce::Path area;
            area.startNewSubPath(0.0f, h);
            for (size_t i = 0; i < count; ++i)
                area.lineTo(static_cast<float>(i) * xStep, h - LevelHeight(levels[i]));
            area.lineTo(static_cast<float>(count - 1) * xStep, h);
            area.closeSubPath();
            g.setColour(mSpectrumColour.withMultipliedAlpha(0.35f));
            g.fillPath(area);
        }
    }
    const auto curvePath = [&](float octaves)
    {
        const std::vector<float> heights = FilterCurve(octaves);
        juce::Path path;
        for (size_t i = 0; i < heights.size(); ++i)
        {
            const juce::Point<float> at{static_cast<float>(i) * xStep, h - heights[i]};
            if (i == 0)
                path.startNewSubPath(at);
            else
                path.lineTo(at);
        }
        return path;
    };
    const juce::Colour curveColour = GetFilterCurveColour();
    const juce::PathStrokeType stroke(mFilterCurveThickness * scale, juce::PathStrokeType::curved,
                                      juce::PathStrokeType::butt);
    const auto drawPost = [&]
    {
        if (!mPostFilterOn)
            return;
        const juce::Path line = curvePath(mPostFilterOctaves);
        juce::Path area(line);
        area.lineTo(w, h);
        area.lineTo(0.0f, h);
        area.closeSubPath();
        // Strongest at the top, clear below the lowest 15 %.
        const auto alpha = static_cast<uint8_t>(0.2f * curveColour.getAlpha());
        g.setGradientFill(juce::ColourGradient(curveColour.withAlpha(alpha), 0.0f, 0.0f,
                                               curveColour.withAlpha(static_cast<uint8_t>(0)), 0.0f,
                                               0.85f * h, false));
        g.fillPath(area);
        const bool behind = mFilterDisplayMode == kPreFilter && mPreFilterOn;
        g.setColour(curveColour.withMultipliedAlpha(behind ? 0.5f : 1.0f));
        g.strokePath(line, stroke);
    };
    if (mFilterDisplayMode == kPreFilter)
    {
        drawPost();
        if (mPreFilterOn)
        {
            g.setColour(curveColour);
            g.strokePath(curvePath(mPreFilterOctaves), stroke);
        }
    }
    else
    {
        if (mPreFilterOn)
        {
            g.setColour(curveColour.withMultipliedAlpha(0.25f));
            g.strokePath(curvePath(mPreFilterOctaves), stroke);
        }
        drawPost();
    }
    const float t = mNyquistThickness * scale;
    const juce::Colour nyquistColour = GetNyquistColour();
    g.setColour(nyquistColour);
    g.fillRect(NyquistX() * xStep - t / 2.0f, 0.0f, t, h);
    // The bits' noise: the fewer bits, the higher it lies.
    if (const std::optional<float> floor = GetNoiseFloorDb())
    {
        g.setColour(nyquistColour.withMultipliedAlpha(0.6f));
        g.fillRect(0.0f, h - LevelHeight(*floor) - t / 2.0f, w, t);
    }
}

void LoFiFilterScreen::mouseDown(const juce::MouseEvent& e)
{
    mDrag.Start(e.getPosition());
    e.source.enableUnboundedMouseMovement(true, false);
}

void LoFiFilterScreen::mouseDrag(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("LoFiFilterScreen::mouseDrag",
                                 [&]
                                 {
                                     const std::optional<AxisLockedDrag::Move> move =
                                         mDrag.Drag(e.getPosition());
                                     if (!move || move->delta == 0)
                                         return;
                                     const size_t role = move->horizontal ? kFreqCont : kJitter;
                                     if (IParameterController* controller = FindControllerAt(role))
                                         AxisLockedDrag::Nudge(*controller, move->delta);
                                 });
}

void LoFiFilterScreen::mouseUp(const juce::MouseEvent& e)
{
    mDrag.End();
    SmartComponent::mouseUp(e);
    EndUnboundedMouseDrag(e, {}, false);
}

} // namespace Brenvik::JuceBrenvikLib
