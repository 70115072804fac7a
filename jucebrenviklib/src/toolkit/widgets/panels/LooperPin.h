#pragma once

#include <cstdint>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The look and the rules of a loop section shown by two pins, read from the
// element of the editor that derives from it.
struct LooperPinAttributes
{
    // Pin side as a fraction of the editor's height.
    float pinSize = 0.07f;
    juce::Colour pinColour{0xFFFFFFFFu};
    juce::Colour loopColour{0xFFFF0000u};
    // The loop may start and end on the same point.
    bool supportEmptyLoop = false;
    // The loop end (the sustain point) may be the last point.
    bool loopOnLastPoint = false;
    float pinLineSize = 1.77f;

    // Reads the six attributes of node, else of its predefined style; each
    // absent one keeps its value. The readers' exceptions pass on.
    void ReadPinAttributes(const XmlNode* node, DeclarativeUI::SShared& shared);
};

// One of the two pins of a loop section along the top of an editor. It
// reports presses and drags to its owner, which places it; it draws nothing
// itself (DrawLoopRegion does). Message thread only.
class LooperPin : public DeclarativeUI::SmartComponent
{
public:
    enum Kind : int32_t
    {
        kStart = 0,
        kEnd = 1,
    };

    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void OnPinPressed(int32_t kind) = 0;
        virtual void OnPinReleased(int32_t kind) = 0;
        // topLeft: where the drag would put the pin's top-left corner.
        virtual void OnPinDragged(int32_t kind, juce::Point<int> topLeft) = 0;
    };

    // owner is not owned and may be null.
    LooperPin(const std::string& name, int32_t kind, Owner* owner);

    int32_t GetKind() const { return mKind; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void DrawBackground(juce::Graphics&) override {}

private:
    int32_t mKind = kStart;
    Owner* mOwner = nullptr;
    juce::Point<int> mPressedTopLeft;
};

// Paints the loop region between the pins and both pins: a band from the
// start pin to the end pin's right edge (never left of the start), a line at
// each end and a triangle pointing inwards at each end.
void DrawLoopRegion(const LooperPinAttributes& attributes, const LooperPin& start, const LooperPin& end,
                    juce::Graphics& g, int height, int top);

} // namespace Brenvik::JuceBrenvikLib
