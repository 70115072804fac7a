#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/widgets/meters/IVuMeter.h"

namespace Brenvik::JuceBrenvikLib
{

namespace VuMeterViews
{

// One frame of a peak strip and where it lies along the meter, as fractions
// of the length from the top (vertical) or the left.
struct PeakFrame
{
    juce::Image image;
    float offset = 0.0f;
    float size = 1.0f;
};

// The pictures of an image meter: a foreground strip of imageCount frames
// chosen by the level (or one picture cut at the level) and a peak strip
// placed along the meter (or one peak picture cut at the peak).
struct MeterPictures
{
    static constexpr const char* kForegroundKey = "fg-image";
    static constexpr const char* kPeakKey = "peak-image";

    int32_t imageCount = 0;
    int32_t currentFrame = 1;
    std::vector<PeakFrame> peakFrames;
    int32_t peakIndex = -1;

    // max(0, min(N - 1, trunc(N x))).
    int32_t FrameOf(float x) const;
    // The peak picture a foreground implies: itself for fewer than two
    // frames, else the count before the extension ("meter12.png"), or
    // "name[12]" for a strip resource when stripResource allows it.
    static std::string DefaultPeakName(const std::string& foreground, int32_t count, bool stripResource);
    // Finds the pictures on component. Throws CException ("Can't find
    // image ... for vumeter <name>") when one cannot be found.
    void Load(DeclarativeUI::SmartComponent& component, const std::string& foreground, std::string peak,
              int32_t overlap, bool vertical);
    // The peak frames at the component's current scale.
    void RefetchPeakFrames(DeclarativeUI::SmartComponent& component);
    // The bar: the level's strip frame over the whole component, or the
    // picture cut at level. False when there is no foreground picture.
    bool DrawBar(juce::Graphics& g, DeclarativeUI::SmartComponent& component, float level, bool vertical,
                 bool invert) const;
    // The peak above the level: its strip frame, else a cursor (a cell of
    // the strip, or cursorFraction of the length ending at the peak) drawn
    // from the peak picture, else filled with fill when given.
    void DrawPeak(juce::Graphics& g, DeclarativeUI::SmartComponent& component, float peak, bool vertical,
                  float cursorFraction, std::optional<juce::Colour> fill) const;
};

} // namespace VuMeterViews

// The level meter drawn from pictures over the meter base: a frame of the
// foreground strip chosen by the level, or the foreground cut at the level,
// and the peak as a frame of the peak strip or a cut of the peak picture.
// Element "imagevumeter".
class ImageVuMeter : public IVuMeter
{
public:
    using IVuMeter::IVuMeter;
    ~ImageVuMeter() override;

    // Throws CException for a picture that cannot be found and the base's errors.
    static ImageVuMeter* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    void SetAttributes(const XmlNode* node, DeclarativeUI::SShared& shared) override;
    bool NeedsRepaint(bool isPeak, float oldValue, float newValue) const override;
    void OnLevelChanged() override;
    void OnPeakChanged() override;
    void DrawBackground(juce::Graphics& g) override;

    const VuMeterViews::MeterPictures& GetPictures() const { return mPictures; }

private:
    VuMeterViews::MeterPictures mPictures;
};

} // namespace Brenvik::JuceBrenvikLib
