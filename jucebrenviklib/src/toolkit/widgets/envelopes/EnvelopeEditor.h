#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A five-point envelope whose levels and segment times are eleven
// normalised parameters (element "envelopeeditor"): start level, three
// timed segments to their levels, a sustain, a release to the end level,
// and a second release time shown while the release selector is not 0.
// Points are dragged; each press to release is one gesture on the held
// point's parameters. Message thread only.
class EnvelopeEditor : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    static constexpr size_t kParamCount = 11;
    static constexpr float kSustainGap = 0.2f;

    EnvelopeEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& ids);
    // Throws CException without eleven parameters.
    static EnvelopeEditor* Create(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void DrawBackground(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

    // Point i (0 to 4) in value units.
    juce::Point<float> GetPoint(size_t i) const { return {mX[i], mLevels[i]}; }
    juce::Point<int> ToPixel(juce::Point<float> value) const;
    juce::Point<float> ToValue(juce::Point<float> pixel) const;
    // 1 to 5 while a point is held, -1 otherwise.
    int32_t GetSelectedPoint() const { return mSelected; }

private:
    bool MouseRefused() const;
    float Read(size_t index) const;
    void Write(size_t index, float value);
    std::vector<size_t> HeldParams() const;

    std::array<float, 4> mTimes{};
    std::array<float, 5> mLevels{};
    std::array<float, 5> mX{};
    int32_t mSelector = 0;
    juce::Colour mLineColour{0x00000000u};
    int32_t mPrecision = -1;
    int32_t mFineTunePrecision = -5;
    int32_t mDragPrecision = -1;
    bool mFifthLevelLocked = false;
    int32_t mSelected = -1;
    juce::Point<float> mPressPoint;
    juce::Point<float> mPressPointer;
    int32_t mDiameter = 0;
};

// A vector envelope: five points in a square parameter space drawn turned
// by 45 degrees, joined by four segments that can be highlighted from
// outside (element "envelopemixer"). Optionally writes the four bilinear
// weights of the dragged point's position. Message thread only.
class EnvelopeMixer : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    static constexpr size_t kPointCount = 5;

    EnvelopeMixer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<uint32_t>& ids);
    // Throws CException for an unresolved X or Y, a list too short for the
    // weights, or a point image that cannot be found.
    static EnvelopeMixer* Create(const XmlNode* node, const std::string& name,
                                 DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void DrawBackground(juce::Graphics& g) override;
    void UpdateAfterChildrenLoading() override;

    // The weights of the corners (0, 0), (1, 0), (1, 1) and (0, 1) at (x, y).
    static std::array<float, 4> Weights(float x, float y);
    juce::Point<int> ToPixel(juce::Point<float> point) const;
    juce::Point<float> ToPoint(juce::Point<float> pixel) const;
    juce::Point<float> GetPoint(size_t k) const { return {mX[k], mY[k]}; }
    void SetSegmentHighlighted(size_t segment, bool highlighted);
    // The segment (0 to 3) drawn in the highlight colour; -1 for none.
    int32_t GetHighlightedSegment() const;
    int32_t GetSelectedPoint() const { return mSelected; }

private:
    bool MouseRefused() const;
    float Read(size_t index) const;
    void Write(size_t index, float value);

    std::array<float, kPointCount> mX{};
    std::array<float, kPointCount> mY{};
    std::vector<std::string> mImagePaths;
    int32_t mPrecision = -1;
    int32_t mFineTunePrecision = -5;
    int32_t mDragPrecision = -1;
    juce::Point<float> mPressPoint;
    juce::Point<float> mPressPointer;
    std::array<bool, 4> mHighlighted{};
    int32_t mSelected = -1;
    juce::Colour mLineColour{0x00000000u};
    juce::Colour mHighlightColour{0x00000000u};
    float mImageWidthRatio = 0.0f;
    float mImageHeightRatio = 0.0f;
    bool mComputeWeights = false;
};

} // namespace Brenvik::JuceBrenvikLib
