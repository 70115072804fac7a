#pragma once

#include <string>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/IButton.h"

// Builds one "ibutton" element over the recording model of ButtonFixture and
// records the button's signals and toggle notifications among the model's
// calls, so that tests see them in order with the parameter writes.
namespace Brenvik::JuceBrenvikLib::ButtonTesting
{

class IButtonFixture : public ButtonFixture
{
protected:
    // Records "toggled" for each notification of a listener.
    class ToggleRecorder : public DeclarativeUI::ISmartComponentListener
    {
    public:
        explicit ToggleRecorder(std::vector<std::string>& calls) : mCalls(calls) {}
        void onSmartComponentStateChanged(DeclarativeUI::SmartComponent*) override
        {
            mCalls.push_back("toggled");
        }

    private:
        std::vector<std::string>& mCalls;
    };

    // The build's error for an element "b" with these attributes.
    std::string BuildError(const std::string& attributes, int width = 40, int height = 20)
    {
        return Build("<ibutton title=\"b\" x=\"0\" y=\"0\" w=\"" + std::to_string(width) + "\" h=\"" +
                     std::to_string(height) + "\" " + attributes + "/>");
    }

    // The button "b", recorded; null, failing the test, when it was not built.
    IButton* BuildButton(const std::string& attributes, int width = 40, int height = 20)
    {
        EXPECT_EQ(BuildError(attributes, width, height), "");
        auto* button = Find<IButton>("b");
        EXPECT_NE(button, nullptr);
        if (button == nullptr)
            return nullptr;
        SignalOf<void(int)>(*button, "ToggleStateChanged")
            .connect([this](int on) { model.calls.push_back("ToggleStateChanged " + std::to_string(on)); });
        SignalOf<void()>(*button, "ToggledOn").connect([this] { model.calls.push_back("ToggledOn"); });
        SignalOf<void()>(*button, "ToggledOff").connect([this] { model.calls.push_back("ToggledOff"); });
        button->AddListener(&recorder);
        model.calls.clear();
        return button;
    }

    // Removes what the last build made, for the next one.
    void Reset()
    {
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
    }

    static void Press(juce::Component& target,
                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        target.mouseDown(Event(target, mods));
    }
    static void Release(juce::Component& target) { target.mouseUp(Event(target)); }

    ToggleRecorder recorder{model.calls};
};

} // namespace Brenvik::JuceBrenvikLib::ButtonTesting
