#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basictools/math/mapping/PotardMapping.h"
#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A graduated scale along one axis: main ticks with value labels and
// optional smaller sub-ticks, spaced by a knob mapping (a parameter's,
// borrowed once, or one of its own attributes; linear 0 to 1 by default).
// Only draws. Element "graduation". Message thread only.
class GraduationComponent : public DeclarativeUI::SmartComponent
{
public:
    enum GraduationStyle : int32_t
    {
        BottomToTop = 0,
        TopToBottom = 1,
        LeftToRight = 2,
        RightToLeft = 3,
    };

    struct Graduation
    {
        float position; // pixels from the top or left edge
        float value;    // already times the label factor
    };

    explicit GraduationComponent(const std::string& name);

    static GraduationComponent* Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared);

    // Throws CException on conflicting mapping attributes, an unknown style
    // or a step that is not above 0.
    void PostInitFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;

    // Rebuilds both lists from the size, the scale and the settings.
    void ComputeGraduations();

    const std::vector<Graduation>& GetGraduations() const { return mGraduations; }
    const std::vector<float>& GetSubGraduations() const { return mSubGraduations; }
    const MappingTools::PotardMapping& GetMapping() const { return mMapping; }
    GraduationStyle GetStyle() const { return mScaleStyle; }
    // The label text of a value.
    std::string LabelOf(float value) const;

private:
    float ValueAt(float normalised) const;
    float FractionOf(float value) const;

    int32_t mAxisPadding = 0;
    MappingTools::PotardMapping mMapping;
    float mGraduationStep = 0.1f;
    float mSubGraduationStep = 0.0f;
    bool mHasSubGraduations = false;
    GraduationStyle mScaleStyle = BottomToTop;
    float mLabelFactor = 1.0f;
    int32_t mMinDistance = 15;
    int32_t mSubGraduationMinDistance = 5;
    bool mDrawText = true;
    float mGraduationLineWidth = 8.0f;
    float mSubGraduationLineWidth = 6.0f;
    float mGraduationLineDistance = 4.0f;
    uint32_t mGraduationColour = 0;
    bool mHasGraduationColour = false;
    std::vector<Graduation> mGraduations;
    std::vector<float> mSubGraduations;
};

} // namespace Brenvik::JuceBrenvikLib
