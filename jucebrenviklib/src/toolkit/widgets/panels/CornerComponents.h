#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
class UIBuilder;
} // namespace DeclarativeUI

class IWindowResizer;

// The size limits a corner drag keeps to; an aspect ratio of 0 is free.
struct CornerSizeConstraints
{
    static constexpr int32_t kUnlimited = 0x3FFFFFFF;
    int32_t minWidth = 0;
    int32_t maxWidth = kUnlimited;
    int32_t minHeight = 0;
    int32_t maxHeight = kUnlimited;
    double aspectRatio = 0.0;
};

// Gives target the requested position and the requested size clamped to the
// limits, the side that the request stretches least following the other
// when a ratio is kept.
void ConstrainAndSetBounds(const CornerSizeConstraints& constraints, juce::Component& target, int x, int y,
                           int width, int height);
// The size ConstrainAndSetBounds gives a target now of current size.
juce::Point<int> ConstrainSize(const CornerSizeConstraints& constraints, juce::Point<int> current, int width,
                               int height);

// The lowest bottom edge of the displays' user areas, and the top edge of
// component on screen.
int32_t CornerScreenBottom();
int32_t CornerScreenTop(const juce::Component& component);

// The grip ("scalecornercomponent") that scales the editor from its
// bottom-right corner: the parent keeps its shape between min-scale and
// scale 1 and never reaches below the screen, and on release the editor
// takes the nearest declared resolution. Message thread only.
class ScaleCornerComponent : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::ISmartComponentListener
{
public:
    ScaleCornerComponent(const std::string& name, DeclarativeUI::UIBuilder& builder,
                         std::vector<std::string> resizerNames, float minScale);
    ~ScaleCornerComponent() override;

    // Throws CException on a bad "min-scale".
    static ScaleCornerComponent* Create(const XmlNode* node, const std::string& name,
                                        DeclarativeUI::SShared& shared, DeclarativeUI::UIBuilder& builder);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;

    const CornerSizeConstraints& GetConstraints() const { return mConstraints; }
    int32_t GetInitialWidth() const { return mInitialWidth; }
    const std::vector<IWindowResizer*>& GetResizers() const { return mResizers; }

protected:
    // Where the screen ends below the parent; a seam for tests.
    virtual int32_t GetRoomBelow(const juce::Component& parent) const;

private:
    juce::Rectangle<float> mDownBounds;
    int32_t mInitialWidth = 0;
    float mMinScale = 0.25f;
    CornerSizeConstraints mConstraints;
    DeclarativeUI::UIBuilder& mBuilder;
    std::vector<IWindowResizer*> mResizers;
    std::vector<std::string> mResizerNames;
};

// The grip ("resizablecornercomponent") that resizes its parent freely,
// keeping its shape, or along one axis, between the limits of the view
// XML and never below the screen. Message thread only.
class ResizableCornerComponent : public DeclarativeUI::SmartComponent,
                                 public DeclarativeUI::ISmartComponentListener
{
public:
    enum class Mode
    {
        Free,
        Uniform,
        Vertical,
        Horizontal,
    };

    ResizableCornerComponent(const std::string& name, Mode mode, int32_t minWidth, int32_t minHeight,
                             int32_t maxHeight);
    ~ResizableCornerComponent() override;

    // Throws CException on a bad limit expression.
    static ResizableCornerComponent* Create(const XmlNode* node, const std::string& name,
                                            DeclarativeUI::SShared& shared);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent&) override {}
    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;

    const CornerSizeConstraints& GetConstraints() const { return mConstraints; }

protected:
    virtual int32_t GetRoomBelow(const juce::Component& parent) const;

private:
    juce::Rectangle<int> mDownBounds;
    bool mUniform = false;
    bool mVerticalOnly = false;
    bool mHorizontalOnly = false;
    int32_t mResizeMinWidth = 0;
    int32_t mResizeMinHeight = 0;
    int32_t mResizeMaxHeight = CornerSizeConstraints::kUnlimited;
    CornerSizeConstraints mConstraints;
};

} // namespace Brenvik::JuceBrenvikLib
