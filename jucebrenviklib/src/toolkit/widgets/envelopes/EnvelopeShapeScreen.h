#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A small preview of an envelope shape chosen by the discrete "env-type"
// (through a shape order) and bent by "env-param"; a vertical drag moves
// "env-param-cont", 1/600 per pixel. The grain and trance-gate screens
// differ only in their shapes, their placement and their fill. The picture
// is sampled on the message thread, one sample per pixel column, and
// handed whole to the view's OpenGL pass, which draws it; painted in
// software when the view has no OpenGL.

// One OpenGL drawing of a shape screen, y upwards.
struct EnvelopeShapeFrame
{
    juce::Point<float> size;
    // The fill polygon, then the thick outline as a triangle strip.
    std::vector<float> fill;
    std::vector<float> outline;
    float baseline = 0.0f;
    float span = 0.0f;
    juce::Colour colour;
    float topAlpha = 0.0f;
};

class EnvelopeShapeScreen : public DeclarativeUI::SmartComponent, public IViewControlledWithParamList
{
public:
    enum Role : size_t
    {
        kEnvType = 0,
        kEnvParam,
        kEnvParamCont,
        kRoleCount,
    };
    static constexpr float kDragStep = 1.0f / 600.0f;

    // The entries of a "shape-order" text; throws CException with
    // tooMany followed by maxEntries and the rest of the message when it
    // has none or more than maxEntries. Entries that are no number are 0.
    static std::vector<int32_t> ParseShapeOrder(std::string_view text, size_t maxEntries,
                                                const std::string& tooMany);

    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void ParamChanged(uint32_t paramId) override;
    void DrawBackground(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // The OpenGL pass: the fill fading to the baseline, then the outline,
    // of the last picture handed over. Render thread.
    void RenderOpenGLContent() override;
    // Hands the render thread the picture as it now is. Message thread.
    void PublishFrame();
    EnvelopeShapeFrame TakeFrame();

    // Samples the shape again when something changed it.
    void RebuildIfDirty();
    // The shape's value (1 at the top of the span) at t (0 to 1) of the
    // usable width, x being the column in pixels.
    virtual float ShapeValue(int32_t shape, float p, float t, float x) const = 0;

    int32_t GetShape() const { return mShape; }
    float GetAmount() const { return mAmount; }
    bool IsDirty() const { return mDirty; }
    float GetBaseline() const { return mBaseline; }
    float GetSpan() const { return mSpan; }
    float GetMargin() const { return mMargin; }
    float GetUsableWidth() const { return mUsable; }
    const std::vector<int32_t>& GetShapeOrder() const { return mShapeOrder; }
    // (x, height above the bottom) per column, 0 to the width.
    const std::vector<juce::Point<float>>& GetSamples() const { return mSamples; }

protected:
    EnvelopeShapeScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                        std::vector<int32_t> shapeOrder, float topAlpha);

    // The "shape-order" of node, else 0 to shapeCount - 1; throws as
    // ParseShapeOrder.
    static std::vector<int32_t> ReadShapeOrder(const XmlNode* node, DeclarativeUI::SShared& shared,
                                               size_t shapeCount, const std::string& tooMany);
    // Sets the baseline and span for shape at the current height.
    virtual void PlaceVertically(int32_t shape);
    void SetPlacement(float baseline, float span)
    {
        mBaseline = baseline;
        mSpan = span;
    }

private:
    float RenderScale() const;
    bool DrawsWithOpenGL() const;
    // The drawable's fill ("bg-"), inherited from the parents: the shape's
    // colour.
    juce::Colour FillColour() const;

    std::vector<int32_t> mShapeOrder;
    float mTopAlpha;
    int32_t mShape = 0;
    float mAmount = 0.0f;
    bool mDirty = false;
    float mBaseline = 0.0f;
    float mSpan = 0.0f;
    float mMargin = 0.0f;
    float mUsable = 0.0f;
    std::vector<juce::Point<float>> mSamples;
    juce::Point<int> mLastMouse;
    std::mutex mFrameLock;
    EnvelopeShapeFrame mFrame;
};

} // namespace Brenvik::JuceBrenvikLib
