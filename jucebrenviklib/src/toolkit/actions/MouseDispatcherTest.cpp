/*
 * These tests drive MouseDispatcher through a mask M lying in front of two recording siblings, A
 * and B, inside one parent. The fixture builds the dispatcher from XML and feeds mouse events
 * straight to the mask. Whatever the dispatcher passes on ends up as text in one shared list, so
 * both the receiver and the order of delivery can be compared. The last test gives it faulty XML
 * and looks for the expected message in the error.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/MouseDispatcher.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherTestShared.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::SmartComponent;
using DeclarativeUI::testing::ErrorOf;
using DeclarativeUI::testing::Fragment;

// Records what it receives, and whether it was the front child then.
class MouseDispatchRecorder : public SmartComponent
{
public:
    // Keeps a reference to the caller's list, so the list must outlive the recorder.
    MouseDispatchRecorder(const std::string& name, std::vector<std::string>& calls)
        : SmartComponent(name), mCalls(calls)
    {
    }
    void mouseDown(const juce::MouseEvent&) override { mCalls.push_back(getName().toStdString() + ".down"); }
    void mouseUp(const juce::MouseEvent&) override { mCalls.push_back(getName().toStdString() + ".up"); }
    // Needs a parent, because it looks for itself at the end of the parent's child list. JUCE
    // paints the last child in front.
    void mouseDrag(const juce::MouseEvent&) override
    {
        const bool front = getParentComponent()->getChildren().getLast() == this;
        mCalls.push_back(getName().toStdString() + ".drag" + (front ? "@front" : ""));
    }

private:
    std::vector<std::string>& mCalls;
};

// Members are built in the order declared and destroyed in reverse: JUCE is up before any
// component, and the list exists before the recorders that refer to it.
class MouseDispatcherTest : public ::testing::Test
{
protected:
    MouseDispatcherTest()
    {
        parent.setBounds(0, 0, 100, 100);
        // The casts give the braced list a single element type. The mask comes last and so ends up
        // in front of A and B.
        for (SmartComponent* child :
             {static_cast<SmartComponent*>(&a), static_cast<SmartComponent*>(&b), &mask})
        {
            child->setBounds(0, 0, 100, 100);
            parent.addAndMakeVisible(child);
            // The XML names components by title, and these entries are where the names A, B and M
            // can be found.
            shared.mComponents[child->getName().toStdString()] = child;
        }
    }

    // Takes ownership of the raw pointer. The fragment is gone when this returns, so the tests use
    // the dispatcher without its XML.
    std::unique_ptr<MouseDispatcher> Create(const std::string& xml)
    {
        const Fragment fragment(xml);
        return std::unique_ptr<MouseDispatcher>(
            MouseDispatcher::Create(fragment.Node("mouse_dispatcher"), "MD", shared));
    }

    // The mask is both the component receiving the event and the one it began on, as for a real
    // click on it at (5, 5).
    juce::MouseEvent Event(int mods)
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f},
                                juce::ModifierKeys(mods), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &mask, &mask,
                                juce::Time(), {5.0f, 5.0f}, juce::Time(), 1, false);
    }

    const std::string kDispatcher = R"(<mouse_dispatcher mask-name="M">
        <smartcomponent title="A" event_type="right_click"/><smartcomponent title="B" event_type="left"/>
        </mouse_dispatcher>)";

    juce::ScopedJuceInitialiser_GUI juceInit;
    std::vector<std::string> calls;
    SmartComponent parent{"P"};
    MouseDispatchRecorder a{"A", calls};
    MouseDispatchRecorder b{"B", calls};
    SmartComponent mask{"M"};
    testing::ActionsShared shared;
};

TEST_F(MouseDispatcherTest, PressesReachTheTargetsOfTheirButton)
{
    auto dispatcher = Create(kDispatcher);
    using juce::ModifierKeys;
    struct Case
    {
        int mods;
        std::vector<std::string> expected;
    };
    // The third row sets left and ctrl together and expects both targets to be served, A before B
    // as in the XML, with both presses ahead of both releases. The middle button belongs to
    // neither target.
    const Case cases[] = {
        {ModifierKeys::rightButtonModifier, {"A.down", "A.up"}},
        {ModifierKeys::leftButtonModifier, {"B.down", "B.up"}},
        {ModifierKeys::leftButtonModifier | ModifierKeys::ctrlModifier, {"A.down", "B.down", "A.up", "B.up"}},
        {ModifierKeys::middleButtonModifier, {}},
    };
    for (const Case& c : cases)
    {
        calls.clear();
        mask.mouseDown(Event(c.mods));
        mask.mouseUp(Event(c.mods));
        EXPECT_EQ(calls, c.expected) << c.mods;
    }
}

TEST_F(MouseDispatcherTest, ADragBringsEachTargetForwardThenTheMaskBack)
{
    auto dispatcher = Create(kDispatcher);
    // Only B takes left button events, so A stays silent. B has to be the front child while it
    // handles the drag, and the mask has to be last again afterwards, or B would cover it and take
    // the next press itself.
    mask.mouseDrag(Event(juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(calls, (std::vector<std::string>{"B.drag@front"}));
    EXPECT_EQ(parent.getChildren().getLast(), &mask);

    // Once a target is gone the dispatcher passes nothing on.
    auto gone = std::make_unique<MouseDispatchRecorder>("C", calls);
    // C is added by pointer and has no parent. Deleting it must silence the whole dispatcher: B is
    // still alive and still a left button target, yet the press below reaches nobody.
    dispatcher->AddTarget(gone.get(), MouseDispatcher::kLeftButtonTarget);
    gone.reset();
    calls.clear();
    mask.mouseDown(Event(juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(dispatcher->GetMask(), nullptr);
}

TEST_F(MouseDispatcherTest, FaultyDescriptionsAreRefused)
{
    // Three rows carry the event type "x" and still expect a complaint about the title or the
    // component, so those faults must be reported ahead of any about the type.
    const std::pair<const char*, const char*> cases[] = {
        {"<mouse_dispatcher/>", "Attribute (mask-name) required not defined"},
        {R"(<mouse_dispatcher mask-name="Z"/>)", "Maskcomponent Z not found for MouseDispatcher MD"},
        {R"(<mouse_dispatcher mask-name="M"><target/></mouse_dispatcher>)",
         "[MOUSE DISPATCHER] Unknown node target"},
        {R"(<mouse_dispatcher mask-name="M"><smartcomponent event_type="x"/></mouse_dispatcher>)",
         "Attribute (title) required not defined"},
        {R"(<mouse_dispatcher mask-name="M"><smartcomponent title="A"/></mouse_dispatcher>)",
         "Attribute (event_type) required not defined"},
        {R"(<mouse_dispatcher mask-name="M"><smartcomponent title="Z" event_type="x"/></mouse_dispatcher>)",
         "The MouseDispatcher target component Z has not been found."},
        {R"(<mouse_dispatcher mask-name="M"><smartcomponent title="M" event_type="x"/></mouse_dispatcher>)",
         "can't target its own mask M"},
    };
    for (const auto& [xml, message] : cases)
    {
        // The init-capture is there because C++17 lambdas can't capture a structured binding by
        // default.
        const std::string error = ErrorOf([&, &xml = xml] { Create(xml); });
        EXPECT_NE(error.find(message), std::string::npos) << xml << " -> " << error;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
