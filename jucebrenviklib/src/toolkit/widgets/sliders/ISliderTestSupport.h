#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/xml/XMLParse.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposerConstruction.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFactory.h"

// A parameter model whose controllers also record edit gestures and carry a
// mapping per parameter, and a slider that lets tests read its drag state.
namespace Brenvik::JuceBrenvikLib::SliderTesting
{

class GestureController;

class GestureControllerGenerator : public DeclarativeUI::testing::FakeControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t paramId, void*,
                                                                    IViewControlled* binding) override;

    // The calls after the controllers were made ("begin 2", "set 2=0.5 n", "end 2").
    std::vector<std::string> Gestures() const
    {
        std::vector<std::string> result;
        for (const std::string& call : calls)
            if (call.rfind("create", 0) != 0)
                result.push_back(call);
        return result;
    }

    std::map<uint32_t, MappingTools::PotardMapping> mappings;
};

class GestureController : public DeclarativeUI::testing::FakeController
{
public:
    GestureController(GestureControllerGenerator& generator, uint32_t id, IViewControlled* binding)
        : FakeController(generator, id, binding), mOwner(generator)
    {
    }
    bool BeginEdit() override
    {
        mOwner.calls.push_back("begin " + std::to_string(mInterfaceParamId));
        return true;
    }
    bool EndEdit() override
    {
        mOwner.calls.push_back("end " + std::to_string(mInterfaceParamId));
        return true;
    }
    const MappingTools::PotardMapping& GetMapping() const override
    {
        const auto found = mOwner.mappings.find(mInterfaceParamId);
        return found != mOwner.mappings.end() ? found->second : mLinear;
    }
    const std::string& GetUnit() const override { return mUnit; }

    std::string mUnit = "Hz";

private:
    GestureControllerGenerator& mOwner;
    MappingTools::PotardMapping mLinear;
};

inline std::unique_ptr<IParameterController>
GestureControllerGenerator::CreateParameterController(uint32_t paramId, void*, IViewControlled* binding)
{
    calls.push_back("create " + std::to_string(paramId));
    return std::make_unique<GestureController>(*this, paramId, binding);
}

class OpenSlider : public ISlider
{
public:
    using ISlider::ISlider;
    using ISlider::mDragDistance;
    using ISlider::mPrecisionResidue;
};

// A mouse event on slider at (x, y) of its own, at time ms.
inline juce::MouseEvent SliderTestEvent(juce::Component& slider, float x, float y, juce::ModifierKeys mods,
                                        juce::int64 ms, juce::Point<float> down = {})
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, mods, 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &slider, &slider, juce::Time(ms), down, juce::Time(ms), 1, true);
}

// A UI builder over a recording model: a parameter is found by its name in
// the model, else by its number; controllers come from the model.
class ModelViewBuilder : public DeclarativeUI::UIBuilder
{
public:
    // A slot index other than 0 builds a processor slot's view.
    ModelViewBuilder(DeclarativeUI::SmartComponent& root, GestureControllerGenerator& generator,
                     int32_t slotIndex = 0, IMidiAssignmentManager* midiAssignmentManager = nullptr)
        : UIBuilder(nullptr, midiAssignmentManager, &root, slotIndex), model(generator)
    {
    }

    uint32_t ResolveParameterId(const std::string& component, const std::string& name,
                                bool& internal) const override
    {
        for (const auto& [id, param] : model.params)
            if (param.name == name)
                return id;
        return UIBuilder::ResolveParameterId(component, name, internal);
    }
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t id, void* widget,
                                                                    IViewControlled* binding) override
    {
        return model.CreateParameterController(id, widget, binding);
    }
    void RebindParameterController(IParameterController& controller, uint32_t paramId) override
    {
        model.RebindParameterController(controller, paramId);
    }

    GestureControllerGenerator& model;
};

// The slider's own painting, over transparent black.
inline juce::Image PaintSlider(ISlider& slider)
{
    juce::Image image(juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
    juce::Graphics g(image);
    slider.DrawBackground(g);
    return image;
}

// The rows of column whose pixel is colour (blending may round a channel
// two steps apart), as "first-last" runs joined by commas.
inline std::string PaintedRows(const juce::Image& image, int column, juce::uint32 colour)
{
    const juce::Colour wanted(colour);
    const auto near = [&wanted](juce::Colour c)
    {
        return std::abs(c.getRed() - wanted.getRed()) <= 2 &&
               std::abs(c.getGreen() - wanted.getGreen()) <= 2 &&
               std::abs(c.getBlue() - wanted.getBlue()) <= 2 &&
               std::abs(c.getAlpha() - wanted.getAlpha()) <= 2;
    };
    std::string runs;
    int start = -1;
    for (int y = 0; y <= image.getHeight(); ++y)
    {
        const bool hit = y < image.getHeight() && near(image.getPixelAt(column, y));
        if (hit && start < 0)
            start = y;
        if (!hit && start >= 0)
        {
            runs += (runs.empty() ? "" : ",") + std::to_string(start) + "-" + std::to_string(y - 1);
            start = -1;
        }
    }
    return runs;
}

// Builds sliders from one element of view XML through the slider factory,
// with parameters named "p<id>" (or the id itself) bound to a recording
// model.
class XmlSliderBuilder
{
public:
    XmlSliderBuilder()
    {
        shared.mGenerator = &model;
        shared.mResolveParameterId = [](const std::string&, const std::string& name, bool&)
        {
            if (name.size() < 2 || name.size() > 6 || name[0] != 'p' ||
                name.find_first_not_of("0123456789", 1) != std::string::npos)
                return IViewControlled::kNoParamId;
            return static_cast<uint32_t>(std::stoul(name.substr(1)));
        };
    }

    // Throws what the factory throws.
    std::unique_ptr<ISlider> Build(std::string element, int width = 100, int height = 100)
    {
        XmlDocument document;
        ParseXmlText(document, element, false, "test");
        std::unique_ptr<ISlider> slider(CreateSlider(document.first_node(), "k", nullptr, shared));
        slider->setSize(width, height);
        return slider;
    }

    // The slider class that make allocates (a test composer), built as the
    // factory builds its own.
    std::unique_ptr<ISlider> BuildWith(SliderMaker make, std::string element, int width = 100,
                                       int height = 100)
    {
        XmlDocument document;
        ParseXmlText(document, element, false, "test");
        std::unique_ptr<ISlider> slider =
            BuildSliderComposer(make, document.first_node(), "k", nullptr, shared);
        slider->setSize(width, height);
        return slider;
    }

    GestureControllerGenerator model;
    DeclarativeUI::SShared shared;
};

} // namespace Brenvik::JuceBrenvikLib::SliderTesting
