#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A modulation response curve (element "modulation-curve"): a quadratic
// Bézier from a left end at x = 0, pulled by a free middle point, to a right
// end at x = 1, over two axes. Four parameters hold it: the left end's y,
// the middle point's x and y, the right end's y. The user drags any of the
// three points. Message thread only.
class ModulationCurve : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    enum Grab : int32_t
    {
        kNone = -1,
        kLeft = 1,
        kMiddle = 2,
        kRight = 3,
    };
    static constexpr size_t kParamCount = 4;
    // A press farther than this (squared, in value units) grabs nothing.
    static constexpr float kGrabDistance2 = 0.02f;

    ModulationCurve(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& paramIds, juce::Colour line, juce::Colour arrow,
                    juce::Colour background);

    // Throws CException unless "param" names exactly four parameters.
    static ModulationCurve* Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void DrawBackground(juce::Graphics& g) override;
    void ParamChanged(uint32_t paramId) override;

    // The cached values: left y, middle x, middle y, right y.
    const std::array<float, kParamCount>& GetValues() const { return mValues; }
    int32_t GetGrabbed() const { return mGrabbed; }
    // Pixel of a value point, as drawn.
    juce::Point<float> ToPixel(float x, float y) const;
    // Value point of a mouse position.
    juce::Point<float> ToValue(juce::Point<float> pixel) const;

private:
    bool IgnoresMouse() const;
    void Reread();
    void Write(size_t which, float value);
    // The parameter indexes that the grabbed point moves: x then y, -1 none.
    std::array<int32_t, 2> GrabbedParams() const;

    std::array<float, kParamCount> mValues{};
    int32_t mGrabbed = kNone;
    juce::Point<float> mPressValue;
    juce::Point<float> mGrabbedAtPress;
    juce::Colour mLineColour;
    juce::Colour mArrowColour;
    juce::Colour mBackgroundColour;
};

} // namespace Brenvik::JuceBrenvikLib
