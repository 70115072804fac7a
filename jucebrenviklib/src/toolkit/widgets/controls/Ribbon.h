#pragma once

#include <cstdint>
#include <string>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A touch strip for one parameter that works from where it is pressed and
// springs back: the press counts as 0.5, sliding right or left raises or
// lowers the value, and release sends it back to 0.5. The "image" marker
// shows the touch and hides one second after the value rests at the centre.
// Element "ribbon". Message thread only.
class Ribbon : public DeclarativeUI::SmartComponent, public IViewControlled, public juce::Timer
{
public:
    static constexpr const char* kImageKey = "image";
    static constexpr int kHideDelayMs = 1000;

    Ribbon(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
           uint32_t paramId);
    ~Ribbon() override;

    // Throws CException without "param" or "image", or when the image is not found.
    static Ribbon* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void timerCallback() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void DrawBackground(juce::Graphics& g) override;

    bool IsMarkerVisible() const { return mMarkerVisible; }
    int GetPressX() const { return mPressX; }
    // The left edge the marker is drawn at now.
    int MarkerX();

private:
    float Value();
    // The marker's left edge for a touch at x.
    int MarkerXAt(float x);

    uint32_t mParamId;
    bool mMarkerVisible = false;
    int mPressX = -1;
    int mMarkerDragX = -1;
    bool mDragging = false;
    bool mPressed = false;
    bool mReturning = false;
};

} // namespace Brenvik::JuceBrenvikLib
