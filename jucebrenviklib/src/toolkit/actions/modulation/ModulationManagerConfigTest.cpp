/*
 * Builds modulation managers from view XML and checks both the declarations that are refused and
 * the wiring that accepted ones produce. Every test goes through BuildManager, which places the
 * manager element over the shared grid and returns the build's error text, so an empty string
 * means success. Refusals are judged by that text. Accepted managers are fetched with Manager()
 * and examined through their tables, through parameter changes sent as the host would send them,
 * and through their slots and signals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationManager.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationManagerTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::kCurDest;
using testing::kCurSrc;
using testing::kFirstAmount;

// The two selection parameters need one discrete value more than there are entries to select,
// because 0 stands for none: 3 sources go with the 4 values of CurSrc, 2 destinations with the 3
// values of CurDest.
constexpr const char* kParams = "<multiple_params param='A100' title='first-amount'/>"
                                "<multiple_params param='CurSrc' title='current-mod-src'/>"
                                "<multiple_params param='CurDest' title='current-mod-dest'/>"
                                "<multiple_params param='V200' title='first-activated'/>";

// The grid's sources and destinations as view XML declares them.
std::string Sources()
{
    std::string xml;
    // The last round gives title s2, amount k2, group 1, while s0 and s1 share group 0. That
    // leaves s2 as the source a call to group 0 must not reach.
    for (int s = 0; s < 3; ++s)
        xml += "<src title='s" + std::to_string(s) + "' amount='k" + std::to_string(s) + "' group='" +
               std::to_string(s == 2 ? 1 : 0) + "'/>";
    return xml;
}
std::string Dests()
{
    // Both destinations are in group 4 but only t1 is in group 5, so a call to group 5 tells them
    // apart.
    return "<dest title='t0' select='sel0' group='4'/><dest title='t1' select='sel1' group='4,5'/>";
}

// The leading :: is needed on the GoogleTest base: inside this namespace, plain testing names the
// project's own nested namespace, which holds the grid fixture.
class ModulationManagerConfigTest : public ::testing::Test, public testing::ModulationGridFixture
{
protected:
    // A manager "mm" with the attributes and children, over the grid and two
    // plain buttons m0, m1 and a panel p.
    std::string BuildManager(const std::string& attributes, const std::string& children,
                             const std::string& styles = "")
    {
        // The attributes land inside the opening tag and the children between the tags, both
        // pasted as raw XML, so a caller has to quote values and close elements itself.
        return Build(GridComponents() + "<button title='m0' x='0' y='200' w='20' h='20'/>"
                                        "<button title='m1' x='30' y='200' w='20' h='20'/>"
                                        "<smartcomponent title='p' x='0' y='250' w='20' h='20'/>",
                     "<modulationmanager title='mm' " + attributes + ">" + children + "</modulationmanager>",
                     styles);
    }
    ModulationManager& Manager()
    {
        // The lookup throws if no action is titled mm, and the cast throws std::bad_cast if it has
        // another type, so a test asserts that the build succeeded before it calls this.
        return dynamic_cast<ModulationManager&>(*builder->GetShared().mActions.at("mm"));
    }
};

TEST_F(ModulationManagerConfigTest, DeclarationFaultsAreRefused)
{
    // One faulty declaration with the message it must produce.
    struct Case
    {
        std::string attributes;
        std::string children;
        // A fragment to be found in the build's error, not the complete text.
        std::string error;
    };
    // A complete and valid declaration. A case that adds one element or attribute to it can fail
    // only because of that addition.
    const std::string grid = std::string(kParams) + Sources() + Dests();
    // Rows that expect a component error, such as the one with the lone source k0, have too few
    // sources as well, so component faults are reported before the counts are compared. The sel0
    // row adds two empty src elements to reach 3, so that the counts agree and the check of the
    // button's parameter is reached.
    const std::vector<Case> cases{
        {"", "<multiple_params param='A100' title='first-amount'/>" + Sources(),
         "mm: ModulationManager requires at least 2 parameters: first mod amount and current mod src"},
        {"", std::string(kParams) + "<src title='s0'/><src title='s1'/>" + Dests(),
         "mm: modulationmanager has 2 sources, but the param for current mod source has 4 discrete values. "
         "It "
         "should have 3 values. (counting the value 0 for no src)"},
        {"", std::string(kParams) + Sources() + "<dest title='t0'/>",
         "mm: modulationmanager has 1 destinations, but the param for current mod dest has 3 discrete "
         "values. It "
         "should have 2 values. (counting the value 0 for no dest)"},
        {"", std::string(kParams) + Sources() + "<dest title='t0'><dest title='t1'/></dest>",
         "[ModulationManager]mm: <dest/> nodes should either have attibutes or child nodes, but not both."},
        {"", std::string(kParams) + Sources() + "<dest title='t0'/><dest title='t0'/>",
         "mm: title Component t0 already used in another select or in another title"},
        {"", std::string(kParams) + Sources() + "<dest title='t0' select='sel0'/><dest select='sel0'/>",
         "mm: Component sel0 already used in another select or in a title"},
        {"", std::string(kParams) + Sources() + "<dest title='t0' group='1,2,3,4'/>",
         "mm: dests are currently limited to 3 groups maximum."},
        {"", std::string(kParams) + "<src title='k0'/>",
         "[mm] Mandatory component k0 has wrong type. Must be a "
         "ButtonControlled."},
        {"", std::string(kParams) + "<src amount='p'/>",
         "mm: Amount Component p doesn't control a parameter."},
        {"", std::string(kParams) + "<src sidechain='p'/>",
         "[mm] Mandatory component p has wrong type. Must be a IViewControlled."},
        {"", std::string(kParams) + Sources() + "<dest title='k0'/><dest title='t1'/>",
         "mm: Component k0 doesn't have a parameter for modulation amount."},
        {"", std::string(kParams) + "<src title='sel0'/><src/><src/>" + Dests(),
         "mm: src 0: component sel0 should be a buttoncontrolled connected to the current-mod-src param."},
        {"", grid + "<misc title='m0'/>", "misc: Attribute (group) required not defined"},
        {"src-color-default='0x00FFFFFF'", grid,
         "Cannot use transparentwhite colour for attribute src-color-default on component "
         "modulationmanageras it is "
         "the default value"},
        {"", grid + "<slot title='T' transfer-to-group='0' slot='SetEnabled' type='Int'/>",
         "mm: slot \"type\" must be \"string\", \"int\" or \"void\"."},
        {"", grid + "<slot title='T' slot='SetEnabled' type='int'/>",
         "T: Attribute (transfer-to-group) required"},
        {"",
         grid + "<signal title='T' from-group='0' signal='ToggleStateChanged' type='string' combine='x'/>",
         "mm: signal \"type\" only supports \"int\"."},
        {"", grid + "<signal title='T' from-group='0' signal='ToggleStateChanged' type='int' combine='or'/>",
         "mm: signal \"combine\" method must be \"Or\" or \"And\"."},
        {"predefined-style='grid'", grid,
         "mm: can't have dest nodes in the predefined-style if there are dests in "
         "the modulationmanager node. (the order would be ambiguous)"},
        {"", std::string(kParams) + "<multiple_params param='Cutoff' title='cutoff'/>" + Sources(),
         " : unsupported parameter cutoff"},
    };
    // Passed to every case, but it takes effect only in the row whose attributes name the style
    // grid. Its dest node then competes with those in the manager element.
    const std::string style = "<predefined-style title='grid'><dest select='m0'/></predefined-style>";
    for (const Case& c : cases)
    {
        // A build that succeeds by mistake returns an empty string, in which no fragment is found,
        // so the check fails for it too.
        const std::string error = BuildManager(c.attributes, c.children, style);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.error << "\n got: " << error;
    }
}

TEST_F(ModulationManagerConfigTest, AFullDeclarationWiresSourcesAndDestinations)
{
    // Destinations given only by the style are accepted; nested ones share
    // an index, and one group value leaves the two others at 0.
    ASSERT_EQ(
        BuildManager("predefined-style='grid' hover-on-src='1' signal-assigned-to-dst='true' "
                     "src-color-assigned='0xFF00FF00'",
                     std::string(kParams) + Sources(),
                     "<predefined-style title='grid'><dest><dest title='t0' select='sel0' group='4'/></dest>"
                     "<dest title='t1' select='sel1' group='7'/></predefined-style>"),
        "");
    ModulationManager& manager = Manager();
    EXPECT_EQ(manager.srcCount, 3u);
    // The style holds three dest elements but only two at the top level. The outer one merely
    // wraps t0 and gives it index 0, and t1 follows with index 1.
    EXPECT_EQ(manager.destCount, 2u);
    ASSERT_EQ(manager.titles.size(), 2u);
    EXPECT_EQ(manager.titles[0].dest, 0u);
    EXPECT_EQ(manager.titles[1].dest, 1u);
    // Unlisted places are filled with 0, which is also a usable group number. A destination with
    // fewer than three groups therefore belongs to group 0 as well.
    EXPECT_EQ(manager.titles[1].groups, (std::array<int32_t, 3>{7, 0, 0}));
    EXPECT_TRUE(manager.hoverOnSrc);
    // One declared colour is enough to turn source colouring on.
    EXPECT_TRUE(manager.coloursUsed);
    // The undeclared colour keeps transparent white as its marker for "not set", which is why a
    // declaration of that very value is refused.
    EXPECT_EQ(manager.colourDefault, juce::Colour(0x00FFFFFFu));
    EXPECT_EQ(manager.GetFirstParamId(ModulationManager::kFirstActivated), 200);
    // No first-sidechain parameter is declared, and -1 reports its absence.
    EXPECT_EQ(manager.GetFirstParamId(ModulationManager::kFirstSidechain), -1);

    // The view starts in step with its parameters, and stays so.
    model.ChangeFromHost(kCurSrc, SrcValue(2));
    EXPECT_EQ(manager.GetCurrentSrc(), 2);
    // Entry 1 of a destination's parameter list is its amount. The id is first + source + 3 *
    // destination, here first + 2 + 3 * 1 = first + 5.
    EXPECT_EQ(View("t1").GetParamIdFromIdx(1), static_cast<int32_t>(kFirstAmount + 2 + 3));
    model.ChangeFromHost(kCurDest, DestValue(1));
    // Choosing a destination drops the current source, and the amount knobs move to that
    // destination: k0 now edits source 0 on destination 1, first + 0 + 3.
    EXPECT_EQ(manager.GetCurrentSrc(), -1);
    EXPECT_EQ(View("k0").GetParamIdFromIdx(0), static_cast<int32_t>(kFirstAmount + 3));
}

TEST_F(ModulationManagerConfigTest, TransferredSlotsAndSignalsReachTheirGroups)
{
    // Group 0: s0, s1, then t0 and t1 (their missing groups are 0), then
    // m0; group 5: t1, m1 and p.
    ASSERT_EQ(BuildManager(
                  "", std::string(kParams) + Sources() + Dests() +
                          "<misc title='m0' group='0'/><misc title='m1,p' group='2 + 3'/><misc title='m0,m1' "
                          "group='6'/>"
                          "<slot title='Enable' transfer-to-group='0,0' slot='SetEnabled' type='int'/>"
                          "<slot title='Hide' transfer-to-group='5' slot='CloseComponentVoid' type='void'/>"
                          "<signal title='AnyOn' from-group='6' signal='ToggleStateChanged' type='int' "
                          "combine='Or'/>"
                          "<signal title='AllOn' from-group='6' signal='ToggleStateChanged' type='int' "
                          "combine='And'/>"),
              "");
    ModulationManager& manager = Manager();
    // Two slots and two signals are declared, one dispatcher for each. Naming group 0 twice in a
    // slot does not add another.
    EXPECT_EQ(manager.GetDispatcherCount(), 4u);

    testing::CallSlot(manager, "Enable", 0);
    for (const char* name : {"s0", "s1", "t0", "t1", "m0"})
        EXPECT_FALSE(Widget(name).isEnabled()) << name;
    // s2 is in group 1, and m1 and p were put in group 5 by the expression 2 + 3, so the call to
    // group 0 passes them by.
    for (const char* name : {"s2", "m1", "p"})
        EXPECT_TRUE(Widget(name).isEnabled()) << name;
    testing::CallSlot(manager, "Enable", 1);
    EXPECT_TRUE(Widget("s0").isEnabled());

    // Destinations join groups by any of theirs.
    for (const char* name : {"t0", "t1", "m1", "p"})
        Widget(name).setVisible(true);
    // t1 is reached through the second entry of its list 4,5. t0 has 4 and two filled-in zeros, so
    // it stays visible.
    testing::CallSlot(manager, "Hide");
    EXPECT_FALSE(Widget("t1").isVisible());
    EXPECT_FALSE(Widget("m1").isVisible());
    EXPECT_FALSE(Widget("p").isVisible());
    EXPECT_TRUE(Widget("t0").isVisible());

    std::vector<int> any;
    std::vector<int> all;
    SignalInfo info;
    ASSERT_TRUE(manager.GetSignal("AnyOn", info));
    // The cast must name the exact signal type, here the single int declared by type='int';
    // boost::any_cast throws on any other.
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
        ->connect([&](int v) { any.push_back(v); });
    ASSERT_TRUE(manager.GetSignal("AllOn", info));
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
        ->connect([&](int v) { all.push_back(v); });
    dynamic_cast<JuceBrenvikLib::Button&>(Widget("m0")).SetToggleState(true);
    ASSERT_FALSE(any.empty());
    EXPECT_EQ(any.back(), 1);
    // With m0 on and m1 off, Or gives 1 and And stays at 0. The test accepts both an And signal
    // that announces this 0 and one that stays silent.
    EXPECT_TRUE(all.empty() || all.back() == 0);
    dynamic_cast<JuceBrenvikLib::Button&>(Widget("m1")).SetToggleState(true);
    // Guards the next line, since back() on an empty vector is undefined.
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), 1);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
