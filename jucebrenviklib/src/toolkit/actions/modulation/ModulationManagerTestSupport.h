/*
 * Fills an in-memory parameter model, builds a view from XML text against it, and gives tests the
 * resulting widgets by title and the parameter values by source and destination index. A test
 * first calls Build, usually with the markup from GridComponents plus its own actions, and only
 * then uses Widget or the typed wrappers around it, because the lookup goes through the builder
 * that Build creates. The model is filled once, in the constructor, so values changed under one
 * view are still there when Build is called again.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationManager.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationManagerDest.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithModulationDisplay.h"

// A modulation grid of three sources (LFO, Env, Velo) and two destinations
// over a recording model: the amount of source s on destination d is
// 100 + s + 3d, its activation 200 + ..., sidechain source 300 + ..., and
// sidechain amount 400 + ....
namespace Brenvik::JuceBrenvikLib::testing
{

// The four blocks start 100 apart and hold six cells each, so amounts take 100 to 105, activations
// 200 to 205 and so on without meeting. The selectors (10, 11) and the destinations' own
// parameters (1, 2) stay below them. GridComponents spells the first amount as the literal A100,
// so a new kFirstAmount has to be carried over there.
inline constexpr uint32_t kCurSrc = 10;
inline constexpr uint32_t kCurDest = 11;
inline constexpr uint32_t kFirstAmount = 100;
inline constexpr uint32_t kFirstActivated = 200;
inline constexpr uint32_t kFirstSidechain = 300;
inline constexpr uint32_t kFirstScAmount = 400;

// Grid views re-point their controls, which the plug-in's builder allows.
class GridViewBuilder : public SliderTesting::ModelViewBuilder
{
public:
    using ModelViewBuilder::ModelViewBuilder;
    // Passes the request straight to the model, so a control declared on one parameter can follow
    // another without the view being rebuilt.
    void RebindParameterController(IParameterController& controller, uint32_t paramId) override
    {
        model.RebindParameterController(controller, paramId);
    }
};

class ModulationGridFixture
{
public:
    ModulationGridFixture()
    {
        root.setBounds(0, 0, 400, 300);
        // "None" takes item 0, so source s is item s + 1; SrcValue depends on that shift. The
        // sidechain selectors share the same list.
        const std::vector<std::string> sources{"None", "LFO", "Env", "Velo"};
        model.params[kCurSrc] = {"CurSrc", sources, 0.0f, 0.0f, 0, {}};
        model.params[kCurDest] = {"CurDest", {"None", "Cutoff", "Reso"}, 0.0f, 0.0f, 0, {}};
        model.params[1] = {"Cutoff", {}, 0.3f, 0.0f, 0, {}};
        model.params[2] = {"Reso", {}, 0.3f, 0.0f, 0, {}};
        // One pass per cell, 3 sources by 2 destinations: i = 4 is source 1 on destination 1, with
        // amount 104, activation 204, sidechain source 304 and sidechain amount 404.
        for (uint32_t i = 0; i < 6; ++i)
        {
            model.params[kFirstAmount + i] = {"A" + std::to_string(kFirstAmount + i), {}, 0.5f, 0.5f, 0, {}};
            // Every cell starts activated, with its sidechain selector on "None".
            model.params[kFirstActivated + i] = {
                "V" + std::to_string(kFirstActivated + i), {}, 1.0f, 1.0f, 0, {}};
            model.params[kFirstSidechain + i] = {
                "SC" + std::to_string(kFirstSidechain + i), sources, 0.0f, 0.0f, 0, {}};
            model.params[kFirstScAmount + i] = {
                "SCA" + std::to_string(kFirstScAmount + i), {}, 0.0f, 0.0f, 0, {}};
        }
    }

    // Source title buttons s0..s2, amount knobs k0..k2, destination knobs
    // t0 (Cutoff) and t1 (Reso) and their select buttons sel0, sel1.
    static std::string GridComponents()
    {
        std::string xml;
        for (int s = 0; s < 3; ++s)
        {
            const std::string i = std::to_string(s);
            xml += "<buttoncontrolled title='s" + i + "' x='" + std::to_string(50 * s) +
                   "' y='0' w='40' h='20' param='CurSrc'/>";
            // All three amount knobs are declared on the same parameter, so telling them apart
            // takes a later rebind. The name has to match the one the constructor gave parameter
            // 100.
            xml += "<softknob title='k" + i + "' x='" + std::to_string(50 * s) +
                   "' y='30' w='40' h='40' param='A100'/>";
        }
        for (int d = 0; d < 2; ++d)
        {
            const std::string i = std::to_string(d);
            // The extra parameters name the cell of source 0 in this destination's row: A100 and
            // V200 for t0, A103 and V203 for t1.
            xml += "<softknob title='t" + i + "' x='" + std::to_string(60 * d) +
                   "' y='100' w='50' h='50' param='" + (d == 0 ? "Cutoff" : "Reso") +
                   "' type='modulation'><multiple_params param='A" + std::to_string(kFirstAmount + 3 * d) +
                   "' title='mod-amount'/><multiple_params param='V" +
                   std::to_string(kFirstActivated + 3 * d) + "' title='mod-activated'/></softknob>";
            xml += "<buttoncontrolled title='sel" + i + "' x='" + std::to_string(60 * d) +
                   "' y='160' w='40' h='20' param='CurDest'/>";
        }
        return xml;
    }

    // Wraps the three fragments in a complete document, writes it to the fixture's folder and
    // builds it under root. The result is the builder's last error text, which the caller has to
    // check.
    std::string Build(const std::string& components, const std::string& actions = "",
                      const std::string& styles = "")
    {
        const std::string main =
            folder.Write("main.xml", "<rootnode syntax_version=\"2\"><predefined-styles>" + styles +
                                         "</predefined-styles><components>" + components +
                                         "</components><actions>" + actions + "</actions></rootnode>");
        root.ClearRecordedChildren();
        // Replaces the previous builder, so later lookups search the new view only.
        builder = std::make_unique<GridViewBuilder>(root, model);
        builder->BuildUI(main);
        return builder->GetLastError();
    }

    DeclarativeUI::SmartComponent& Widget(const std::string& name)
    {
        // Needs an earlier Build, since builder is null until then. An unknown title throws here,
        // which points at the name rather than at a later null access.
        DeclarativeUI::SmartComponent* component = builder->FindComponent(name);
        if (component == nullptr)
            throw std::runtime_error("no widget " + name);
        return *component;
    }
    ButtonControlled& Button(const std::string& name)
    {
        // The cast is to a reference, so a widget of another type throws std::bad_cast instead of
        // giving null.
        return dynamic_cast<ButtonControlled&>(Widget(name));
    }
    IViewControlled& View(const std::string& name) { return dynamic_cast<IViewControlled&>(Widget(name)); }
    WithModulationDisplay& Display(const std::string& name)
    {
        return dynamic_cast<WithModulationDisplay&>(Widget(name));
    }

    // The value of the source selector that picks source src (-1: none).
    static float SrcValue(int src) { return static_cast<float>(src + 1) / 3.0f; }
    // Three items give steps of one half: -1 (none) is 0, Cutoff is 0.5 and Reso is 1.
    static float DestValue(int dest) { return static_cast<float>(dest + 1) / 2.0f; }
    // Amount(2, 1) reads parameter 105. Keep src below 3: the index is not checked, and 3 would
    // land in the next destination's row.
    float Amount(uint32_t src, uint32_t dest) { return model.params[kFirstAmount + src + 3 * dest].value; }

    // Members are destroyed in reverse order, so the builder goes before the root and model it was
    // given, and JUCE, set up first, is shut down last. Keep this order when adding members.
    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::GestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    std::unique_ptr<GridViewBuilder> builder;
};

} // namespace Brenvik::JuceBrenvikLib::testing
