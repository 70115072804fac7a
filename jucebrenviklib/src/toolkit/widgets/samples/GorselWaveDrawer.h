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

// A row of slider pictures, one per bound parameter, each higher the larger
// its value, on a track that slants 1.5 % to the right downwards. A press or
// drag anywhere sets the nearest slider from the mouse height; holding
// Command keeps the drag on the slider it started on. With a slider count
// other than the number of parameters the drawer only shows its sliders
// half-way. Element "gorsel-wavedrawer". Message thread only.
class GorselWaveDrawer : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    GorselWaveDrawer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& paramIds, int32_t sliderCount, std::string imageName);
    ~GorselWaveDrawer() override;

    // Throws CException without "image" or "nb-sliders", for a slider count
    // outside 1..4096 and the binding's errors.
    static GorselWaveDrawer* Create(const XmlNode* node, const std::string& name,
                                    DeclarativeUI::SShared& shared);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    // Throws CException when a slider picture cannot be found.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void ParamChanged(uint32_t paramId) override;

    void UpdateSlider(uint32_t paramId);
    int32_t NearestSlider(float x, float y) const;

    bool IsInert() const { return mInert; }
    int32_t GetReferenceWidth() const { return mReferenceWidth; }
    // The slider of slider index i (from 0); null before building.
    DeclarativeUI::SmartComponent* GetSlider(int32_t i) const;
    int32_t GetBaseX(int32_t i) const;

private:
    // The slider a press or drag with modifiers works on.
    int32_t ChooseSlider(float x, float y, juce::ModifierKeys modifiers);
    void SetSliderValue(int32_t slider, float value);
    float ValueAt(float y) const;
    bool CanLayOut() const { return mBuilt && mReferenceWidth > 0 && getWidth() > 0 && getHeight() > 0; }

    std::vector<uint32_t> mParamIds;
    int32_t mSliderCount = 0;
    bool mBuilt = false;
    bool mInert = false;
    int32_t mReferenceWidth = 0;
    std::string mImageName;
    std::map<uint32_t, DeclarativeUI::SmartComponent*> mSliders;
    std::map<uint32_t, int32_t> mBaseX;
    int32_t mLockedSlider = -1;
};

} // namespace Brenvik::JuceBrenvikLib
