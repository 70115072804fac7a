/*
 * Provides the fixture and mouse helpers for slider tests that run over a recording model in place
 * of a real host. Build turns XML into a ready widget and clears the record, Event and Drag feed
 * it mouse events, and Edits and Value read back what reached the model. The model belongs to the
 * fixture and is handed to the sliders through the shared build data.
 */
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/Slider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/ImageSliderTestSupport.h"

// Sliders of the "knob" family built from view XML over a recording model:
// parameter "p1" continuous at 0.5 (default 0.2), "p2" with five items, "p3"
// continuous at 0.1 (default 0.7), "p4" with 128 items.
namespace Brenvik::JuceBrenvikLib::SimpleSliderTesting
{

// Const at namespace scope gives each source file its own copy, so including the header in several
// tests causes no duplicate symbols.
const juce::ModifierKeys kSimpleSliderLeft(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kSimpleSliderCtrl(juce::ModifierKeys::leftButtonModifier |
                                           juce::ModifierKeys::ctrlModifier);
const juce::ModifierKeys kSimpleSliderShift(juce::ModifierKeys::leftButtonModifier |
                                            juce::ModifierKeys::shiftModifier);

class SimpleSliderFixture : public ImageSliderTesting::ImageStripFixture
{
protected:
    SimpleSliderFixture()
    {
        shared.mGenerator = &model;
        // Accepts "p" followed by one to three digits, so "p4" gives 4 and "p" or "px" gives
        // kNoParamId. The length limit also keeps stoul from overflowing. The model is not asked:
        // "p9" resolves too, although no such parameter is set up here.
        shared.mResolveParameterId = [](const std::string&, const std::string& name, bool&)
        {
            if (name.size() < 2 || name.size() > 4 || name[0] != 'p' ||
                name.find_first_not_of("0123456789", 1) != std::string::npos)
                return IViewControlled::kNoParamId;
            return static_cast<uint32_t>(std::stoul(name.substr(1)));
        };
        model.params[1] = {"Plain", {}, 0.5f, 0.2f, 0, {}};
        model.params[2] = {"Mode", {"a", "b", "c", "d", "e"}, 0.0f, 0.0f, 0, {}};
        model.params[3] = {"Second", {}, 0.1f, 0.7f, 0, {}};
        std::vector<std::string> many;
        // Items "0" to "127" lie 1/127 apart.
        for (int i = 0; i < 128; ++i)
            many.push_back(std::to_string(i));
        model.params[4] = {"Many", many, 0.0f, 0.0f, 0, {}};
    }

    // The widget that T::Create makes of xml, sized when width > 0, after
    // its children were loaded; throws what the creator throws.
    template <typename T = Slider>
    std::unique_ptr<T> Build(const std::string& xml, int width = 0, int height = 0)
    {
        const DeclarativeUI::testing::Fragment fragment(xml);
        // Create returns a raw pointer, and the unique_ptr takes it at once, so the widget is
        // freed even if a later step throws. The fragment with the XML node lives only until Build
        // returns.
        std::unique_ptr<T> slider(T::Create(fragment.Node(), "s", shared));
        if (width > 0)
            slider->setSize(width, height);
        slider->UpdateAfterChildrenLoading();
        // Cleared last, so calls made during the build do not count as edits. This also drops the
        // record of a slider built earlier in the same test.
        model.calls.clear();
        return slider;
    }

    template <typename T = Slider> std::string BuildError(const std::string& xml)
    {
        return DeclarativeUI::testing::ErrorOf([&] { Build<T>(xml); });
    }

    juce::MouseEvent Event(Slider& slider, int x, int y, juce::ModifierKeys mods, juce::Point<int> down)
    {
        // Times grow by 100 with each event, beginning at 1100, so no two events of a test share a
        // time.
        return SliderTesting::SliderTestEvent(slider, static_cast<float>(x), static_cast<float>(y), mods,
                                              ++mClock * 100, down.toFloat());
    }

    // Press at from, drag through each point, release at the last.
    void Drag(Slider& slider, juce::Point<int> from, std::initializer_list<juce::Point<int>> moves,
              juce::ModifierKeys mods = kSimpleSliderLeft)
    {
        // Every event carries the same press point. With no moves the release falls on that point,
        // which makes a click.
        slider.mouseDown(Event(slider, from.x, from.y, mods, from));
        juce::Point<int> last = from;
        for (const juce::Point<int> point : moves)
        {
            slider.mouseDrag(Event(slider, point.x, point.y, mods, from));
            last = point;
        }
        slider.mouseUp(Event(slider, last.x, last.y, {}, from));
    }

    // The gestures and writes since the build ("begin 1", "set 1=0.5 n",
    // "end 1").
    std::vector<std::string> Edits() const
    {
        std::vector<std::string> edits;
        for (const std::string& call : model.calls)
            if (call.rfind("begin", 0) == 0 || call.rfind("end", 0) == 0 || call.rfind("set", 0) == 0)
                edits.push_back(call);
        return edits;
    }

    // Reads the model and not the slider, so it shows what was really written.
    float Value(uint32_t id) { return model.params[id].value; }

    ButtonTesting::HookedControllerGenerator model;
    juce::int64 mClock = 10;
};

} // namespace Brenvik::JuceBrenvikLib::SimpleSliderTesting
