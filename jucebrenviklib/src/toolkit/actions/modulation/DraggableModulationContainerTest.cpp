/*
 * Checks the container on a small tree of real components: which members it finds and hands itself
 * to, what its signal delivers, and which drags it reports back. The fake member records the
 * container it received and counts its ended drags, and the test reads both fields directly.
 */
#include "jucebrenviklib/src/toolkit/actions/modulation/DraggableModulationContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/actions/modulation/IDragSource.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class ContainerTestMember : public DeclarativeUI::SmartComponent,
                            public DraggableModulationContainer::Member,
                            public IDragSource
{
public:
    explicit ContainerTestMember(const std::string& name) : SmartComponent(name) {}
    void SetContainer(DraggableModulationContainer* c) override { container = c; }
    void DragEnded() override { ++ended; }
    int32_t GetSourceIndex() override { return 2; }
    bool IsDraggedOver(juce::Component*) override { return false; }

    DraggableModulationContainer* container = nullptr;
    int ended = 0;
};

class ContainerTestOpen : public DraggableModulationContainer
{
public:
    using DraggableModulationContainer::DraggableModulationContainer;
    using DraggableModulationContainer::dragOperationEnded;
};

TEST(DraggableModulationContainerTest, HandsItselfToNestedSourcesAndEndsTheirDrags)
{
    // Declared first so that it is destroyed last: JUCE has to be initialised for as long as the
    // components exist.
    const juce::ScopedJuceInitialiser_GUI toolkit;
    ContainerTestOpen container("C");
    EXPECT_TRUE(DraggableModulationContainer::CollectMembers(container).empty());
    auto* direct = new ContainerTestMember("a");
    auto* group = new DeclarativeUI::SmartComponent("g");
    auto* nested = new ContainerTestMember("b");
    auto* deeper = new ContainerTestMember("c");
    // The tree is C -> (a, g -> b -> c). Member c sits below member b, and b below the plain
    // component g, so the search must pass through non-members and go on below a member it has
    // already found. That gives 3 members, with g not counted.
    nested->RegisterChild(deeper);
    group->RegisterChild(nested);
    container.RegisterChild(direct);
    container.RegisterChild(group);
    container.UpdateAfterChildrenLoading();
    EXPECT_EQ(DraggableModulationContainer::CollectMembers(container).size(), 3u);
    for (ContainerTestMember* member : {direct, nested, deeper})
        EXPECT_EQ(member->container, &container) << member->getName();

    std::vector<int> focused;
    SignalInfo info;
    // Stops the test when the name is unknown, before the cast below relies on info.object.
    ASSERT_TRUE(container.GetSignal("FocusedSrc", info));
    (*boost::any_cast<boost::signals2::signal<void(int)>*>(info.object))
        .connect([&](int s) { focused.push_back(s); });
    container.EmitFocusedSrc(2);
    // A negative value must arrive unchanged, just like an index.
    container.EmitFocusedSrc(-1);
    EXPECT_EQ(focused, (std::vector<int>{2, -1}));

    container.dragOperationEnded(juce::DragAndDropTarget::SourceDetails({}, nested, {}));
    // Neither a component that is no drag source nor a null source may reach a member, so nested
    // stays at the 1 from the call above.
    container.dragOperationEnded(juce::DragAndDropTarget::SourceDetails({}, group, {}));
    container.dragOperationEnded(juce::DragAndDropTarget::SourceDetails({}, nullptr, {}));
    EXPECT_EQ(nested->ended, 1);
    EXPECT_EQ(direct->ended, 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
