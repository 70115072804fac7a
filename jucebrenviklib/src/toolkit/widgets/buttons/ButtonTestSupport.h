#pragma once

#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>
#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"

// A parameter model whose mouse-down hook answers as told, and a builder
// over it with the parameters Switch (4, continuous), Mode (5, 4 items),
// Single (6, 1 item) and Five (7, 5 items).
namespace Brenvik::JuceBrenvikLib::ButtonTesting
{

class HookedControllerGenerator;

class HookedController : public SliderTesting::GestureController
{
public:
    HookedController(HookedControllerGenerator& generator, uint32_t id, IViewControlled* binding);
    bool OnAssignClick(bool popup, bool second) override;
    int32_t GetDiscreteIndex() const override
    {
        return WrapperLib::GetDiscreteIndexOf(GetItemCount(), GetValue());
    }

private:
    HookedControllerGenerator& mHookOwner;
};

class HookedControllerGenerator : public SliderTesting::GestureControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t paramId, void*,
                                                                    IViewControlled* binding) override
    {
        calls.push_back("create " + std::to_string(paramId));
        return std::make_unique<HookedController>(*this, paramId, binding);
    }

    // What the mouse-down hook answers.
    bool takePress = false;
};

inline HookedController::HookedController(HookedControllerGenerator& generator, uint32_t id,
                                          IViewControlled* binding)
    : GestureController(generator, id, binding), mHookOwner(generator)
{
}

inline bool HookedController::OnAssignClick(bool popup, bool)
{
    mHookOwner.calls.push_back("hook " + std::to_string(mInterfaceParamId) + (popup ? " popup" : ""));
    return mHookOwner.takePress;
}

class ButtonTestBuilder : public DeclarativeUI::UIBuilder
{
public:
    ButtonTestBuilder(DeclarativeUI::SmartComponent& root, HookedControllerGenerator& generator)
        : UIBuilder(nullptr, nullptr, &root, 0), model(generator)
    {
    }

    uint32_t ResolveParameterId(const std::string&, const std::string& name, bool&) const override
    {
        if (name == "Switch")
            return 4u;
        if (name == "Mode")
            return 5u;
        if (name == "Single")
            return 6u;
        if (name == "Five")
            return 7u;
        // Parameters a test adds to the model, by name.
        for (const auto& [id, param] : model.params)
            if (param.name == name)
                return id;
        return IViewControlled::kNoParamId;
    }
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t id, void* widget,
                                                                    IViewControlled* binding) override
    {
        return model.CreateParameterController(id, widget, binding);
    }

    HookedControllerGenerator& model;
};

// Builds components into a root of 400 x 300 over the model.
class ButtonFixture : public ::testing::Test
{
protected:
    ButtonFixture()
    {
        root.setBounds(0, 0, 400, 300);
        model.params[4] = {"Switch", {}, 0.0f, 0.0f, 0, {}};
        model.params[5] = {"Mode", {"A", "B", "C", "D"}, 0.0f, 0.0f, 0, {}};
        model.params[6] = {"Single", {"Only"}, 0.0f, 0.0f, 0, {}};
        model.params[7] = {"Five", {"1", "2", "3", "4", "5"}, 0.0f, 0.0f, 0, {}};
    }
    // The image manager keeps what the buttons loaded until it goes.
    ~ButtonFixture() override
    {
        BrenvikImageManager::DestroyInstance();
        juce::ImageCache::releaseUnusedImages();
    }

    std::string Build(const std::string& components)
    {
        const std::string main = folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>" +
                                                              components + "</components></rootnode>");
        builder.BuildUI(main);
        return builder.GetLastError();
    }

    template <typename T> T* Find(const std::string& name)
    {
        return dynamic_cast<T*>(builder.FindComponent(name));
    }

    // A second build of the same names on one builder refuses them, as the
    // builder keeps its table: a view built anew forgets the root's tree and
    // the names, as a fresh builder would.
    void StartOver()
    {
        root.ClearRecordedChildren();
        auto& components = builder.GetShared().mComponents;
        for (auto entry = components.begin(); entry != components.end();)
            entry = entry->second == &root ? std::next(entry) : components.erase(entry);
    }

    // The calls after the controllers were made.
    std::vector<std::string> Calls() const { return model.Gestures(); }

    static juce::MouseEvent Event(juce::Component& target, juce::ModifierKeys mods = {})
    {
        return SliderTesting::SliderTestEvent(target, 5, 5, mods, 1, {5.0f, 5.0f});
    }
    // A left click: press and release inside the button.
    static void Click(juce::Component& target)
    {
        target.mouseDown(Event(target, juce::ModifierKeys::leftButtonModifier));
        target.mouseUp(Event(target));
    }

    template <typename Sig>
    static boost::signals2::signal<Sig>& SignalOf(Signals& table, const std::string& name)
    {
        SignalInfo info;
        EXPECT_TRUE(table.GetSignal(name, info)) << name;
        return *boost::any_cast<boost::signals2::signal<Sig>*>(info.object);
    }

    // Writes a width x height PNG into the view folder.
    void WritePicture(const std::string& name, int width, int height,
                      const std::function<void(juce::Image&)>& paint)
    {
        juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        paint(image);
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream(image, stream);
        folder.Write(name, std::string(static_cast<const char*>(stream.getData()), stream.getDataSize()));
    }

    // A press or release at (x, y) of target.
    static juce::MouseEvent EventAt(juce::Component& target, float x, float y, juce::ModifierKeys mods = {})
    {
        return SliderTesting::SliderTestEvent(target, x, y, mods, 1, {x, y});
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    // Outlives the widgets, whose controllers it made.
    HookedControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    ButtonTestBuilder builder{root, model};
};

// The named signal of table, made on request.
template <typename Sig> boost::signals2::signal<Sig>& ButtonSignal(Signals& table, const std::string& name)
{
    SignalInfo info;
    EXPECT_TRUE(table.GetSignal(name, info)) << name;
    return *boost::any_cast<boost::signals2::signal<Sig>*>(info.object);
}

// The named slot of table, made on request.
template <typename Sig> std::function<Sig> ButtonSlot(Slots& table, const std::string& name)
{
    SignalInfo info;
    EXPECT_TRUE(table.GetSlot(name, info)) << name;
    return boost::any_cast<std::function<Sig>>(info.object);
}

// Records, in order, a button's six toggle signals and its toggle
// notifications.
class ButtonSpy : public DeclarativeUI::ISmartComponentListener
{
public:
    explicit ButtonSpy(Button& button) : ISmartComponentListener("spy"), mButton(button)
    {
        for (const char* name :
             {"ToggleStateChanged", "ToggleStateChangedInverted", "ToggleStatus", "ToggleStatusInverted"})
        {
            const std::string text(name);
            ButtonSignal<void(int)>(button, name)
                .connect([this, text](int value) { log.push_back(text + " " + std::to_string(value)); });
        }
        for (const char* name : {"ToggleOn", "ToggleOff"})
        {
            const std::string text(name);
            ButtonSignal<void()>(button, name).connect([this, text] { log.push_back(text); });
        }
        button.AddListener(this);
    }
    ~ButtonSpy() override { mButton.RemoveListener(this); }

    void onSmartComponentStateChanged(DeclarativeUI::SmartComponent*) override { log.push_back("toggled"); }

    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    std::vector<std::string> log;

private:
    Button& mButton;
};

} // namespace Brenvik::JuceBrenvikLib::ButtonTesting
