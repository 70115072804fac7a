/*
 * Feeds small XML fragments to the builder's two product hooks and checks the concrete type, name
 * and settings of what comes back. The fixture connects the builder's SShared to a fake controller
 * and a simple name resolver, so parameter bindings work without a real controller. Widget tests
 * go through Make, which takes ownership of the raw pointer; the action test calls its hook
 * directly and installs a wider resolver first.
 */
#include "morv/src/controller/MorvUIBuilder.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/ChordPresetSelector.h"
#include "morv/src/controller/CopyFunctionComponent.h"
#include "morv/src/controller/SpreadVisualizer.h"

namespace Brenvik::Morv
{
namespace
{

using JuceBrenvikLib::DeclarativeUI::SmartComponent;
using JuceBrenvikLib::DeclarativeUI::testing::ErrorOf;
using JuceBrenvikLib::DeclarativeUI::testing::FakeControllerGenerator;
using JuceBrenvikLib::DeclarativeUI::testing::Fragment;

class MorvUIBuilderTest : public ::testing::Test
{
protected:
    MorvUIBuilderTest()
    {
        JuceBrenvikLib::DeclarativeUI::SShared& shared = builder.GetShared();
        shared.mGenerator = &model;
        // Parameters "p<n>" are number n.
        shared.mResolveParameterId = [](const std::string&, const std::string& name, bool&)
        {
            // The digit character gives the number: "p4" becomes '4' - '0' = 4. A name of three
            // characters such as "p10" is not resolved here.
            return name.size() == 2 && name[0] == 'p' ? static_cast<uint32_t>(name[1] - '0')
                                                      : JuceBrenvikLib::IViewControlled::kNoParamId;
        };
    }

    // The widget the hook makes of element (null for none); throws what the
    // hook throws.
    std::unique_ptr<SmartComponent> Make(const std::string& element)
    {
        const Fragment fragment(element);
        // The fragment ends with this call, so the returned widget must not need its XML node
        // later. The fixed name "built" shows whether a widget was named by the argument or by its
        // title.
        return std::unique_ptr<SmartComponent>(builder.CreateProductComponent(fragment.Node(), "built"));
    }

    // Member order matters: JUCE is initialised before the components and torn down after them,
    // and root must exist before the builder is given its address.
    juce::ScopedJuceInitialiser_GUI mJuce;
    SmartComponent root{"root"};
    MorvUIBuilder builder{nullptr, nullptr, &root, 0, nullptr, nullptr, nullptr};
    FakeControllerGenerator model;
};

TEST_F(MorvUIBuilderTest, EveryElementReachingTheProductNeedsATitle)
{
    // The wrapper claims none of these, so each one reaches the title check; "<unknown/>" shows
    // that the check precedes the tag match.
    for (const char* element : {"<spread-visualizer/>", "<copyfunctioncomp index=\"1\"/>", "<unknown/>"})
        EXPECT_NE(ErrorOf([&] { Make(element); }).find("Attribute (title) required not defined"),
                  std::string::npos)
            << element;
    // Known to nobody, or to a library widget not in this build: no widget.
    EXPECT_EQ(Make("<unknown title=\"u\"/>"), nullptr);
    EXPECT_EQ(Make("<chordpresetselector title=\"c\"/>"), nullptr);
    // The wrapper's widgets come first, title or not.
    const std::unique_ptr<SmartComponent> selector = Make("<param-selector/>");
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->getName(), "built");
}

// The chord preset selector is an action of the product's view: built for
// its element only, bound to its parameters.
TEST_F(MorvUIBuilderTest, TheChordPresetSelectorIsTheProductsAction)
{
    // Replaces the fixture's one-digit resolver before the action is built, because the note
    // parameters go up to "p34".
    builder.GetShared().mResolveParameterId = [](const std::string&, const std::string& name, bool&)
    { return static_cast<uint32_t>(std::stoul(name.substr(1))); };
    model.params[1] = {"p1", std::vector<std::string>(12, "c"), 0.0f, 0.0f, 0, {}};
    model.params[2] = {"p2", {"0", "1"}, 0.0f, 0.0f, 0, {}};
    std::string element = "<chordpresetselector title=\"chords\">"
                          "<multiple_params title=\"ChordSelected\" param=\"p1\"/>"
                          "<multiple_params title=\"PresetLoading\" param=\"p2\"/>";
    // Keys count from 1 and their parameters from 10: ChordNote1 is bound to p10, ChordNote13 to
    // p22 and ChordNote25 to p34.
    for (int key = 1; key <= 25; ++key)
        element += "<multiple_params title=\"ChordNote" + std::to_string(key) + "\" param=\"p" +
                   std::to_string(9 + key) + "\"/>";
    const Fragment fragment(element + "</chordpresetselector>");
    std::unique_ptr<JuceBrenvikLib::DeclarativeUI::ISmartComponentListener> action(
        builder.CreateProductAction(fragment.Node(), "chords"));
    ASSERT_NE(dynamic_cast<JuceBrenvikLib::ChordPresetSelector*>(action.get()), nullptr);
    // The first preset, the octave: keys 0 and 12 of the 25.
    model.ChangeFromHost(1, 0.0f);
    // Counted from zero, key 0 is parameter 10 and key 12 is parameter 22; parameter 11, the key
    // next to the root, must stay off.
    EXPECT_FLOAT_EQ(model.params[10].value, 1.0f);
    EXPECT_FLOAT_EQ(model.params[22].value, 1.0f);
    EXPECT_FLOAT_EQ(model.params[11].value, 0.0f);

    const Fragment other("<unknown title=\"u\"/>");
    EXPECT_EQ(builder.CreateProductAction(other.Node(), "u"), nullptr);
}

TEST_F(MorvUIBuilderTest, CopyButtonsTakeTheirFunctionFromIndex)
{
    // Each attribute text starts with a space because it is pasted straight after the title. The
    // empty text and "abc" cover the two ways to reach the default of 0.
    const std::pair<std::string, int> cases[] = {
        {"", 0}, {" index=\"2\"", 2}, {" index=\"abc\"", 0}, {" index=\"3\"", 3}};
    for (const auto& [attribute, index] : cases)
    {
        const std::unique_ptr<SmartComponent> widget =
            Make("<copyfunctioncomp title=\"Copy F\"" + attribute + "/>");
        const auto* button = dynamic_cast<JuceBrenvikLib::Morv::CopyFunctionComponent*>(widget.get());
        ASSERT_NE(button, nullptr) << attribute;
        EXPECT_EQ(button->GetFunctionIndex(), index) << attribute;
        // The name is the title, not the "built" that Make passes in.
        EXPECT_EQ(button->getName(), "Copy F");
        EXPECT_FALSE(button->IsMonostable());
    }
    // A button description that cannot be applied builds nothing.
    EXPECT_NE(ErrorOf([&] { Make(R"(<copyfunctioncomp title="c" img-on="NoSuchImage.png"/>)"); }), "");
}

TEST_F(MorvUIBuilderTest, TheSpreadVisualizerIsBoundByRole)
{
    const std::unique_ptr<SmartComponent> widget =
        Make(R"(<spread-visualizer title="Spread"><multiple_params param="p4" title="FilterSpread"/>
                  <multiple_params param="p2" title="OscSpread"/><multiple_params param="p3" title="LFOSpread"/>
                </spread-visualizer>)");
    const auto* visualizer = dynamic_cast<SpreadVisualizer*>(widget.get());
    ASSERT_NE(visualizer, nullptr);
    EXPECT_EQ(visualizer->getName(), "Spread");
    // The description lists filter, oscillator, LFO (4, 2, 3), while the ids come back as
    // oscillator, LFO, filter, so document order does not decide their places.
    EXPECT_EQ(visualizer->GetParamIds(), (std::vector<uint32_t>{2, 3, 4}));
}

} // namespace
} // namespace Brenvik::Morv
