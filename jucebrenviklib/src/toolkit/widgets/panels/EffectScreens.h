#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The transfer curve of the soft-clipping drive, tanh(G x) over -1..1, the
// gain G growing with the bound drive. The quadrants are filled in the
// background colour, leaving the axes as a cross. Element
// "distortion-screen". Message thread only.
class DistortionScreen : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    DistortionScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     uint32_t paramId);
    ~DistortionScreen() override;
    static DistortionScreen* Create(const XmlNode* node, const std::string& name,
                                    DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void DrawBackground(juce::Graphics& g) override;
    // Replaces the base's layout: the screen has no children to place.
    void UpdateChildrenBounds() override;

    // G for a normalised drive; below 0 gives 1, 1 and above give 6.
    static float GainOfDrive(float drive);
    // The curve's height at column i of a w by h screen.
    float CurveY(int i, int w, int h) const;
    float GetDrive() const { return mDrive; }
    float GetLineThickness() const { return mLineThickness; }

private:
    float mLineThickness = 3.0f;
    float mDrive = 0.0f;
};

// A room drawn as a box in perspective: its size follows the first bound
// parameter, the opacity of its fill the second. Element "reverb-screen".
// Message thread only.
class ReverbScreen : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    // Throws CException unless two parameters are given.
    ReverbScreen(const std::string& name, juce::Colour colour,
                 DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds);
    ~ReverbScreen() override;
    static ReverbScreen* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void DrawBackground(juce::Graphics& g) override;

    struct Outline
    {
        juce::Rectangle<int> front;
        juce::Rectangle<int> back;
        uint8_t fillAlpha;
    };
    // The two rectangles and the fill opacity for the current values.
    Outline ComputeOutline() const;

private:
    juce::Colour mColour;
    float mSizeValue = 0.0f;
    float mFillValue = 0.0f;
};

} // namespace Brenvik::JuceBrenvikLib
