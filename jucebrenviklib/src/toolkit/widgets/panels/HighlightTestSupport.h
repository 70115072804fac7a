/*
 * Provides the shared test bench for the tips widgets: a parameter model, a UI builder bound to
 * it, view fragments and a fixture. A test passes XML to Build, which writes it to a file and
 * builds the widgets under the root, then fetches them with Find and acts on them through mouse
 * events. Their parameter writes land in the model, where the test reads them back. Find needs an
 * earlier Build, since the builder is made there.
 */
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/Highlightable.h"

// A parameter model with the tips parameters On (10), Edit (11), Hover (12),
// Region (13, 8 bytes) and KnobRegion (14, 8 bytes), a plain Switch (4), a
// "testknob" element that is highlightable on KnobRegion, and the editor's
// message popup.
namespace Brenvik::JuceBrenvikLib::HighlightTesting
{

class TestKnob : public DeclarativeUI::SmartComponent, public Highlightable
{
public:
    using SmartComponent::SmartComponent;
    // The same id that the builder gives for "KnobRegion", so the knob and the model's entry 14
    // belong together.
    int32_t GetHighlightParamId() const override { return 14; }
    // Only counts the calls, so a test can tell that a highlight was requested without one being
    // made.
    void CreateDefaultHighlight() override { ++editClicks; }
    void RemoveHighlight() override {}
    int editClicks = 0;
};

class HighlightTestBuilder : public DeclarativeUI::UIBuilder
{
public:
    HighlightTestBuilder(DeclarativeUI::SmartComponent& root,
                         ButtonTesting::HookedControllerGenerator& generator)
        : UIBuilder(nullptr, nullptr, &root, 0), model(generator)
    {
    }

    // Maps the names used in the test views to fixed ids. An unknown name gives kNoParamId, and
    // the ids have to match the entries the fixture puts into the model.
    uint32_t ResolveParameterId(const std::string&, const std::string& name, bool&) const override
    {
        const std::pair<const char*, uint32_t> names[] = {
            {"Switch", 4u}, {"On", 10u}, {"Edit", 11u}, {"Hover", 12u}, {"Region", 13u}, {"KnobRegion", 14u}};
        for (const auto& [known, id] : names)
            if (name == known)
                return id;
        return IViewControlled::kNoParamId;
    }
    // Controllers come from the model, so widget edits are recorded there and host changes can be
    // sent back.
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t id, void* widget,
                                                                    IViewControlled* binding) override
    {
        return model.CreateParameterController(id, widget, binding);
    }
    void RebindParameterController(IParameterController& controller, uint32_t paramId) override
    {
        model.RebindParameterController(controller, paramId);
    }
    DeclarativeUI::SmartComponent* CreateProductComponent(const void* element,
                                                          const std::string& name) override
    {
        // Only "testknob" is made here; null for other elements says that this builder has no
        // widget of its own for them.
        if (NameOf(static_cast<const XmlNode*>(element)) == "testknob")
            return new TestKnob(name);
        return nullptr;
    }

    // A reference: the model belongs to the fixture and must outlive the builder.
    ButtonTesting::HookedControllerGenerator& model;
};

// The editor's message popup with "Ok" and "Cancel" places.
inline std::string HighlightTestPopupView()
{
    return R"(<message-popup title="MessagePopup" x="20" y="20" w="360" h="160" bg-color="0xFF30343C">
      <smartcomponent title="MessagePopup Title" x="40" y="8" w="300" h="24" text-color="0xFFFFFFFF" font-size="16"/>
      <smartcomponent title="MessagePopup Title Icon" x="10" y="8" w="24" h="24" text-color="0xFFFFC000"/>
      <smartcomponent title="MessagePopup Message" x="10" y="44" w="340" h="60" text-color="0xFFE0E0E0"
                      font-size="14" text-multiline="1"/>
      <smartcomponent title="MessagePopup Buttons 1" x="20" y="120" w="100" h="28" bg-color="0xFF4060A0"
                      text-color="0xFFFFFFFF" font-size="14"/>
      <smartcomponent title="MessagePopup Buttons 2" x="130" y="120" w="100" h="28" bg-color="0xFF4060A0"
                      text-color="0xFFFFFFFF" font-size="14"/>
    </message-popup>)";
}

// The three (or four) tips parameters of a widget.
inline std::string HighlightTestParams(bool withRegion = true)
{
    // The titles are the names the widgets look up, and the param values are the names
    // ResolveParameterId knows. Both sides have to change together.
    std::string params = R"(<multiple_params param="On" title="highlight-on"/>
        <multiple_params param="Edit" title="highlight-edit"/>
        <multiple_params param="Hover" title="highlight-hover"/>)";
    if (withRegion)
        params += R"(<multiple_params param="Region" title="highlighted-region"/>)";
    return params;
}

// Owns the model, the root and the builder for one test; each test gets a new instance and
// therefore fresh parameters.
class HighlightFixture : public ::testing::Test
{
protected:
    HighlightFixture()
    {
        root.setBounds(0, 0, 400, 300);
        model.params[4] = {"Switch", {}, 0.0f, 0.0f, 0, {}};
        for (const auto& [id, name] :
             std::vector<std::pair<uint32_t, const char*>>{{10u, "On"}, {11u, "Edit"}, {12u, "Hover"}})
            model.params[id] = {name, {}, 0.0f, 0.0f, 0, {}};
        model.params[13] = {"Region", {}, 0.0f, 0.0f, 8, {}};
        model.params[14] = {"KnobRegion", {}, 0.0f, 0.0f, 8, {}};
        // Both regions start as the eight bytes of -1 and -1, which RegionOf can tell from its
        // fallback of 0 and 0.
        SetRegionData(13, -1.0f, -1.0f);
        SetRegionData(14, -1.0f, -1.0f);
    }

    // The error text of the build; the root is emptied first.
    std::string Build(const std::string& components)
    {
        // The widgets of an earlier build go before their builder is replaced, so one test can
        // call Build several times with different views.
        root.ClearRecordedChildren();
        builder = std::make_unique<HighlightTestBuilder>(root, model);
        const std::string main = folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>" +
                                                              components + "</components></rootnode>");
        builder->BuildUI(main);
        // Returns an empty text when the build succeeded, which is what tests compare with.
        return builder->GetLastError();
    }

    template <typename T = DeclarativeUI::SmartComponent> T* Find(const std::string& name)
    {
        // Null both for an unknown name and for a component of another type.
        return dynamic_cast<T*>(builder->FindComponent(name));
    }

    void SetRegionData(uint32_t id, float low, float high)
    {
        // The region is stored as two raw floats, low in bytes 0 to 3 and high in bytes 4 to 7.
        // This writes the data without telling any widget; SetRegion adds the notification.
        const float values[2] = {low, high};
        model.params[id].data.resize(sizeof(values));
        std::memcpy(model.params[id].data.data(), values, sizeof(values));
    }
    // A change from the host or a preset: the bound widgets are told.
    void SetRegion(uint32_t id, float low, float high)
    {
        SetRegionData(id, low, high);
        // The data has to be in place before the widgets are told, or they would read the old
        // region.
        model.ChangeFromHost(id, 0.0f);
    }
    std::pair<float, float> RegionOf(uint32_t id)
    {
        std::pair<float, float> region{0.0f, 0.0f};
        const std::vector<uint8_t>& data = model.params[id].data;
        // Data of another size is not read, and the result stays 0 and 0, so a short buffer cannot
        // be overrun.
        if (data.size() == 8)
        {
            std::memcpy(&region.first, data.data(), 4);
            std::memcpy(&region.second, data.data() + 4, 4);
        }
        return region;
    }

    static juce::MouseEvent Event(juce::Component& target, juce::ModifierKeys mods = {}, float x = 5.0f,
                                  float y = 5.0f)
    {
        return SliderTesting::SliderTestEvent(target, x, y, mods, 1, {x, y});
    }
    static void Click(juce::Component& target)
    {
        // Press and release hit the same point, 5, 5 in the target's coordinates, with the left
        // button held only for the press.
        target.mouseDown(Event(target, juce::ModifierKeys::leftButtonModifier));
        target.mouseUp(Event(target));
    }

    template <typename Sig>
    static boost::signals2::signal<Sig>& SignalOf(Signals& table, const std::string& name)
    {
        SignalInfo info;
        EXPECT_TRUE(table.GetSignal(name, info)) << name;
        // The signal is stored as a typed pointer, so Sig has to match the registered signature
        // exactly: "RemoveAll" needs void(). A different one makes any_cast throw.
        return *boost::any_cast<boost::signals2::signal<Sig>*>(info.object);
    }

    static void WritePng(const juce::Image& image, const std::string& name)
    {
        // Despite its name it compares the image with the approved picture of that name and fails
        // the test on a mismatch.
        EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(image, name));
    }

    // Declared first and so destroyed last: JUCE is running before the root component is made and
    // until it is gone.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    // Outlives the widgets, whose controllers it made.
    ButtonTesting::HookedControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    // Declared last and so destroyed first, while the root and the model it refers to still exist.
    std::unique_ptr<HighlightTestBuilder> builder;
};

} // namespace Brenvik::JuceBrenvikLib::HighlightTesting
