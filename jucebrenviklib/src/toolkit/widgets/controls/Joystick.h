#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basictools/math/mapping/PotardMapping.h"
#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The X/Y pad: one relative drag moves two parameters, X to the right and Y
// upwards. It shows one frame of an n x n grid of pre-rendered frames,
// chosen from both values, in a square layout or, with "rotate", in a
// diamond (the values (0, 0) on the left corner, (1, 1) on the right).
// Element "joystick". Message thread only.
class Joystick : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    static constexpr const char* kImageKey = "image";

    // paramIds: X, then Y, then any others, which are bound but unused.
    // Throws CException with fewer than two parameters, and the binding's
    // errors.
    Joystick(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             const std::vector<uint32_t>& paramIds, int32_t imageCount, bool rotate);
    ~Joystick() override;

    // Throws CException on a bad description or an image it cannot find.
    static Joystick* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void DrawBackground(juce::Graphics& g) override;

    // A pointer movement in pixels as a movement in parameter space.
    virtual void TransformDragDelta(float& dx, float& dy) const;
    // One line: both display values.
    void GetTooltipLines(std::vector<TooltipLine>& lines) override;
    void ParamChanged(uint32_t paramId) override;
    // The value text of the axis (0 X, 1 Y) of that parameter.
    std::string GetWidgetValueText(uint32_t paramId) override;
    // The display value of axis 0 (X) or 1 (Y) with its mapping's
    // precision; any other axis gives 0 at X's precision.
    std::string GetValueText(int32_t axis);

    // The frame, from 1, that the values x and y show.
    int32_t GetFrameIndex(float x, float y);
    int32_t GetFrameIndex() const { return mFrameIndex; }
    int32_t GetImageCount() const { return mImageCount; }
    bool IsRotated() const { return mRotate; }
    const MappingTools::PotardMapping& GetMappingX() const { return mMappingX; }
    const MappingTools::PotardMapping& GetMappingY() const { return mMappingY; }

private:
    IParameterController& Axis(size_t axis) { return GetParameterControllerAt(axis); }
    float DisplayValue(size_t axis);
    bool MouseDisabled() const;
    bool LearnEngaged();
    // Sizes the widget from the shown frame where its size is not set.
    void SetSizeFromImage(const std::string& key);
    const juce::Image& Frame(int32_t frame);

    int32_t mImageCount = 0;
    float mGuiOldValueNormalizedX = 0.5f;
    float mGuiOldValueNormalizedY = 0.5f;
    int32_t mFrameIndex = 1;
    std::vector<uint32_t> mParamIds;
    MappingTools::PotardMapping mMappingX;
    MappingTools::PotardMapping mMappingY;
    bool mRotate = false;
};

} // namespace Brenvik::JuceBrenvikLib
