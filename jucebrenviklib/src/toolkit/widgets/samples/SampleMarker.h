#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A transparent overlay over a sample view that shows and drags the sample
// start and end and the loop start and end (normalised parameters told
// apart by their titles), and shows a tune and a feedback position. It keeps
// the markers in order with a minimum gap, both while dragging and when the
// parameters change from elsewhere, and follows the views' zoom window
// through "NewZoom". Clicks beside the markers reach the components below.
// Element "samplemarker". Drawn in the OpenGL pass from a picture built on
// the message thread; painted the same in software without a context.
class SampleMarker : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    enum Role
    {
        kSampleStart = 0,
        kSampleEnd,
        kLoopStart,
        kLoopEnd,
        kLoopActive,
        kTunePosition,
        kFeedback,
        kRoleCount
    };
    static constexpr int kNoMarker = 4;

    struct Settings
    {
        int32_t minLoopFrames = 0;
        float minLoopMs = 1.0f;
        float handleRatio = 0.15f;
        juce::Colour sampleColour{0xFFFFFFFFu};
        juce::Colour loopColour{0xFFFFFFFFu};
        juce::Colour hoverColour{0x00FFFFFFu};
        juce::Colour loopFillColour{0x00FFFFFFu};
        bool fillOutside = true;
        bool hideInactiveLoop = false;
        bool preserveLoopSize = false;
        bool bottomLine = false;
        bool fullLoopHandles = false;
    };

    // One filled shape of the picture, in pixels, y down.
    struct Shape
    {
        std::vector<juce::Point<float>> points;
        juce::Colour colour;
    };

    SampleMarker(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds, const std::vector<std::string>& titles,
                 Settings settings);
    ~SampleMarker() override;

    // Throws CException without parameters or with both minimum lengths.
    static SampleMarker* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    bool IsRenderedWithOpenGL() const override { return true; }
    bool hitTest(int x, int y) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;
    void RenderOpenGLContent() override;
    void ParamChanged(uint32_t paramId) override;
    // The four colours can be read and set at run time.
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    // The constraint pass for a value arriving from outside.
    void ApplyMarkerValue(int32_t paramId, bool forced, float value);
    int FindMarkerAt(float px, float py) const;

    float GetMarkerValue(int marker) const { return mValues[static_cast<size_t>(marker)]; }
    float GetMinimumGap() const { return mMinimumGap; }
    int GetHovered() const { return mHovered; }
    // What both renderers draw, rebuilt on every change.
    std::vector<Shape> MakePicture() const;

private:
    float PixelOf(float value) const;
    float ValueOf(float pixel) const;
    bool IsBound(int role) const { return mRoles[static_cast<size_t>(role)] >= 0; }
    bool LoopHidden() const { return mSettings.hideInactiveLoop && !mLoopActive; }
    // Writes the role's parameter without echo; nothing for an unbound role.
    void WriteRole(int role, float value, bool notify = false);
    float ReadRole(int role) const;
    void BuildHandle(int marker);
    void RebuildHandles();
    void Changed();

    Settings mSettings;
    std::array<float, 4> mValues{0.0f, 1.0f, 0.0f, 1.0f};
    std::array<std::array<juce::Point<float>, 3>, 4> mHandles{};
    std::array<int32_t, kRoleCount> mRoles{};
    int mHovered = kNoMarker;
    float mTunePosition = 0.5f;
    float mFeedbackPosition = 0.0f;
    float mZoomStart = 0.0f;
    float mZoomWidth = 1.0f;
    float mMinimumGap = 0.0f;
    bool mLoopActive = false;
    bool mUpdateLock = false;
    bool mLoopMovedWhileInactive = false;
    float mLoopSize = 0.0f;
    bool mConstraintsOff = false;
    boost::signals2::signal<void(double, double)> mOptimalZoom;
    // Written on the message thread, copied by the render thread.
    std::mutex mPictureLock;
    std::shared_ptr<const std::vector<Shape>> mPicture;
};

} // namespace Brenvik::JuceBrenvikLib
