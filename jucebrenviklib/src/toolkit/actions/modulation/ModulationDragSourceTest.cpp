/*
 * Checks the drag source inside a small view built from XML: adopting the display, click against
 * drag, pointer tracking, and hover and held-over signals. Each test calls Build, connects Record
 * to the signals it cares about, then calls the handlers directly. Timer callbacks are called by
 * hand, so no test waits for real time. The emissions of all recorded components land in one list,
 * which lets a test compare their order as well as their values.
 */
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationDragSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/ModulationDragSourceDisplay.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class ModulationDragSourceTest : public ::testing::Test
{
protected:
    ModulationDragSourceTest() { root.setBounds(0, 0, 400, 300); }

    // Places the source S in a group G inside the container C, with a plain component T beside the
    // group. S is at (10, 10) of G and G at (10, 10) of C, so S is at (20, 20) of C. Returns the
    // builder's last error, empty on success.
    std::string Build(const std::string& sourceAttributes, const std::string& children)
    {
        const std::string main =
            folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>"
                                     "<draggable_modulation_container title='C' x='0' y='0' w='400' h='300'>"
                                     "<smartcomponent title='G' x='10' y='10' w='200' h='100'>"
                                     "<modulation_drag_source title='S' x='10' y='10' w='40' h='40' " +
                                         sourceAttributes + ">" + children +
                                         "</modulation_drag_source></smartcomponent>"
                                         "<smartcomponent title='T' x='300' y='200' w='50' h='50'/>"
                                         "</draggable_modulation_container></components></rootnode>");
        // Children recorded by an earlier build are dropped first, as a test may build several
        // times on one root.
        root.ClearRecordedChildren();
        builder = std::make_unique<SliderTesting::ModelViewBuilder>(root, model);
        builder->BuildUI(main);
        return builder->GetLastError();
    }

    ModulationDragSource& Source()
    {
        auto* source = dynamic_cast<ModulationDragSource*>(builder->FindComponent("S"));
        EXPECT_NE(source, nullptr);
        return *source;
    }

    // Every emission of the named signals, as "name" or "name value".
    void Record(Signals& owner, std::initializer_list<const char*> names)
    {
        for (const char* name : names)
        {
            SignalInfo info;
            ASSERT_TRUE(owner.GetSignal(name, info)) << name;
            // The any holds a pointer to the signal, so the cast yields a pointer to that pointer,
            // or null when the signature differs. That result decides which kind of slot to
            // connect.
            if (auto* signal = boost::any_cast<boost::signals2::signal<void(int)>*>(&info.object))
                (*signal)->connect([this, name](int v)
                                   { emitted.push_back(std::string(name) + " " + std::to_string(v)); });
            else if (auto* plain = boost::any_cast<boost::signals2::signal<void()>*>(&info.object))
                (*plain)->connect([this, name] { emitted.push_back(name); });
        }
    }

    juce::MouseEvent Event(int x, int y, juce::int64 ms)
    {
        return SliderTesting::SliderTestEvent(Source(), static_cast<float>(x), static_cast<float>(y),
                                              juce::ModifierKeys::leftButtonModifier, ms);
    }

    // Declared first, so JUCE is set up before the components below and shut down after them.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::GestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    std::unique_ptr<SliderTesting::ModelViewBuilder> builder;
    std::vector<std::string> emitted;
};

TEST_F(ModulationDragSourceTest, BuildAdoptsOneDisplayAndRefusesTwo)
{
    ASSERT_EQ(
        Build("source-index='3'", "<modulation_drag_source_display title='Disp' x='0' y='0' w='10' h='10'/>"),
        "");
    ModulationDragSourceDisplay* display = Source().GetDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_FALSE(display->isVisible());
    EXPECT_EQ(display->GetSourceIndex(), 3);
    // The container is found although the group G lies between it and the source.
    EXPECT_EQ(Source().GetContainer(), builder->FindComponent("C"));

    // The second display sits one level deeper, inside B, and still counts. The error text ends
    // with the function name and number given to CException.
    EXPECT_NE(
        Build("source-index='3'", "<modulation_drag_source_display title='A' x='0' y='0' w='10' h='10'/>"
                                  "<smartcomponent title='B' x='0' y='0' w='10' h='10'>"
                                  "<modulation_drag_source_display title='B2' x='0' y='0' w='5' h='5'/>"
                                  "</smartcomponent>")
            .find("[ModulationDragSource] Several ModulationDragSourceDisplay have been defined inside the "
                  "dragsource. There must be only one(UpdateAfterChildrenLoading:80)"),
        std::string::npos);
    EXPECT_NE(Build("source-index='256'", "").find("attribute source-index too big: 256 (max 255)"),
              std::string::npos);
    EXPECT_NE(Build("", "").find("Attribute (source-index) required not defined"), std::string::npos);
}

TEST_F(ModulationDragSourceTest, ReleaseBeforeTheDelayIsAClick)
{
    ASSERT_EQ(Build("source-index='2'", ""), "");
    Record(Source(), {"IsDragging", "StartDragging", "StopDragging"});
    // This arms the timer, but no message loop runs in the test, so the drag can't start by itself
    // before the release.
    Source().mouseDrag(Event(20, 20, 1));
    EXPECT_TRUE(Source().isTimerRunning(ModulationDragSource::kStartDragTimer));
    Source().mouseUp(Event(20, 20, 2));
    EXPECT_FALSE(Source().isTimerRunning(ModulationDragSource::kStartDragTimer));
    EXPECT_FALSE(Source().IsDragging());
    // A click emits the two closing signals with no start before them.
    EXPECT_EQ(emitted, (std::vector<std::string>{"IsDragging 0", "StopDragging"}));
}

TEST_F(ModulationDragSourceTest, HeldDragStartsAndTracksThePointer)
{
    ASSERT_EQ(Build("source-index='2'", ""), "");
    Record(Source(), {"IsDragging", "StartDragging"});
    Record(*builder->FindComponent("C"), {"FocusedSrc"});
    Source().mouseDrag(Event(20, 20, 1));
    // Calling the callback directly stands for the 150 ms wait.
    Source().timerCallback(ModulationDragSource::kStartDragTimer);
    EXPECT_TRUE(Source().IsDragging());
    EXPECT_EQ(emitted, (std::vector<std::string>{"IsDragging 1", "StartDragging"}));

    // T lies at (300, 200) of the container, the source at (20, 20).
    juce::Component* target = builder->FindComponent("T");
    // The local point (290, 190) plus the source's (20, 20) gives (310, 210), inside T, which
    // spans x 300 to 349 and y 200 to 249.
    Source().mouseDrag(Event(290, 190, 2));
    EXPECT_TRUE(Source().IsDraggedOver(target));
    // Now x is 20 + 330 = 350, the first column to the right of T.
    Source().mouseDrag(Event(330, 190, 3));
    EXPECT_FALSE(Source().IsDraggedOver(target));

    emitted.clear();
    Source().DragEnded();
    EXPECT_FALSE(Source().IsDragging());
    EXPECT_FALSE(Source().IsDraggedOver(target));
    // DragEnded by itself clears the focus; IsDragging 0 comes from mouseUp, which is not called
    // here.
    EXPECT_EQ(emitted, (std::vector<std::string>{"FocusedSrc -1"}));
}

TEST_F(ModulationDragSourceTest, HoverFocusesTheSourceAndAHeldSourceIsSignalled)
{
    ASSERT_EQ(Build("source-index='4'", ""), "");
    Record(*builder->FindComponent("C"), {"FocusedSrc"});
    Record(Source(), {"IsDraggedOverByASource"});
    Source().OnMouseEnterGroup(Event(1, 1, 1));
    EXPECT_TRUE(Source().IsMouseOverGroup());
    Source().OnMouseExitGroup(Event(-1, -1, 2));

    // A display counts as a drag source too, since StartDrag may hand it to the container in place
    // of the button.
    ModulationDragSourceDisplay other("other");
    juce::DragAndDropTarget::SourceDetails details({}, &other, {});
    EXPECT_TRUE(Source().isInterestedInDragSource(details));
    EXPECT_FALSE(Source().isInterestedInDragSource({{}, builder->FindComponent("T"), {}}));
    Source().itemDragEnter(details);
    EXPECT_TRUE(Source().isTimerRunning(ModulationDragSource::kDraggedOverTimer));
    Source().itemDragExit(details);
    EXPECT_FALSE(Source().isTimerRunning(ModulationDragSource::kDraggedOverTimer));
    // The first stay ended early and emitted nothing; this second one reaches the timer callback.
    Source().itemDragEnter(details);
    Source().timerCallback(ModulationDragSource::kDraggedOverTimer);
    EXPECT_EQ(emitted, (std::vector<std::string>{"FocusedSrc 4", "FocusedSrc -1", "IsDraggedOverByASource"}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
