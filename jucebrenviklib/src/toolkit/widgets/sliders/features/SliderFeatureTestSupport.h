#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/CException.h"
#include "basictools/xml/XMLParse.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFactory.h"

// Sliders built from one view element by the slider factory, bound to a
// recording parameter model whose parameters are named by their ids
// (param="2" or param="p2" binds parameter 2).
namespace Brenvik::JuceBrenvikLib::SliderTesting
{

class SliderFeatureTest : public ::testing::Test, public XmlSliderBuilder
{
protected:
    // The slider of element, named "k", sized 100 x 100, with the calls
    // of its building forgotten.
    std::unique_ptr<ISlider> Build(const std::string& element)
    {
        std::unique_ptr<ISlider> slider = XmlSliderBuilder::Build(element);
        model.calls.clear();
        return slider;
    }

    // What building element throws; empty when it builds.
    std::string BuildError(const std::string& element)
    {
        try
        {
            Build(element);
        }
        catch (const CException& error)
        {
            return error.what();
        }
        return {};
    }

    // A press at (50, fromY), a drag to (50, toY) and the release.
    static void Drag(ISlider& slider, float fromY, float toY, juce::ModifierKeys mods)
    {
        const juce::Point<float> down(50.0f, fromY);
        slider.mouseDown(SliderTestEvent(slider, 50.0f, fromY, mods, 1, down));
        slider.mouseDrag(SliderTestEvent(slider, 50.0f, toY, mods, 2, down));
        slider.mouseUp(SliderTestEvent(slider, 50.0f, toY, mods.withoutMouseButtons(), 3, down));
    }

    // The slider painted as the toolkit paints it, over transparent black.
    static juce::Image Paint(ISlider& slider) { return PaintSlider(slider); }

    juce::ScopedJuceInitialiser_GUI mJuce;
};

} // namespace Brenvik::JuceBrenvikLib::SliderTesting
