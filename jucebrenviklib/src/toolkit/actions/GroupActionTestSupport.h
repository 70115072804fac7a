#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

// A view of buttons and labels with the actions that lay them out and page
// them, over a recording parameter model: Page3 (10: A, B, C), Toggle
// (11: Off, On), Single (12: Only) and Page4 (13: four items).
namespace Brenvik::JuceBrenvikLib::testing
{

class GroupActionFixture : public ::testing::Test
{
protected:
    GroupActionFixture()
    {
        root.setBounds(0, 0, 400, 300);
        model.params[10] = {"Page3", {"A", "B", "C"}, 0.0f, 0.0f, 0, {}};
        model.params[11] = {"Toggle", {"Off", "On"}, 0.0f, 0.0f, 0, {}};
        model.params[12] = {"Single", {"Only"}, 0.0f, 0.0f, 0, {}};
        model.params[13] = {"Page4", {"1", "2", "3", "4"}, 0.0f, 0.0f, 0, {}};
    }
    ~GroupActionFixture() override
    {
        BrenvikImageManager::DestroyInstance();
        juce::ImageCache::releaseUnusedImages();
    }

    // The build's error text, empty when it built; flags 2 builds strictly.
    std::string Build(const std::string& components, const std::string& actions, uint32_t flags = 0)
    {
        model.calls.clear();
        builder = std::make_unique<SliderTesting::ModelViewBuilder>(root, model);
        builder->SetBuildFlags(flags);
        builder->GetShared().mHosted = hosted;
        const std::string main =
            folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>" + components +
                                         "</components><actions>" + actions + "</actions></rootnode>");
        builder->BuildUI(main);
        return builder->GetLastError();
    }

    DeclarativeUI::SmartComponent& Widget(const std::string& name)
    {
        DeclarativeUI::SmartComponent* component = builder->FindComponent(name);
        if (component == nullptr)
            throw std::runtime_error("no widget " + name);
        return *component;
    }
    template <typename Action> Action& Get(const std::string& title)
    {
        return dynamic_cast<Action&>(*builder->GetShared().mActions.at(title));
    }
    bool Visible(const std::string& name) { return Widget(name).isVisible(); }
    bool On(const std::string& name) { return dynamic_cast<ButtonBase&>(Widget(name)).GetToggleState(); }
    static juce::MouseEvent Event(juce::Component& target, juce::ModifierKeys mods = {})
    {
        return SliderTesting::SliderTestEvent(target, 5, 5, mods, 1, {5.0f, 5.0f});
    }
    // A left click: press and release inside the widget.
    void Click(const std::string& name)
    {
        DeclarativeUI::SmartComponent& target = Widget(name);
        target.mouseDown(Event(target, juce::ModifierKeys::leftButtonModifier));
        target.mouseUp(Event(target));
    }

    // Records the named signals of table as "name(value)" or "name()".
    void Record(Signals& table, const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
        {
            SignalInfo info;
            ASSERT_TRUE(table.GetSignal(name, info)) << name;
            if (info.type == e_void_int)
                boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
                    ->connect([this, name](int v)
                              { signals.push_back(name + "(" + std::to_string(v) + ")"); });
            else
                boost::any_cast<boost::signals2::signal<void()>*>(info.object)
                    ->connect([this, name] { signals.push_back(name + "()"); });
        }
    }
    std::vector<std::string> TakeSignals()
    {
        std::vector<std::string> taken;
        taken.swap(signals);
        return taken;
    }
    std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> taken = model.Gestures();
        model.calls.clear();
        return taken;
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    // Outlives the actions and widgets, whose controllers it made.
    ButtonTesting::HookedControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    std::unique_ptr<SliderTesting::ModelViewBuilder> builder;
    std::vector<std::string> signals;
    // The build's hosted flag.
    bool hosted = false;
};

} // namespace Brenvik::JuceBrenvikLib::testing
