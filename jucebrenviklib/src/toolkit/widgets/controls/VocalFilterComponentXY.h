#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The round pad of the vocal filter: a dot dragged inside a disc writes its
// horizontal and vertical position (upwards) into two parameters; a ring
// through the dot shows its distance from the centre. Children declared in
// the view are resized with it. Element "vocalfilter". Message thread only.
class VocalFilterComponentXY : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    static constexpr float kDotDiameter = 24.0f;
    static constexpr float kInitialPosition = 0.6f;

    // paramIds: the horizontal, then the vertical parameter. Throws
    // CException with fewer than two.
    VocalFilterComponentXY(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds);
    ~VocalFilterComponentXY() override;

    static VocalFilterComponentXY* Create(const XmlNode* node, const std::string& name,
                                          DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    // Every bound parameter back to its default, then the bound children.
    void ResetAllParams(bool notify) override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;
    bool RegisterSlotImpl(const std::string& name) override;

    // The "initcurrentxy" slot: a pad still at the very centre, outside a
    // preset load, moves to (0.6, 0.6).
    void InitCurrentXY();
    // Answers whether a preset is being loaded; the editor's preset manager
    // by default, none without one.
    void SetPresetLoadingQuery(std::function<bool()> query) { mIsLoadingPreset = std::move(query); }

    float GetDotX() const { return mDotX; }
    float GetDotY() const { return mDotY; }
    int GetReferenceHeight() const { return mReferenceHeight; }
    // The drawing scale: the height over the height the children were laid
    // out for; 1 before then.
    float GetDrawScale() const;

private:
    IParameterController& Axis(size_t axis) { return GetParameterControllerAt(axis); }

    float mDotX = 0.5f;
    float mDotY = 0.5f;
    bool mPressed = false;
    int mReferenceHeight = 0;
    std::function<bool()> mIsLoadingPreset;
};

} // namespace Brenvik::JuceBrenvikLib
