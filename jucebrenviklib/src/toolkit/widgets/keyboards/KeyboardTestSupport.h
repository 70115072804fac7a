#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

// A note-parameter model that tells every view of a parameter when one of
// them writes it (as the plug-in does), pictures drawn into a temporary
// resources folder, and a builder over both.
namespace Brenvik::JuceBrenvikLib::KeyboardTesting
{

class EchoController : public SliderTesting::GestureController
{
public:
    EchoController(SliderTesting::GestureControllerGenerator& generator, uint32_t id,
                   IViewControlled* binding)
        : GestureController(generator, id, binding), mModel(generator)
    {
    }
    void SetValue(bool notify, float value) override
    {
        GestureController::SetValue(notify, value);
        if (!notify)
            return;
        const std::set<DeclarativeUI::testing::FakeController*> others = mModel.live;
        for (DeclarativeUI::testing::FakeController* other : others)
            if (other != this && other->GetInterfaceParamId() == mInterfaceParamId &&
                other->binding != nullptr)
                other->binding->ParamChanged(mInterfaceParamId);
    }

private:
    SliderTesting::GestureControllerGenerator& mModel;
};

class EchoGenerator : public SliderTesting::GestureControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t paramId, void*,
                                                                    IViewControlled* binding) override
    {
        calls.push_back("create " + std::to_string(paramId));
        return std::make_unique<EchoController>(*this, paramId, binding);
    }
};

// The fake model's text of a write.
inline std::string SetCall(uint32_t id, float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "set %u=%g n", id, static_cast<double>(value));
    return text;
}

// The three calls of one note write.
inline std::vector<std::string> NoteWrite(uint32_t id, float value)
{
    return {"begin " + std::to_string(id), SetCall(id, value), "end " + std::to_string(id)};
}

// A mouse event on component at (x, y) of its own.
inline juce::MouseEvent KeyEvent(juce::Component& component, int x, int y)
{
    return SliderTesting::SliderTestEvent(component, static_cast<float>(x), static_cast<float>(y),
                                          juce::ModifierKeys::leftButtonModifier, 1,
                                          {static_cast<float>(x), static_cast<float>(y)});
}

// Writes a width x height PNG whose pixel (x, y) is colourAt(x, y).
inline void WritePicture(const std::string& path, int width, int height,
                         const std::function<juce::Colour(int, int)>& colourAt)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt(x, y, colourAt(x, y));
    const juce::File file(path);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

inline void WritePicture(const std::string& path, int width, int height, juce::Colour colour)
{
    WritePicture(path, width, height, [colour](int, int) { return colour; });
}

// A keyboard that must not build: a bad picture file (or none) beside the
// pictures, a key left out (-1: none), the element's attributes, its
// parameter and a part of the build's error.
struct BadKeyboardCase
{
    const char* badFile;
    int missing;
    const char* attributes;
    const char* param;
    const char* message;
};

// A root of 400 x 300 and a builder over an echoing model whose parameters
// 100 + i are "Note<60 + i>" (continuous, i < 24) and 130 "Mode" (4 items).
class KeyboardFixture : public ::testing::Test
{
protected:
    // The image manager outlives tests: its pictures of this test's folder
    // go with the test.
    KeyboardFixture()
    {
        BrenvikImageManager::DestroyInstance();
        root.setBounds(0, 0, 400, 300);
        for (uint32_t i = 0; i < 24; ++i)
            model.params[100 + i] = {"Note" + std::to_string(60 + i), {}, 0.0f, 0.0f, 0, {}};
        model.params[130] = {"Mode", {"A", "B", "C", "D"}, 0.0f, 0.0f, 0, {}};
    }
    ~KeyboardFixture() override
    {
        BrenvikImageManager::DestroyInstance();
        juce::ImageCache::releaseUnusedImages();
    }

    // The build's error; empty on success.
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

    // The writes and gestures since the last call.
    std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> result = model.Gestures();
        model.calls.clear();
        return result;
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    EchoGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    BasicMidiAssignmentManager learnManager;
    SliderTesting::ModelViewBuilder builder{root, model, 0, &learnManager};
};

} // namespace Brenvik::JuceBrenvikLib::KeyboardTesting
