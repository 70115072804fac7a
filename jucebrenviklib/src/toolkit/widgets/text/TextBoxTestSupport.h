#pragma once

#include <functional>
#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>
#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"

// Text boxes built from view XML over a recording parameter model with the
// parameters Switch (4, continuous), Four (5, 4 items), Single (6, 1 item),
// Five (7, 5 items) and the data parameters Data4 (8, 4 bytes), Data6 (9, 6
// bytes) and Data8 (10, 8 bytes).
namespace Brenvik::JuceBrenvikLib::TextBoxTesting
{

class TextBoxFixture : public ::testing::Test
{
protected:
    TextBoxFixture()
    {
        root.setBounds(0, 0, 400, 300);
        model.params[4] = {"Switch", {}, 0.0f, 0.0f, 0, {}};
        model.params[5] = {"Four", {"A", "B", "C", "D"}, 0.0f, 0.0f, 0, {}};
        model.params[6] = {"Single", {"Only"}, 0.0f, 0.0f, 0, {}};
        model.params[7] = {"Five", {"1", "2", "3", "4", "5"}, 0.0f, 0.0f, 0, {}};
        model.params[8] = {"Data4", {}, 0.0f, 0.0f, 4, {0, 0, 0, 0}};
        model.params[9] = {"Data6", {}, 0.0f, 0.0f, 6, {0, 0, 0, 0, 0, 0}};
        model.params[10] = {"Data8", {}, 0.0f, 0.0f, 8, {0, 0, 0, 0, 0, 0, 0, 0}};
    }

    // The error text of the build; empty on success.
    std::string Build(const std::string& components)
    {
        root.ClearRecordedChildren();
        builder = std::make_unique<SliderTesting::ModelViewBuilder>(root, model);
        const std::string main = folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>" +
                                                              components + "</components></rootnode>");
        builder->BuildUI(main);
        return builder->GetLastError();
    }

    template <typename T> T* Find(const std::string& name)
    {
        return dynamic_cast<T*>(builder->FindComponent(name));
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    // Outlives the widgets, whose controllers it made.
    SliderTesting::GestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    std::unique_ptr<SliderTesting::ModelViewBuilder> builder;
};

// The named signal of table, made on request.
template <typename Sig> boost::signals2::signal<Sig>& SignalOf(Signals& table, const std::string& name)
{
    SignalInfo info;
    EXPECT_TRUE(table.GetSignal(name, info)) << name;
    return *boost::any_cast<boost::signals2::signal<Sig>*>(info.object);
}

// The named slot of table, made on request.
template <typename Sig> std::function<Sig> SlotOf(Slots& table, const std::string& name)
{
    SignalInfo info;
    EXPECT_TRUE(table.GetSlot(name, info)) << name;
    return boost::any_cast<std::function<Sig>>(info.object);
}

// A left press or release at (x, y) of target.
inline juce::MouseEvent EventAt(juce::Component& target, float x, float y)
{
    return SliderTesting::SliderTestEvent(target, x, y, juce::ModifierKeys::leftButtonModifier, 1, {x, y});
}

// A mouse release anywhere in the application, as the desktop reports it
// to the box.
inline void GlobalRelease(TextBox& box, const juce::MouseEvent& e)
{
    GlobalMouseHandler handler(box);
    handler.mouseUp(e);
}

inline void PumpMessages()
{
    testing::PumpDialogMessages();
}

} // namespace Brenvik::JuceBrenvikLib::TextBoxTesting
