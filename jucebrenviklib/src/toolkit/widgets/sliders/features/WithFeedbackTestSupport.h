#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposerConstruction.h"

// A view that records what the feedback and modulation features ask it to
// draw and repaint, and a fixture that builds sliders from view XML over a
// recording parameter model whose parameters are named by their ids.
namespace Brenvik::JuceBrenvikLib::SliderTesting
{

class FeatureProbeView : public ISlider
{
public:
    using ISlider::ISlider;

    bool IsBipolar() override { return bipolar; }
    bool IsHovered() const override { return hovered; }
    bool FeaturesTakeMouse() override { return featuresTakeMouse; }
    bool IsMouseOverSlider() const override { return overSlider; }
    void DrawSpan(juce::Graphics&, juce::Colour colour, juce::Colour overlay, bool twoSided, float start,
                  float length) override
    {
        Record("span %08X %08X %d %.4f %.4f", colour.getARGB(), overlay.getARGB(), twoSided ? 1 : 0, start,
               length);
    }
    void DrawValueMarker(juce::Graphics&, juce::Colour colour, juce::Colour, int32_t paramId,
                         float value) override
    {
        Record("marker %08X %d %.4f", colour.getARGB(), paramId, value);
    }
    void DrawRange(juce::Graphics&, juce::Colour colour, juce::Colour, RangeFlags, float from,
                   float to) override
    {
        Record("range %08X %.4f %.4f", colour.getARGB(), from, to);
    }
    void DrawValueMarkerWithTrail(juce::Graphics&, const ValueMarker& marker, juce::Colour colour,
                                  juce::Colour, int32_t paramId) override
    {
        Record("trail %08X %d %.4f %.4f %.4f %.4f %.4f", colour.getARGB(), paramId, marker.from, marker.to,
               marker.value, marker.alphaFrom, marker.alphaTo);
    }
    void RepaintValueMarker(float, float) override { ++repaints; }
    void RepaintValueRange(ValueRange, ValueRange) override { ++repaints; }

    // What one paint draws over the view.
    std::vector<std::string> Drawn()
    {
        drawn.clear();
        juce::Image image(juce::Image::ARGB, 8, 8, true);
        juce::Graphics g(image);
        DrawBackground(g);
        return drawn;
    }

    bool bipolar = false;
    bool hovered = false;
    // False where the view keeps the pointer to itself (a knob's centre).
    bool featuresTakeMouse = true;
    bool overSlider = false;
    int repaints = 0;
    std::vector<std::string> drawn;

private:
    template <typename... Args> void Record(const char* format, Args... args)
    {
        char text[160];
        std::snprintf(text, sizeof(text), format, static_cast<Args>(args)...);
        drawn.emplace_back(text);
    }
};

class FeatureSliderTest : public ::testing::Test
{
protected:
    FeatureSliderTest() { root.setBounds(0, 0, 400, 300); }

    // The slider that make allocates, built from one element as the factory
    // builds it; throws what the building throws.
    std::unique_ptr<ISlider> BuildSlider(SliderMaker make, const std::string& element)
    {
        const DeclarativeUI::testing::Fragment fragment(element);
        return BuildSliderComposer(make, fragment.Node(), "k", nullptr, builder.GetShared());
    }
    // The error of building element, empty when it builds.
    std::string BuildError(SliderMaker make, const std::string& element)
    {
        return DeclarativeUI::testing::ErrorOf([&] { BuildSlider(make, element); });
    }
    // Builds a view file whose components are components; the builder's error.
    std::string BuildView(const std::string& components)
    {
        const std::string main = folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>" +
                                                              components + "</components></rootnode>");
        builder.BuildUI(main);
        return builder.GetLastError();
    }
    void SetData(uint32_t id, std::vector<uint8_t> bytes)
    {
        model.params[id].dataSize = bytes.size();
        model.params[id].data = std::move(bytes);
    }
    // Writes id's bytes and tells its widgets, as an engine update does.
    void SendData(uint32_t id, std::vector<uint8_t> bytes)
    {
        model.params[id].data = std::move(bytes);
        model.ChangeFromHost(id, model.params[id].value);
    }
    template <typename Sig>
    static boost::signals2::signal<Sig>& SignalOf(Signals& table, const std::string& name)
    {
        SignalInfo info;
        EXPECT_TRUE(table.GetSignal(name, info)) << name;
        return *boost::any_cast<boost::signals2::signal<Sig>*>(info.object);
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    // Outlives the widgets, whose controllers it made.
    GestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    ModelViewBuilder builder{root, model};
};

} // namespace Brenvik::JuceBrenvikLib::SliderTesting
