#pragma once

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

// A read-only view of a curve held in a data parameter, one float per
// point from -1 (bottom) to 1 (top) (element "curve-small-view"). It can
// show the curve as a staircase ("Quantization"), light the part that a
// playing position passed recently ("Tracking", shown while "Active" is
// above 0), and draw the recent positions of up to 32 sources as fading
// trails ("Remanence"). Parameters are bound by their names. Message
// thread only.
class CurveSmallView : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    enum Role : size_t
    {
        kCurve = 0,
        kTracking,
        kRemanence,
        kQuantization,
        kActive,
        kRoleCount
    };
    static constexpr size_t kRemanenceRecords = 32;
    static constexpr int32_t kMaxAge = 100;

    // Names outside the roles are logged and ignored.
    CurveSmallView(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& paramIds, const std::vector<std::string>& names,
                   juce::Colour colour);
    ~CurveSmallView() override;

    static CurveSmallView* Create(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared);

    // Throws CException without a curve parameter.
    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;
    void ParamChanged(uint32_t paramId) override;

    // Whether the curve parameter holds exactly N floats; logs why not.
    bool IsCurveParamDataValid();
    void UpdateRemanence();

    // y in pixels of curve value v.
    float PixelY(float v) const;
    // The point index shown at i with the quantization.
    size_t QuantizedIndex(size_t i) const;
    int32_t GetQuantizationSteps() const { return mSteps; }
    size_t GetPointCount() const { return mPointCount; }
    const std::vector<int32_t>& GetAges() const { return mAges; }
    int32_t GetTrackingDirection() const { return mDirection; }
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    const std::vector<juce::Path>& GetTrailPaths() const { return mTrails; }
    const juce::Path& GetMarkerPath() const { return mMarkerPath; }
    juce::Colour GetLightColour() const { return mLightColour; }

protected:
    IParameterController* RoleController(size_t role) const;
    // Binds role to the parameter at position when no parameter took it.
    void BindRoleIfAbsent(size_t role, size_t position);
    // The steps the quantization parameter chooses; 0 without it.
    void TakeQuantizationSteps();
    // The curve parameter's values into the curve read by the paths and
    // the remanence; false, with nothing read, when they are no whole
    // curve.
    bool ReadCurve();
    float ReferenceScale() const;

    size_t mPointCount = 0;
    int32_t mReferenceHeight = 0;
    juce::Colour mColour;
    juce::Colour mLightColour;
    std::vector<float> mCurve;
    juce::Path mCurvePath;
    juce::Path mMarkerPath;
    std::vector<juce::Path> mTrails;

private:
    std::vector<float> ReadFloats(IParameterController& controller) const;
    void UpdateTracking();
    void RebuildGradient();

    std::vector<int32_t> mRoleIds;
    float mHalfSpan = 0.0f;
    size_t mRecordLength = 0;
    int32_t mSteps = 0;
    std::vector<int32_t> mAges;
    size_t mLastTrackingIndex = 0;
    int32_t mDirection = 0;
    juce::ColourGradient mGradient;
    bool mGradientShown = true;
};

} // namespace Brenvik::JuceBrenvikLib
