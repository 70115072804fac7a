/*
 * Drives ParamBlockSelector through real XML views instead of calling its constructor. The fixture
 * registers parameters with known ids, BuildSelector wraps the attributes and children of a test
 * in a view with the same few widgets, and Choose moves the selector parameter. The outcome is
 * then read from the ids the widgets are bound to, since a move of block shows as a shift of those
 * ids. Faults are read from the error text of the build, which is empty on success. A view has to
 * be built before Selector, Ids or IdOf can find anything in it.
 */
#include "jucebrenviklib/src/toolkit/actions/ParamBlockSelector.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Sel (300): items 1 .. 4. Four blocks of Env<k>A, Env<k>D, Env<k>S from id
// 400 (size 3) and four of Lfo<k>Rate, Lfo<k>Amt from id 500 (size 2); Q8a
// and Q9a (600, 601).
class ParamBlockSelectorTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    ParamBlockSelectorTest()
    {
        // Four discrete items, so the normalised value of item i is i / 3; Choose depends on that
        // count.
        model.parameters[300] = {"Sel", 0.0f, {"1", "2", "3", "4"}, {}, false};
        uint32_t id = 400;
        // Ids run on without a gap, so block k starts at 400 + 3 * (k - 1): Env1A is 400, Env2A
        // 403, Env4S 411.
        for (int k = 1; k <= 4; ++k)
            for (const char* element : {"A", "D", "S"})
                model.parameters[id++] = {"Env" + std::to_string(k) + element, 0.0f, {}, {}, false};
        // The jump leaves 412 to 499 unused, so the two groups of blocks never touch, and their
        // different sizes show whether each entry moves by the size of its own block.
        id = 500;
        for (int k = 1; k <= 4; ++k)
            for (const char* element : {"Rate", "Amt"})
                model.parameters[id++] = {"Lfo" + std::to_string(k) + element, 0.0f, {}, {}, false};
        // Digits 8 and 9 are the last pair of single digits, which the highest start value needs.
        model.parameters[600] = {"Q8a", 0.0f, {}, {}, false};
        model.parameters[601] = {"Q9a", 0.0f, {}, {}, false};
    }

    static std::string Led(const std::string& title, const std::string& param)
    {
        return "<led title=\"" + title + R"(" x="0" y="0" w="10" h="10" param=")" + param + "\"/>";
    }
    // box holds a1 (Env1A) and inner, which holds d1 (Env1D); s1 (Env1S)
    // stands alone; link is an action bound to Env1A and Lfo1Rate.
    std::string BuildSelector(const std::string& attributes, const std::string& children,
                              const std::string& extraComponents = "")
    {
        // The panel box is bound to no parameter itself; only the leds inside it are. The tests
        // rely on this both when children are collected and when box alone is refused as a target.
        const std::string components =
            R"(<panel title="box" x="0" y="0" w="100" h="100">)" + Led("a1", "Env1A") +
            R"(<panel title="inner" x="0" y="20" w="50" h="50">)" + Led("d1", "Env1D") + "</panel></panel>" +
            Led("s1", "Env1S") + extraComponents;
        // The attributes are pasted into the tag as they stand, so a caller may repeat one, and
        // must leave a space between two.
        const std::string error =
            Build(components, R"(<view_linked title="link"><multiple_params param="Env1A"/>)"
                              R"(<multiple_params param="Lfo1Rate"/></view_linked>)"
                              R"(<param_block_selector title="bs" param="Sel" )" +
                                  attributes + ">" + children + "</param_block_selector>");
        return error;
    }
    // Looked up on each call, so no reference to the selector of an earlier build is kept.
    ParamBlockSelector& Selector() { return Get<ParamBlockSelector>("bs"); }
    std::vector<int32_t> Ids(IViewControlled& view)
    {
        // Keeps the order of the entries, so for link the Env id comes first and the Lfo id
        // second.
        std::vector<int32_t> ids;
        for (const ParamControllerEntry& entry : view.GetEntries())
            ids.push_back(entry.paramId);
        return ids;
    }
    int32_t IdOf(const std::string& widget)
    {
        // The reference cast throws if the widget is not an IViewControlled, and at(0) throws if
        // it has no entry, so a wrong name fails loudly.
        return Ids(dynamic_cast<IViewControlled&>(Widget(widget))).at(0);
    }
    std::vector<std::string> Targets()
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < Selector().GetTargetCount(); ++i)
            names.push_back(Selector().GetTargetName(i));
        return names;
    }
    // Item 0 gives 0, item 2 gives 2/3 and item 3 gives 1. The change reaches the selector as a
    // parameter change, not as a direct call.
    void Choose(int item) { model.Set(300, static_cast<float>(item) / 3.0f); }
};

TEST_F(ParamBlockSelectorTest, BlocksAreFoundFromTheirFirstParameterNames)
{
    // The start value defaults to 1. The size is the distance from the first parameter of one
    // block to that of the next: Env1A is 400 and Env2A is 403, hence 3.
    ASSERT_EQ(BuildSelector(R"(block-start-param="Env${BLOCK_IDX}A")", ""), "");
    ASSERT_EQ(Selector().GetBlocks().size(), 1u);
    EXPECT_EQ(Selector().GetBlocks()[0].firstId, 400);
    EXPECT_EQ(Selector().GetBlocks()[0].size, 3);

    // An unresolved first name fails as greater.
    EXPECT_NE(BuildSelector(R"(block-start-param="Lfo${BLOCK_IDX}Rate,Q${BLOCK_IDX}a" start-value="8")", "")
                  .find("bs: bad parameter. 'Lfo8Rate' is greater than 'Lfo9Rate'"),
              std::string::npos);
    // Q8a is 600 and Q9a is 601, so a block can be a single parameter.
    ASSERT_EQ(BuildSelector(R"(block-start-param="Q${BLOCK_IDX}a" start-value="8")", ""), "");
    EXPECT_EQ(Selector().GetBlocks()[0].size, 1);

    // A nested block element adds to the blocks of the selector's own attribute, which come first
    // in the list.
    ASSERT_EQ(BuildSelector(R"(block-start-param="Env${BLOCK_IDX}A")",
                            R"(<block block-start-param="Lfo${BLOCK_IDX}Rate"/>)"),
              "");
    ASSERT_EQ(Selector().GetBlocks().size(), 2u);
    EXPECT_EQ(Selector().GetBlocks()[1].firstId, 500);
    EXPECT_EQ(Selector().GetBlocks()[1].size, 2);
    // The macro is gone once the selector is read.
    EXPECT_EQ(builder->GetShared().mStringConstants.count("BLOCK_IDX"), 0u);
}

TEST_F(ParamBlockSelectorTest, SelectingABlockMovesEveryTargetByWholeBlocks)
{
    ASSERT_EQ(BuildSelector(R"(block-start-param="Env${BLOCK_IDX}A,Lfo${BLOCK_IDX}Rate")",
                            R"(<smartcomponent title="s1"/><action title="link"/>)"),
              "");
    // One shared list for both signals, so their order relative to each other is checked too.
    std::vector<std::string> signals;
    testing::ConnectSignal<void(int)>(Selector(), "BlockUpdating",
                                      [&](int on) { signals.push_back("updating" + std::to_string(on)); });
    testing::ConnectSignal<void()>(Selector(), "BlockUpdated", [&] { signals.push_back("updated"); });
    auto& link = Get<IViewControlled>("link");

    Choose(2);
    EXPECT_EQ(signals, (std::vector<std::string>{"updating1", "updating0", "updated"}));
    // Env1S keeps its place inside the block: 402 + 6 = 408, which is Env3S.
    EXPECT_EQ(IdOf("s1"), 402 + 2 * 3);
    // One target may span several blocks. Env1A moves by two blocks of 3 to 406, Lfo1Rate by two
    // blocks of 2 to 504.
    EXPECT_EQ(Ids(link), (std::vector<int32_t>{400 + 2 * 3, 500 + 2 * 2}));
    // The moved widget now edits the other block.
    model.Set(408, 0.25f);
    // A change of a target's own parameter must not be taken for a new selection.
    EXPECT_EQ(Selector().GetCurrentBlock(), 2);

    signals.clear();
    // Choosing the block already shown emits nothing, so listeners see real moves only.
    Choose(2);
    EXPECT_TRUE(signals.empty());
    Choose(0);
    EXPECT_EQ(IdOf("s1"), 402);
    EXPECT_EQ(Ids(link), (std::vector<int32_t>{400, 500}));
}

TEST_F(ParamBlockSelectorTest, SelectorIndexesCanSkipAnEmptyFirstItemAndStopAtAMaximum)
{
    struct Case
    {
        const char* attributes;
        std::vector<int> items;
        int32_t block;
    };
    // With an empty first item, item k stands for block k - 1, and item 0 leaves the current block
    // alone: 2 then 0 stays at block 1. With max-block="3" item 2 is the last one followed and
    // item 3 is ignored, so the attribute acts as a number of blocks, not as the highest index.
    const Case cases[] = {
        {R"(param-first-item-none="true")", {0}, 0},
        {R"(param-first-item-none="true")", {2}, 1},
        {R"(param-first-item-none="true")", {2, 0}, 1},
        {R"(max-block="3")", {3}, 0},
        {R"(max-block="3")", {2, 3}, 2},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(BuildSelector(std::string(R"(block-start-param="Env${BLOCK_IDX}A" )") + c.attributes,
                                R"(<smartcomponent title="s1"/>)"),
                  "");
        for (const int item : c.items)
            Choose(item);
        EXPECT_EQ(Selector().GetCurrentBlock(), c.block) << c.attributes;
        // Checks the widget as well as the index: block 1 puts s1 at 405, block 2 at 408.
        EXPECT_EQ(IdOf("s1"), 402 + 3 * c.block) << c.attributes;
    }
}

TEST_F(ParamBlockSelectorTest, ChildrenAreAddedDepthFirstWithoutExcludedSubtrees)
{
    const std::string pattern = R"(block-start-param="Env${BLOCK_IDX}A")";
    ASSERT_EQ(BuildSelector(pattern, R"(<smartcomponent title="box" include-children="true"/>)"), "");
    EXPECT_EQ(Targets(), (std::vector<std::string>{"a1", "d1"}));

    // Excluding inner drops everything below it, so d1 is left out though it is not named. The
    // value "1" counts as true here.
    ASSERT_EQ(BuildSelector(pattern, R"(<smartcomponent title="box" include-children="1" exclude="inner"/>)"),
              "");
    EXPECT_EQ(Targets(), (std::vector<std::string>{"a1"}));
    Choose(1);
    // Only a1 follows the selection; d1 keeps its id because it never became a target.
    EXPECT_EQ(IdOf("a1"), 403);
    EXPECT_EQ(IdOf("d1"), 401);

    // Every "exclude" counts, split at commas without trimming.
    ASSERT_EQ(BuildSelector(pattern, R"(<smartcomponent title="box" include-children="true" exclude="x,a1" )"
                                     R"(exclude="inner"/><other/>)"),
              "");
    EXPECT_TRUE(Targets().empty());
    // The second name is " a1" with its leading space, which matches no title, so a1 stays a
    // target.
    ASSERT_EQ(
        BuildSelector(pattern, R"(<smartcomponent title="box" include-children="true" exclude="x, a1"/>)"),
        "");
    EXPECT_EQ(Targets(), (std::vector<std::string>{"a1", "d1"}));
}

TEST_F(ParamBlockSelectorTest, ParametersOutsideTheBlocksAreRefusedUnlessIgnored)
{
    // Cutoff has id 1, far below both groups of blocks.
    const std::string outside = Led("cut", "Cutoff");
    EXPECT_NE(
        BuildSelector(R"(block-start-param="Env${BLOCK_IDX}A,Lfo${BLOCK_IDX}Rate")",
                      R"(<smartcomponent title="cut"/>)", outside)
            .find("ParamBlockSelector 'bs': Bad parameter in target \"cut\":\n  Got param Cutoff (id 1).\n"
                  "  But expected a param between Env1A (id 400) and Env2A (id 403).\n"
                  "  or between Lfo1Rate (id 500) and Lfo2Rate (id 502).\n"
                  "  You might want to add \"cut\" to the exclude list, or check the block-start-param "
                  "attributes.\n"),
        std::string::npos);

    ASSERT_EQ(
        BuildSelector(R"(block-start-param="Env${BLOCK_IDX}A" ignore-params-outside-block-range="true")",
                      R"(<action title="link"/>)"),
        "");
    // The Env entry moves by three blocks, 400 + 9 = 409, while Lfo1Rate lies in no declared block
    // and keeps 500. Ignoring works per entry, not per target.
    Choose(3);
    EXPECT_EQ(Ids(Get<IViewControlled>("link")), (std::vector<int32_t>{409, 500}));
}

TEST_F(ParamBlockSelectorTest, DeclarationFaultsAreRefused)
{
    struct Case
    {
        std::string attributes;
        std::string children;
        // Only a part of the full message, so text around it does not matter.
        std::string error;
    };
    // Ends in a space so that a case can append another attribute.
    const std::string env = R"(block-start-param="Env${BLOCK_IDX}A" )";
    const Case cases[] = {
        {env + R"(start-value="9")", "",
         "bs: can't have a start value greater than 8 (the code needs to be changed)."},
        {env + R"(start-value="-1")", "", "bs: invalid start value."},
        {"", "", "bs: param_block_selector needs at least one block-start-param attribute."},
        {R"(block-start-param="EnvA")", "",
         "bs: block-start-param attribute MUST contain the BLOCK_IDX macro. It's required to compute the "
         "block size."},
        {R"(block-start-param="Env${BLOCK_IDX}A${BLOCK_IDX}")", "",
         "bs: block-start-param attribute must contain the BLOCK_IDX macro ONLY ONCE."},
        {R"(block-start-param="Env${BLOCK_IDX}D")", "",
         "bs: block-start-param 'Env${BLOCK_IDX}D' is not the first param of the block. There's at least one "
         "parameter before: 'Env1A'"},
        {env, "<block/>", "bs: Attribute (block-start-param) required not defined"},
        {env + R"(block-start-param="Env${BLOCK_IDX}A")", R"(<smartcomponent title="s1"/>)",
         "bs: blocks managed by the same param_block_selector can't overlap !"},
        {env, R"(<smartcomponent title="nobody"/>)", "bs: smartcomponent nobody not found."},
        {env, R"(<smartcomponent title="box"/>)",
         "bs: if include-children is false, smartcomponent \"box\" must be a IViewControlled."},
        {env, R"(<smartcomponent title="s1" exclude="a1"/>)",
         "bs: exclude is accepted only if include-children is true"},
        {env, R"(<action title="nobody"/>)", "bs: action nobody not found."},
        {env, R"(<action title="link" include-children="false"/>)",
         "bs: include-children is not accepted on actions."},
    };
    // Start value 9 is refused because the size needs the next digit as well. Env1D is refused as
    // a first parameter because Env1A, one id lower, belongs to the same block. The repeated Env
    // pattern yields 400 to 402 twice, hence the overlap.
    for (const Case& c : cases)
    {
        const std::string error = BuildSelector(c.attributes, c.children);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.error << "\n" << error;
    }
}

TEST_F(ParamBlockSelectorTest, EnvelopeEditorsAmongTheTargetsFollowTheBlockUpdates)
{
    ASSERT_EQ(
        BuildSelector(R"(block-start-param="Env${BLOCK_IDX}A")",
                      R"(<smartcomponent title="s1"/><smartcomponent title="box" include-children="true"/>)"),
        "");
    // Declared before the slot that captures it by reference.
    std::vector<int> told;
    Widget("s1").RegisterSlot<void(int)>(ParamBlockSelector::kEnvelopeSlot, e_void_int,
                                         [&](int updating) { told.push_back(updating); });
    // The view built without envelope editors; now s1 acts as one.
    Selector().onAllGUILoaded();
    // The slot had to be registered before onAllGUILoaded ran, as that is where envelope editors
    // are picked up. s1 then hears 1 before the move and 0 after it; a1 and d1 have no such slot
    // and are passed over.
    Choose(1);
    EXPECT_EQ(told, (std::vector<int>{1, 0}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
