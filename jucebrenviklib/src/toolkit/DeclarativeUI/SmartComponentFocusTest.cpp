/*
 * Checks which component FindNextFocusable() and the Tab key pick, with a fake layer standing in
 * for the application's own. The fixture puts five widgets on a real window, since a component
 * without one does not count as showing, and lists them in a FocusRingLayer. A test spoils some
 * widgets, positions the layer on a start widget, then compares both the widget returned and the
 * place where the layer ended up. The layer's step counter tells how many candidates the search
 * asked for. Without an X display each test is skipped.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/actions/layout/IAccessibilityLayer.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

// One layer over a ring of components: the walk wraps around at both ends
// and the focus notice moves the current item.
class FocusRingLayer : public IAccessibilityLayer, public ISmartComponentListener
{
public:
    // Steps one place along the ring and returns the item there, whether or not it can take the
    // focus: judging it is left to the search. While current is negative nothing has been visited,
    // so forward starts at the first item and backward at the last.
    SmartComponent* GetNextFocusableItem(bool forward) override
    {
        if (items.empty())
            return nullptr;
        const int count = static_cast<int>(items.size());
        // Going back adds count - 1 instead of subtracting 1, which keeps the left side of % from
        // going negative: from index 0 of 5 items, (0 + 4) % 5 gives 4.
        current = current < 0 ? (forward ? 0 : count - 1) : (current + (forward ? 1 : count - 1)) % count;
        ++walks;
        return items[static_cast<size_t>(current)];
    }
    IAccessibilityLayersManager* GetLayersManager() const override { return nullptr; }
    // A component that is not in items leaves current as it was.
    void onSmartComponentFocusGained(SmartComponent* component) override
    {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == component)
                current = static_cast<int>(i);
    }

    std::vector<SmartComponent*> items;
    int current = -1;
    int walks = 0;
};

// A widget whose accessibility handler is ignored by role or by state.
class TabFocusWidget : public SmartComponent
{
public:
    enum class Access
    {
        normal,
        ignoredRole,
        ignoredState
    };
    TabFocusWidget(const std::string& name, Access access) : SmartComponent(name), mAccess(access) {}

    // Tab's target, instead of the real focus (no window manager here).
    void MoveKeyboardFocusTo(SmartComponent& target) override { focusTarget = &target; }
    SmartComponent* focusTarget = nullptr;

private:
    // Keeps the button role, so that the state alone makes the search refuse the widget.
    class IgnoredStateHandler : public juce::AccessibilityHandler
    {
    public:
        explicit IgnoredStateHandler(juce::Component& c)
            : AccessibilityHandler(c, juce::AccessibilityRole::button)
        {
        }
        juce::AccessibleState getCurrentState() const override
        {
            return AccessibilityHandler::getCurrentState().withIgnored();
        }
    };

    // The toolkit asks for the handler on demand and then keeps it, so the kind of access is fixed
    // at construction and a test that wants another kind builds a new widget.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        switch (mAccess)
        {
        case Access::ignoredRole:
            return std::make_unique<juce::AccessibilityHandler>(*this, juce::AccessibilityRole::ignored);
        case Access::ignoredState:
            return std::make_unique<IgnoredStateHandler>(*this);
        case Access::normal:
            break;
        }
        return SmartComponent::createAccessibilityHandler();
    }

    Access mAccess;
};

// A window on the desktop holding b1 to b5 in one layer, each wanting
// the keyboard; b5 sits in a container of its own.
class FocusTraversalTest : public ::testing::Test
{
public:
    FocusTraversalTest()
    {
        host.setBounds(0, 0, 300, 100);
        host.addChildComponent(container);
        container.setBounds(0, 50, 300, 50);
        container.setVisible(true);
        for (size_t i = 0; i < widgets.size(); ++i)
        {
            // b1 to b4 go into the host at x 0, 40, 80 and 120. b5 goes into the container, so
            // that disabling the container disables b5 without touching its own flag.
            TabFocusWidget& widget = *widgets[i];
            (i == 4 ? static_cast<juce::Component&>(container) : host).addAndMakeVisible(widget);
            widget.setBounds(static_cast<int>(i) * 40, 0, 30, 20);
            widget.setWantsKeyboardFocus(true);
            widget.SetAccessibilityLayer(&layer);
            layer.items.push_back(&widget);
        }
    }
    // Showing needs a window on an X display.
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
            GTEST_SKIP() << "showing components need a window on an X display";
        WrapperLib::InstallX11ErrorHandler();
        host.addToDesktop(0);
        host.setVisible(true);
    }
    // After a skipped SetUp() the host is not on the desktop, and removeFromDesktop() then does
    // nothing.
    ~FocusTraversalTest() override { host.removeFromDesktop(); }

    // Tab (or Shift+Tab) from b<index>, the layer positioned on it.
    SmartComponent* TabFrom(size_t index, bool forward = true)
    {
        layer.current = static_cast<int>(index);
        return SmartComponent::FindNextFocusable(widgets[index].get(), forward);
    }

    // Declared first, so that the toolkit is running before the components are built and until
    // they are gone.
    juce::ScopedJuceInitialiser_GUI juceInit;
    SmartComponent host{"host"};
    SmartComponent container{"container"};
    std::vector<std::unique_ptr<TabFocusWidget>> widgets = []
    {
        std::vector<std::unique_ptr<TabFocusWidget>> made;
        for (int i = 1; i <= 5; ++i)
            made.push_back(
                std::make_unique<TabFocusWidget>("b" + std::to_string(i), TabFocusWidget::Access::normal));
        return made;
    }();
    FocusRingLayer layer;
};

TEST_F(FocusTraversalTest, TabFromB1PassesOverHiddenAndDisabledToB4)
{
    // Two different refusals in a row: b2 does not show and b3 is disabled itself.
    widgets[1]->setVisible(false);
    widgets[2]->setEnabled(false);
    const juce::KeyPress tab(juce::KeyPress::tabKey);
    layer.current = 0;
    EXPECT_TRUE(widgets[0]->keyPressed(tab));
    EXPECT_EQ(widgets[0]->focusTarget, widgets[3].get());
    EXPECT_EQ(layer.current, 3);
}

TEST_F(FocusTraversalTest, EachUnqualifiedCandidateIsPassedOverAndTheLayerMovesPastIt)
{
    // What makes b2 unfit; b3 is the next that qualifies.
    const struct
    {
        const char* what;
        std::function<void(FocusTraversalTest&)> spoil;
    } cases[] = {
        {"hidden", [](FocusTraversalTest& t) { t.widgets[1]->setVisible(false); }},
        {"disabled container",
         [](FocusTraversalTest& t)
         {
             // Under the disabled container b2 counts as disabled while its own enabled flag stays
             // set.
             t.host.removeChildComponent(t.widgets[1].get());
             t.container.addAndMakeVisible(*t.widgets[1]);
             t.container.setEnabled(false);
             t.widgets[4]->setWantsKeyboardFocus(false);
         }},
        {"no keyboard", [](FocusTraversalTest& t) { t.widgets[1]->setWantsKeyboardFocus(false); }},
        {"ignored role", [](FocusTraversalTest& t)
         { t.widgets[1] = std::make_unique<TabFocusWidget>("b2", TabFocusWidget::Access::ignoredRole); }},
        {"ignored state", [](FocusTraversalTest& t)
         { t.widgets[1] = std::make_unique<TabFocusWidget>("b2", TabFocusWidget::Access::ignoredState); }},
    };
    for (const auto& c : cases)
    {
        FocusTraversalTest& t = *this;
        // The name of a case also steers the test: one starting with "ignored" builds a new b2,
        // which needs its parent, its wish for the keyboard and its layer again, and must replace
        // the old pointer in the ring before the next walk. These cases come last because nothing
        // below turns b2 back into a normal widget.
        if (std::string(c.what).rfind("ignored", 0) == 0)
        {
            c.spoil(t);
            host.addAndMakeVisible(*widgets[1]);
            widgets[1]->setWantsKeyboardFocus(true);
            widgets[1]->SetAccessibilityLayer(&layer);
            layer.items[1] = widgets[1].get();
        }
        else
            c.spoil(t);
        EXPECT_EQ(TabFrom(0), widgets[2].get()) << c.what;
        EXPECT_EQ(layer.current, 2) << c.what;
        // One step to b2, refused, and one to b3, accepted.
        EXPECT_EQ(layer.walks, 2) << c.what;
        // Put things back for the next case.
        layer.walks = 0;
        container.setEnabled(true);
        if (widgets[1]->getParentComponent() != &host)
            host.addAndMakeVisible(*widgets[1]);
        widgets[1]->setVisible(true);
        widgets[1]->setWantsKeyboardFocus(true);
        widgets[4]->setWantsKeyboardFocus(true);
    }
}

TEST_F(FocusTraversalTest, ReactingWhenDisabledHelpsInADisabledContainerOnly)
{
    for (size_t i : {0, 1, 2, 3})
        widgets[i]->setVisible(false);
    widgets[0]->setVisible(true);
    container.setEnabled(false);
    EXPECT_EQ(TabFrom(0), widgets[0].get()) << "b5 passed over, the walk comes back to b1";
    widgets[4]->SetReactToMouseWhenDisabled(true);
    EXPECT_EQ(TabFrom(0), widgets[4].get());
    container.setEnabled(true);
    widgets[4]->setEnabled(false);
    EXPECT_EQ(TabFrom(0), widgets[0].get()) << "disabled itself";
}

TEST_F(FocusTraversalTest, BackwardsGivesTheNearestQualifyingBefore)
{
    widgets[2]->setVisible(false);
    EXPECT_EQ(TabFrom(3, false), widgets[1].get());
    EXPECT_EQ(TabFrom(0, false), widgets[4].get()) << "wraps around";
}

TEST_F(FocusTraversalTest, NothingToStartFromOrNothingQualifyingGivesNone)
{
    EXPECT_EQ(SmartComponent::FindNextFocusable(nullptr, true), nullptr);
    TabFocusWidget outside("outside", TabFocusWidget::Access::normal);
    layer.current = 1;
    // The outside widget has no layer, so the search ends before its first step and the ring stays
    // where it was.
    EXPECT_EQ(SmartComponent::FindNextFocusable(&outside, true), nullptr);
    EXPECT_EQ(layer.walks, 0);
    EXPECT_EQ(layer.current, 1);

    // The ring wraps for ever: the search ends at the first repeat.
    host.setVisible(false);
    // The start widget is not marked as seen, so the search tries b2, b3, b4, b5, b1 and then b2
    // again, which makes six steps.
    EXPECT_EQ(TabFrom(0), nullptr);
    EXPECT_LE(layer.walks, 6);

    // A passed-over candidate outside every layer ends the search.
    host.setVisible(true);
    widgets[1]->setVisible(false);
    // b3 would qualify, but the search goes on through the layer of the refused candidate, and b2
    // now has none.
    widgets[1]->SetAccessibilityLayer(nullptr);
    EXPECT_EQ(TabFrom(0), nullptr);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
