/*
 * Tests the pedal board by building it from XML with generated PNG files, setting selector values
 * in a model and checking the resulting chain, visible cables, bounds and log lines. The fixture
 * fills the model and the picture folder first, BuildBoard then creates the widget, and Set drives
 * it through the parameters as a user would. The expected coordinates follow from the sizes in
 * BoardXml and the pictures written by the constructor, so a change to either means working them
 * out again.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/EffectPedals.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Slot s has the id kFirstSlot + s, so the slot ids must stay consecutive and last.
constexpr uint32_t kRouting = 40;
constexpr uint32_t kPedal = 41;
constexpr uint32_t kFirstSlot = 42;

class EffectPedalsTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    EffectPedalsTest()
    {
        model.writable = true;
        root.setBounds(0, 0, 520, 200);
        // The number of item names matters: Set converts items to values with the counts 2, 3 and
        // 5, which must match these lists.
        model.parameters[kRouting] = {"Routing", 0.0f, {"Direct", "Normal"}, {}, false};
        model.parameters[kPedal] = {"Pedal", 0.0f, {"None", "Fuzz", "Wah"}, {}, false};
        for (uint32_t s = 0; s < 3; ++s)
            model.parameters[kFirstSlot + s] = {"Slot " + std::to_string(s + 1),
                                                0.0f,
                                                {"Empty", "Chorus", "Delay", "Reverb", "Flanger"},
                                                {},
                                                false};
        // Cable pictures: the in cable 30 high, links and outs 12 high, all
        // of one colour per family.
        WritePicture("in1.png", 20, 30, 0xff40c040u);
        // Link picture k is k slots of 100 pixels wide, enough to reach a position k further on.
        for (int k = 1; k <= 3; ++k)
            WritePicture("link" + std::to_string(k) + ".png", 100 * k, 12, 0xffe0c020u);
        // Four of each, one per position: the pedal and the three slots.
        for (int k = 1; k <= 4; ++k)
        {
            WritePicture("out" + std::to_string(k) + ".png", 60, 12, 0xffe04020u);
            WritePicture("direct" + std::to_string(k) + ".png", 60, 12, 0xff2060e0u);
        }
        WritePicture("nostomp.png", 80, 12, 0xffe04020u);
        WritePicture("nostompdirect.png", 80, 12, 0xff2060e0u);
    }
    ~EffectPedalsTest() override
    {
        // The components go first, while the image manager still exists. The cache comes last
        // because releaseUnusedImages drops only pictures that nothing refers to any more.
        builder.reset();
        BrenvikImageManager::DestroyInstance();
        juce::ImageCache::releaseUnusedImages();
    }

    void WritePicture(const std::string& name, int width, int height, juce::uint32 colour)
    {
        // The pixels need no clearing on creation, since the next call fills them all.
        juce::Image image(juce::Image::ARGB, width, height, false);
        image.clear(image.getBounds(), juce::Colour(colour));
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream(image, stream);
        // The length is passed explicitly because PNG data contains zero bytes, which would end a
        // plain C string early.
        folder.Write(name, std::string(static_cast<const char*>(stream.getData()), stream.getDataSize()));
    }

    // Three slots of 100 pixels in a 500-pixel board; the pedals and
    // effects are coloured boxes.
    static std::string
    BoardXml(const std::string& paths = R"(cable-in-img-path="in" cable-link-img-path="link"
                                    cable-out-img-path="out" cable-direct-out-img-path="direct"
                                    cable-nostomp-img-path="nostomp" cable-nostomp-direct-img-path="nostompdirect")",
             bool pedals = true)
    {
        std::string children;
        // Without pedals the board has no reference for placing its cables, which the test of
        // missing children uses.
        if (pedals)
            for (int k = 0; k < 3; ++k)
                children += "<label title=\"Pedal " + std::to_string(k) +
                            R"(" x="10" y="60" w="80" h="60" bg-color="ff8060)" + std::to_string(k * 3) +
                            "0\"/>";
        // Five boxes, one for each item of a slot selector, "Empty" included. The digit from k * 2
        // stays a single one up to k = 4, so the colour keeps eight digits: k = 3 gives ff606080.
        for (int k = 0; k < 5; ++k)
            children += "<label title=\"Effect " + std::to_string(k) +
                        R"(" x="0" y="70" w="70" h="50" bg-color="ff60)" + std::to_string(k * 2) + "080\"/>";
        // The order of the parameters is the contract with the widget: routing, pedal, then the
        // slots. Here nb-slots is 4, the number of positions with the pedal counted, so that each
        // has its out picture. The slot width is written as a product to cover expressions, and
        // comes to 100.
        return R"(<effect-pedals title="board" x="0" y="0" w="500" h="160" nb-slots="4" slot-width="50 * 2"
                                 bg-color="ff202020" )" +
               paths + R"(>
                 <multiple_params param="Routing"/><multiple_params param="Pedal"/>
                 <multiple_params param="Slot 1"/><multiple_params param="Slot 2"/>
                 <multiple_params param="Slot 3"/>)" +
               children + "</effect-pedals>";
    }

    // Build returns the error text, empty on success. The result is null when no board was made,
    // so callers assert on it before use.
    EffectPedals* BuildBoard(const std::string& xml = BoardXml())
    {
        EXPECT_EQ(Build(xml, ""), "");
        return dynamic_cast<EffectPedals*>(builder->FindComponent("board"));
    }

    // The visible cables as "<name>:<picture file>", in child order.
    std::vector<std::string> VisibleCables(const EffectPedals& board)
    {
        std::vector<std::string> cables;
        for (const auto& record : board.GetRecordedChildren())
        {
            const std::string& name = record.name;
            // Pedals and effects are recorded children too, so the name filter keeps them out of
            // the result.
            if (!record.child->isVisible() || name.find("Cable") == std::string::npos)
                continue;
            // Only the file name is compared, which keeps the folder of the pictures out of the
            // expectations.
            cables.push_back(name + ":" +
                             juce::File(record.child->GetImagePath()).getFileName().toStdString());
        }
        return cables;
    }
    // The value that selects an item, with the items spread evenly from 0 to 1: item 3 of 5 is
    // 0.75. The count must be at least 2, or the division is by zero.
    static float Item(int item, int count)
    {
        return static_cast<float>(item) / static_cast<float>(count - 1);
    }
    // Slots are set one after another, and each step triggers the rule against duplicates. An item
    // still held by a later slot is taken from it, but that slot then gets its own value, so the
    // final state is the one asked for as long as the non-zero items differ.
    void Set(int routing, int pedal, std::vector<int> slots)
    {
        model.Set(kRouting, Item(routing, 2));
        model.Set(kPedal, Item(pedal, 3));
        for (uint32_t s = 0; s < slots.size(); ++s)
            model.Set(kFirstSlot + s, Item(slots[s], 5));
    }
};

using Cables = std::vector<std::string>;

TEST_F(EffectPedalsTest, TheCablesJoinTheActivePositionsFromInputToOutput)
{
    EffectPedals* board = BuildBoard();
    ASSERT_NE(board, nullptr);
    struct Case
    {
        int routing;
        int pedal;
        std::vector<int> slots;
        std::vector<int32_t> chain;
        Cables cables;
    };
    // Case five traced: pedal item 0 leaves position 0 out, and slots 1, 0, 4 make 1 and 3 active.
    // The link spans two positions and so uses link2.png, and the exit at position 3 uses
    // out4.png. Cases three and four differ in the routing alone, which changes the out picture
    // but not the chain. Both kinds of out cable share a name, so the file tells them apart.
    const Case cases[] = {
        {0, 0, {0, 0, 0}, {}, {"No Stomp Direct Cable:nostompdirect.png"}},
        {1, 0, {0, 0, 0}, {}, {"No Stomp Cable:nostomp.png"}},
        {1,
         2,
         {0, 3, 0},
         {0, 2},
         {"In Cable 0:in1.png", "Link Cable 0 to 2:link2.png", "Out Cable 2:out3.png"}},
        {0,
         2,
         {0, 3, 0},
         {0, 2},
         {"In Cable 0:in1.png", "Link Cable 0 to 2:link2.png", "Out Cable 2:direct3.png"}},
        {1,
         0,
         {1, 0, 4},
         {1, 3},
         {"In Cable 1:in1.png", "Link Cable 1 to 3:link2.png", "Out Cable 3:out4.png"}},
        {1,
         1,
         {2, 3, 4},
         {0, 1, 2, 3},
         {"In Cable 0:in1.png", "Link Cable 0 to 1:link1.png", "Link Cable 1 to 2:link1.png",
          "Link Cable 2 to 3:link1.png", "Out Cable 3:out4.png"}},
    };
    for (const Case& c : cases)
    {
        Set(c.routing, c.pedal, c.slots);
        // The message takes the first cable, so each case must list at least one.
        EXPECT_EQ(board->GetChain(), c.chain) << c.cables.front();
        EXPECT_EQ(VisibleCables(*board), c.cables);
    }
    // The pedal shown is the selector's; the effects sit in their slots.
    EXPECT_TRUE(Widget("Pedal 1").isVisible());
    EXPECT_FALSE(Widget("Pedal 0").isVisible());
    // These follow from the last case, with effects 2, 3 and 4 in slots 1 to 3: x is 1 * 100 + 10
    // for the first slot and 3 * 100 + 10 for the third. Effect 1 is in no slot and stays hidden.
    EXPECT_EQ(Widget("Effect 2").getX(), 110);
    EXPECT_EQ(Widget("Effect 4").getX(), 310);
    EXPECT_FALSE(Widget("Effect 1").isVisible());

    // Placement: h = 100, the reference pedal at (10, 60, 80): anchor 40.
    const auto cable = [board](const std::string& name) { return board->GetChild(name, false)->getBounds(); };
    // The in cable ends h / 6 = 16 below the top of the pedal, and its picture is 30 high.
    EXPECT_EQ(cable("In Cable 0"), juce::Rectangle<int>(0, 60 + 16 - 30, 20, 30));
    // x is one slot of 100 plus the anchor, and y is 60 - 100 / 4.
    EXPECT_EQ(cable("Link Cable 1 to 2"), juce::Rectangle<int>(140, 35, 100, 12));
    // The picture of 60 by 12 grows by 20 and 10. The direct out cable of the same name has equal
    // bounds, so it does not matter which of the two the lookup finds.
    EXPECT_EQ(cable("Out Cable 3"), juce::Rectangle<int>(40, 60 - 33 - 12, 80, 22));
}

TEST_F(EffectPedalsTest, AnEffectChosenForASecondSlotLeavesTheFirst)
{
    EffectPedals* board = BuildBoard();
    ASSERT_NE(board, nullptr);
    Set(1, 0, {2, 0, 0});
    // Item 2 moves from slot 1 to slot 3: the widget writes 0 back to the first parameter, and the
    // effect jumps from x 110 to 310.
    model.Set(kFirstSlot + 2, Item(2, 5));
    EXPECT_EQ(model.parameters.at(kFirstSlot).value, 0.0f);
    EXPECT_EQ(Widget("Effect 2").getX(), 310);
    EXPECT_EQ(board->GetChain(), (std::vector<int32_t>{3}));
    // Several slots may stay empty; a full refresh resets nothing.
    model.Set(kFirstSlot + 1, Item(3, 5));
    // The size is the one from the XML, and the explicit call below makes the refresh happen.
    board->setSize(500, 160);
    board->UpdateChildrenBounds();
    EXPECT_EQ(model.parameters.at(kFirstSlot + 1).value, Item(3, 5));
    EXPECT_EQ(model.parameters.at(kFirstSlot + 2).value, Item(2, 5));
    EXPECT_EQ(board->GetChain(), (std::vector<int32_t>{2, 3}));

    const juce::Image picture = board->createComponentSnapshot(board->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(picture, "TwoEffects"));
}

TEST_F(EffectPedalsTest, MissingPicturesAndChildrenLeaveCablesHiddenWithoutFailing)
{
    // Without link pictures, no pedals, or selectors past the children;
    // each missing picture is logged once by its place.
    Brenvik::testing::LogCapture log({"init"}, kLogDebug);
    EffectPedals* bare = BuildBoard(BoardXml(R"(cable-in-img-path="in" cable-out-img-path="out")"));
    ASSERT_NE(bare, nullptr);
    const struct
    {
        std::string text;
        size_t count;
    } logged[] = {
        // Four positions: 3 + 2 + 1 links, one direct out each, no stomp.
        {"There is no background image for the link cable  UpdateAfterChildrenLoading", 6},
        {"There is no background image for the direct out cable  UpdateAfterChildrenLoading", 4},
        {"There is no background image for the no stomp cable  UpdateAfterChildrenLoading", 1},
    };
    for (const auto& line : logged)
    {
        const std::vector<std::string> lines = log.Matching(line.text);
        EXPECT_EQ(lines.size(), line.count) << line.text;
        for (const std::string& entry : lines)
            EXPECT_EQ(Brenvik::testing::LogCapture::Split(entry).level, "error") << entry;
    }
    // Placement stops at the first missing no stomp picture, so the direct one is not reported.
    EXPECT_TRUE(log.Matching("no stomp direct cable").empty());
    EXPECT_TRUE(bare->GetCablePaths().link.empty());
    // The link from 1 to 3 has no picture and is left out, while the cables at both ends still
    // show.
    Set(1, 0, {1, 0, 4});
    EXPECT_EQ(VisibleCables(*bare), (Cables{"In Cable 1:in1.png", "Out Cable 3:out4.png"}));
    // An empty chain with direct routing asks for the no stomp direct cable, which has no picture
    // here.
    Set(0, 0, {0, 0, 0});
    EXPECT_EQ(VisibleCables(*bare), Cables{});

    log.Clear();
    EffectPedals* noPedals = BuildBoard(BoardXml(R"(cable-in-img-path="in")", false));
    ASSERT_NE(noPedals, nullptr);
    EXPECT_EQ(log.Matching("The list of pedals is empty UpdateAfterChildrenLoading").size(), 1u);
    // With no pedals the placement is not reached, so no picture is looked up and none is
    // reported.
    EXPECT_TRUE(log.Matching("There is no background image").empty());
    Set(1, 2, {1, 2, 3});
    EXPECT_EQ(VisibleCables(*noPedals), Cables{});
    // The chain comes from the selectors alone, so it is complete even though no pedal exists and
    // no cable can be shown.
    EXPECT_EQ(noPedals->GetChain(), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(EffectPedalsTest, PicturePathsFollowTheSlotCount)
{
    EffectPedals* board = BuildBoard();
    ASSERT_NE(board, nullptr);
    const EffectPedals::CablePaths& paths = board->GetCablePaths();
    // The in cable has a single picture, but its name still carries the number 1.
    EXPECT_EQ(paths.in, "in1.png");
    // Four slots need three links, since positions 0 and 3 are the furthest apart.
    EXPECT_EQ(paths.link, (std::vector<std::string>{"link1.png", "link2.png", "link3.png"}));
    EXPECT_EQ(paths.out.back(), "out4.png");
    EXPECT_EQ(paths.noStompDirect, "nostompdirect.png");

    // Each XML breaks one rule and keeps the others, so that the expected message is the one
    // reached. The first three fail while Create reads the attributes, the last in the
    // constructor, which needs two parameter ids.
    const std::pair<std::string, std::string> faults[] = {
        {R"(<effect-pedals title="b" x="0" y="0" w="10" h="10" slot-width="5"><multiple_params param="Routing"/>
              <multiple_params param="Pedal"/></effect-pedals>)",
         "Attribute (nb-slots) required not defined"},
        {R"(<effect-pedals title="b" x="0" y="0" w="10" h="10" nb-slots="2"><multiple_params param="Routing"/>
              <multiple_params param="Pedal"/></effect-pedals>)",
         "Attribute (slot-width) required not defined"},
        {R"(<effect-pedals title="b" x="0" y="0" w="10" h="10" nb-slots="two" slot-width="5">
              <multiple_params param="Routing"/><multiple_params param="Pedal"/></effect-pedals>)",
         "nb-slots is not a number"},
        {R"(<effect-pedals title="b" x="0" y="0" w="10" h="10" nb-slots="2" slot-width="5">
              <multiple_params param="Routing"/></effect-pedals>)",
         "the routing and pedal parameters are required"},
    };
    // The message after the check is evaluated on failure only, so a passing case builds its XML
    // once.
    for (const auto& [xml, reason] : faults)
        EXPECT_NE(Build(xml, "").find(reason), std::string::npos) << Build(xml, "");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
