/*
 * Tests the slot container end to end: each test writes a small view XML, builds it against a
 * model of parameters and compares the slots with what the model then holds. Changes come from
 * both sides, as mouse events sent to a real window and as parameter changes from the host. The
 * fixture's Build must run before a test touches the container, and it returns the builder's error
 * text, which is empty on success. Further tests cover stored orders that are not valid, drag
 * handles and parameter sets the container refuses.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/DraggableSlotContainer.h"

#include <chrono>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace juce
{
// Declared by hand so that a test can pump JUCE's message queue itself, since no message loop runs
// here.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The parts take ids 71 to 73, one after the other, because the container finds a slot's part by
// adding its index to the first part's id.
constexpr uint32_t kSlotOrder = 70;
constexpr uint32_t kSlotPart = 71;
// Three distinct colours let a pixel in the snapshot tell which slot was drawn there.
const juce::uint32 kSlotColours[3] = {0xFFC04040u, 0xFF40C040u, 0xFF4040C0u};

// Where the container's drags run on the desktop.
struct SlotDragHost : juce::Component
{
};

// A container C of three 100 x 60 slots S0, S1, S2 (red, green, blue) over
// a 3-byte "Order" and the parts "P0".."P2" of three items.
class DraggableSlotContainerTest : public ::testing::Test
{
protected:
    DraggableSlotContainerTest()
    {
        root.setBounds(0, 0, 300, 60);
        model.params[kSlotOrder] = {"Order", {}, 0.0f, 0.0f, 3, {0, 1, 2}};
        for (uint32_t i = 0; i < 3; ++i)
            model.params[kSlotPart + i] = {"P" + std::to_string(i), {"a", "b", "c"}, 0.0f, 0.0f, 0, {}};
        // Has neither data bytes nor items, so it is refused both as the order and as a part.
        model.params[80] = {"Plain", {}, 0.0f, 0.0f, 0, {}};
    }

    // The titles in params are bound in the order given, so the first one becomes the processing
    // order. The text in slot0 is added to the attributes of S0 only.
    std::string Build(const std::string& attributes = R"(nb-slots="3")", const std::string& slot0 = "",
                      const std::string& params = "Order,P0,P1,P2")
    {
        std::string bound;
        juce::StringArray names;
        names.addTokens(params, ",", "");
        for (const juce::String& name : names)
            bound += "<multiple_params title=\"" + name.toStdString() + "\" param=\"" + name.toStdString() +
                     "\"/>";
        std::string slots;
        for (int i = 0; i < 3; ++i)
        {
            char colour[16];
            std::snprintf(colour, sizeof(colour), "0x%08X", kSlotColours[i]);
            // Only S0 has the "Grip" child, a 20 x 20 square in its top left corner. It is a plain
            // child unless slot0 names it as a drag handle.
            slots += "<draggable_slot title=\"S" + std::to_string(i) + "\" slot-index=\"" +
                     std::to_string(i) + "\" x=\"0\" y=\"0\" w=\"100\" h=\"60\" bg-color=\"" + colour +
                     "\" " + (i == 0 ? slot0 : "") + ">" +
                     (i == 0 ? "<smartcomponent title=\"Grip\" x=\"0\" y=\"0\" w=\"20\" h=\"20\"/>" : "") +
                     "</draggable_slot>";
        }
        const std::string main = folder.Write(
            "main.xml",
            R"(<rootnode syntax_version="2"><components><draggable_slot_container title="C" x="0" )"
            R"(y="0" w="300" h="60" )" +
                attributes + ">" + bound + slots + "</draggable_slot_container></components></rootnode>");
        // Clears what an earlier call left behind, so that one test can build several views with
        // the same names and read only the latest error.
        container = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        container = dynamic_cast<DraggableSlotContainer*>(builder.FindComponent("C"));
        return builder.GetLastError();
    }
    std::vector<std::string> SlotNames() const
    {
        std::vector<std::string> names;
        for (DraggableSlot* slot : container->GetSlots())
            names.push_back(slot->getName().toStdString());
        return names;
    }
    // The data is stored first because the container reads it from the parameter when the change
    // is announced.
    void HostOrder(const std::vector<uint8_t>& order)
    {
        model.params[kSlotOrder].data = order;
        model.ChangeFromHost(kSlotOrder, 0.0f);
    }
    // Reads the model and not the container, so the checks see what was actually written to the
    // parameter.
    const std::vector<uint8_t>& Order() const { return model.params.at(kSlotOrder).data; }
    float Part(uint32_t slot) const { return model.params.at(kSlotPart + slot).value; }

    // Real mouse events through the window: a press at from, moves to to
    // with the button held, then the release.
    void DragOnDesktop(juce::Point<float> from, juce::Point<float> to, bool release = true)
    {
        Send(from, true);
        // Twenty small moves make the pointer cross the slots in between instead of jumping to the
        // end. From x = 50 to 250 each move is 10 pixels.
        const juce::Point<float> step = (to - from) / 20.0f;
        for (int i = 1; i <= 20; ++i)
            Send(from + step * static_cast<float>(i), true);
        if (release)
            Send(to, false);
    }
    void Send(juce::Point<float> at, bool down)
    {
        WrapperLib::InstallX11ErrorHandler();
        // The window is made on the first event, so tests without a mouse need none, and later
        // events reuse it.
        if (host == nullptr)
        {
            host = std::make_unique<SlotDragHost>();
            host->setBounds(root.getBounds());
            host->addAndMakeVisible(root);
            host->addToDesktop(0);
            host->setVisible(true);
        }
        juce::ComponentPeer* peer = host->getPeer();
        ASSERT_NE(peer, nullptr);
        // The increasing time gives every event its own, later timestamp.
        peer->handleMouseEvent(
            juce::MouseInputSource::InputSourceType::mouse, at,
            down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, mTime++);
    }

    // Members are destroyed in reverse order, so JUCE is initialised before the components and
    // shut down after them. For the same reason the host window goes before root, which it shows.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    DraggableSlotContainer* container = nullptr;
    std::unique_ptr<SlotDragHost> host;
    juce::int64 mTime = 1;
};

TEST_F(DraggableSlotContainerTest, DraggingASlotOverAnotherReordersAndWritesTheOrder)
{
    ASSERT_EQ(Build(), "");
    ASSERT_NE(container, nullptr);
    std::vector<int> moved;
    SignalInfo info;
    ASSERT_TRUE(container->GetSignal("DraggableItemIndexChanged", info));
    // The cast must name the exact pointer type that was registered; any other type makes any_cast
    // throw.
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
        ->connect([&](int i) { moved.push_back(i); });

    // The button stays down, which shows that the order is written during the drag. S0 passes S1,
    // giving S1, S0, S2, and then S2, giving S1, S2, S0.
    DragOnDesktop({50.0f, 30.0f}, {250.0f, 30.0f}, false);
    ASSERT_TRUE(container->isDragAndDropActive());
    EXPECT_EQ(Order(), (std::vector<uint8_t>{1, 2, 0})) << "written while the mouse moves";
    // S0 is last of three, so its part is 2 / 2; S2 in the middle has 1 / 2.
    EXPECT_EQ(Part(0), 1.0f);
    EXPECT_EQ(Part(1), 0.0f);
    EXPECT_EQ(Part(2), 0.5f);
    Send({250.0f, 30.0f}, false);
    // The toolkit ends the drag on its timer once the button is up; the
    // deadline only guards against a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The argument makes the call return when no message is waiting, so the deadline is tested
    // again on each round.
    while (container->isDragAndDropActive() && std::chrono::steady_clock::now() < deadline)
        juce::dispatchNextMessageOnSystemQueue(true);
    EXPECT_FALSE(container->isDragAndDropActive());
    EXPECT_EQ(moved, std::vector<int>{2}) << "the dragged slot's new position";
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"S1", "S2", "S0"}));

    const juce::Image picture = container->createComponentSnapshot(container->getLocalBounds());
    JuceBrenvikLib::testing::WriteSnapshotPng(
        picture, (JuceBrenvikLib::testing::detail::BuildFolder() / "DraggableSlots.png").string(), 2);
    // The three points are the centres of the 100 pixel wide positions.
    EXPECT_EQ(picture.getPixelAt(50, 30), juce::Colour(kSlotColours[1]));
    EXPECT_EQ(picture.getPixelAt(150, 30), juce::Colour(kSlotColours[2]));
    EXPECT_EQ(picture.getPixelAt(250, 30), juce::Colour(kSlotColours[0])) << "the dragged slot shows again";
}

TEST_F(DraggableSlotContainerTest, TheStoredOrderPlacesTheSlotsAndABadOneIsRepaired)
{
    ASSERT_EQ(Build(), "");
    HostOrder({2, 0, 1});
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"S2", "S0", "S1"}));
    EXPECT_EQ(container->GetSlots()[0]->getX(), 0);
    EXPECT_EQ(Part(2), 0.0f);
    // S1 stands at position 2 of 0..2, hence 1.0.
    EXPECT_EQ(Part(1), 1.0f);

    // In turn a repeated index, an index out of range, too few bytes and none at all.
    for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>{0, 0, 1}, std::vector<uint8_t>{0, 1, 3},
                                            std::vector<uint8_t>{0, 1}, std::vector<uint8_t>{}})
    {
        HostOrder(bad);
        EXPECT_EQ(Order(), (std::vector<uint8_t>{0, 1, 2})) << bad.size() << " bytes";
        EXPECT_EQ(SlotNames(), (std::vector<std::string>{"S2", "S0", "S1"})) << "the slots stay";
    }
    // A slot of another container dragged over one of these moves nothing.
    DraggableSlot& stranger = *container->GetSlots()[1];
    // Without a container the slot counts as foreign to the others. It gets its container back
    // after the call, so the remaining checks run on a complete set.
    stranger.SetContainer(nullptr);
    const juce::DragAndDropTarget::SourceDetails foreign(DraggableSlotContainer::kDragDescription, &stranger,
                                                         {});
    container->GetSlots()[2]->itemDragEnter(foreign);
    stranger.SetContainer(container);
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"S2", "S0", "S1"}));
    EXPECT_EQ(Order(), (std::vector<uint8_t>{0, 1, 2}));

    // A part parameter's change moves nothing.
    model.ChangeFromHost(kSlotPart, 0.5f);
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"S2", "S0", "S1"}));
}

TEST_F(DraggableSlotContainerTest, WithDragHandlesOnlyTheHandlesStartADrag)
{
    ASSERT_EQ(Build(R"(nb-slots="3")", R"(drag-handles="Grip")"), "");
    DraggableSlot& slot = *container->GetSlots()[0];
    ASSERT_EQ(slot.GetDragHandles().size(), 1u);
    // The press lands on S0 but outside the grip, which ends at 20, 20.
    DragOnDesktop({60.0f, 40.0f}, {250.0f, 40.0f});
    EXPECT_EQ(Order(), (std::vector<uint8_t>{0, 1, 2})) << "a drag beside the handle moves nothing";
    // This press is inside the grip, so S0 travels past both other slots as it would without
    // handles.
    DragOnDesktop({10.0f, 10.0f}, {250.0f, 30.0f});
    EXPECT_EQ(Order(), (std::vector<uint8_t>{1, 2, 0}));
}

TEST_F(DraggableSlotContainerTest, RefusesParametersThatCannotHoldTheOrder)
{
    struct Case
    {
        std::string attributes;
        std::string params;
        const char* error;
    };
    // Each case breaks one constructor check and passes those before it. With 3 slots,
    // "Order,P0,P1" has 3 ids where 4 are needed, and "Plain" in the last place has no items to
    // serve as a part.
    const Case cases[] = {
        {R"(nb-slots="3")", "Plain", "the first parameter must be a data (processing order)."},
        {R"(nb-slots="4")", "Order", "data size < number of slot. Should be 4 bytes."},
        {R"(nb-slots="3")", "Order,P0,P1", "is different than the number of parameters( 3)."},
        {R"(nb-slots="3")", "Order,P0,P1,Plain", "wrong discrete value nb for part size."},
        {R"(nb-slots="2")", "Order", "data size > number of slot"},
    };
    for (const Case& c : cases)
        EXPECT_NE(Build(c.attributes, "", c.params).find(c.error), std::string::npos)
            << c.params << ": " << builder.GetLastError();
    // Slots that do not name 0..n-1 once each.
    model.params[kSlotOrder].dataSize = 4;
    // With 4 data bytes the constructor accepts 4 slots, so the build gets as far as counting the
    // children, and the XML still has three. The parts are left out because their three items
    // would be refused first.
    EXPECT_NE(Build(R"(nb-slots="4")", "", "Order").find("4 draggable slots expected, 3 found"),
              std::string::npos)
        << builder.GetLastError();
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
