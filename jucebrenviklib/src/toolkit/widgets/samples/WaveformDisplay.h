#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// One period of a basic oscillator shape (element "waveformdisplay"): the
// parameter titled "WaveForm" picks sine, triangle, rising saw, falling saw
// or square, the one titled "Phase" shifts the period's start. Drawn from
// the shape formulas, one value per pixel column, with a glowing stroke and
// a translucent fill below. Message thread only.
class WaveformDisplay : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    enum Shape : int32_t
    {
        kSine = 0,
        kTriangle,
        kRisingSaw,
        kFallingSaw,
        kSquare,
    };

    // Throws CException when some parameter has no title.
    static WaveformDisplay* Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared);
    WaveformDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& paramIds, const std::vector<std::string>& paramTitles);
    ~WaveformDisplay() override;

    // The values of the columns, -1 to 1 for the known shapes; empty for
    // another index or no column.
    static std::vector<float> ComputeValues(int32_t shape, int32_t columns, float phase, bool centered);

    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;
    void ParamChanged(uint32_t paramId) override;

    int32_t GetWaveformIndex() const { return mWaveformIndex; }
    float GetPhase() const { return mPhase; }
    // The stroke and glow at the current height.
    float GetStrokeThickness() const { return 6.0f * Scale(); }
    float GetGlowSize() const { return 32.0f * Scale(); }

private:
    float Scale() const;

    std::map<uint32_t, std::string> mParamTitles;
    float mPhase = 0.0f;
    int32_t mWaveformIndex = 0;
    juce::Colour mAxisColour{0xFF000000u};
    juce::Colour mWaveColour{0xFF7F0000u};
    bool mCentered = true;
    int32_t mReferenceHeight = 0;
};

} // namespace Brenvik::JuceBrenvikLib
