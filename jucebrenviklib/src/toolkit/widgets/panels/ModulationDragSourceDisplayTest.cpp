/*
 * Checks that the display passes on its owner's answers, and which drag positions count as over a
 * target. The first test builds the display from XML, asks it without an owner, then attaches a
 * fake source and changes that source's state between questions. The second calls the static
 * position test directly on two plain components.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/ModulationDragSourceDisplay.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A drag source at a component, dragging at a position of its own.
class FakeDragSource : public IDragSource
{
public:
    explicit FakeDragSource(juce::Component& component) : mComponent(component) {}
    void DragEnded() override
    {
        ++ended;
        dragging = false;
    }
    // Differs from the 0 a display gives without an owner, so a forwarded answer can be told from
    // the fallback.
    int32_t GetSourceIndex() override { return 7; }
    bool IsDraggedOver(juce::Component* component) override
    {
        // Dereferences the component unchecked; the display has already turned null away.
        return dragging && IsPositionOver(mComponent, position, *component);
    }

    bool dragging = false;
    juce::Point<int> position;
    int ended = 0;

private:
    juce::Component& mComponent;
};

class ModulationDragSourceDisplayTest : public testing::DialogViewTest
{
};

TEST_F(ModulationDragSourceDisplayTest, AnswersForItsOwnerAndNothingWithoutOne)
{
    ASSERT_EQ(Build(R"(<smartcomponent title="source" x="10" y="10" w="50" h="50">
                         <modulation_drag_source_display title="display" x="0" y="0" w="50" h="50"/>
                       </smartcomponent>
                       <smartcomponent title="target" x="30" y="40" w="20" h="10"/>)"),
              "");
    auto* display = Find<ModulationDragSourceDisplay>("display");
    ASSERT_NE(display, nullptr);
    juce::Component* target = Find("target");

    // Outside any drag source.
    display->DragEnded();
    EXPECT_EQ(display->GetSourceIndex(), 0);
    EXPECT_FALSE(display->IsDraggedOver(target));

    FakeDragSource source(*Find("source"));
    display->SetOwner(&source);
    EXPECT_EQ(display->GetSourceIndex(), 7);
    // Relative to the source at (10, 10), this is (35, 45) in the parent, inside the target's 30
    // to 49 by 40 to 49. Only the dragging flag makes the next answer false.
    source.position = {25, 35};
    EXPECT_FALSE(display->IsDraggedOver(target)) << "not dragging";
    source.dragging = true;
    EXPECT_TRUE(display->IsDraggedOver(target));
    EXPECT_FALSE(display->IsDraggedOver(nullptr));
    // The fake clears its dragging flag here, so the last check is false although the position has
    // not moved.
    display->DragEnded();
    EXPECT_EQ(source.ended, 1);
    EXPECT_FALSE(display->IsDraggedOver(target));
}

TEST_F(ModulationDragSourceDisplayTest, DragPositionOverExcludesTheRightAndBottomEdges)
{
    ASSERT_EQ(Build(R"(<smartcomponent title="source" x="10" y="10" w="50" h="50"/>
                       <smartcomponent title="target" x="30" y="40" w="20" h="10"/>)"),
              "");
    const juce::Component& source = *Find("source");
    const juce::Component& target = *Find("target");
    // The target's (0, 0) is the source's (20, 30).
    const std::pair<juce::Point<int>, bool> cases[] = {
        {{20, 30}, true},  {{39, 30}, true},  {{40, 30}, false}, {{20, 39}, true},
        {{20, 40}, false}, {{19, 30}, false}, {{20, 29}, false}, {{39, 39}, true},
    };
    // The target is 20 by 10, so x from 20 to 39 and y from 30 to 39 are over it.
    for (const auto& [position, over] : cases)
        EXPECT_EQ(IDragSource::IsPositionOver(source, position, target), over) << position.toString();
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
