// Keyboard focus traversal: which component of the accessibility layers
// the Tab key moves the focus to.

#include <algorithm>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/actions/layout/IAccessibilityLayer.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// Showing, enabled (or reacting while its container is disabled), seen by
// accessibility and wanting the keyboard.
bool CanTakeTabFocus(SmartComponent& candidate)
{
    // Asked for before any test: the toolkit creates it on demand.
    juce::AccessibilityHandler* handler = candidate.getAccessibilityHandler();
    if (!candidate.isShowing())
        return false;
    if (!candidate.isEnabled() && !candidate.GetReactToMouseWhenDisabled())
        return false;
    // A component kept out of accessibility has no handler: passed over like
    // an ignored one.
    if (handler == nullptr || handler->getRole() == juce::AccessibilityRole::ignored ||
        handler->getCurrentState().isIgnored())
        return false;
    // False for a component disabled itself, whatever it reacts to.
    return candidate.getWantsKeyboardFocus();
}

// The layer takes the candidate as its current item, as when the candidate
// gains the focus; layers follow focus through their component listener.
void FollowPassedOverCandidate(IAccessibilityLayer& layer, SmartComponent& candidate)
{
    if (auto* follower = dynamic_cast<ISmartComponentListener*>(&layer))
        follower->onSmartComponentFocusGained(&candidate);
}

} // namespace

SmartComponent* SmartComponent::FindNextFocusable(SmartComponent* component, bool forward)
{
    if (component == nullptr)
        return nullptr;
    IAccessibilityLayer* layer = component->GetAccessibilityLayer();
    // The layer walk wraps around, so a view where nothing qualifies would
    // cycle for ever: a candidate seen twice ends the search.
    std::vector<const SmartComponent*> seen;
    while (layer != nullptr)
    {
        SmartComponent* candidate = layer->GetNextFocusableItem(forward);
        if (candidate == nullptr)
            return nullptr;
        if (CanTakeTabFocus(*candidate))
            return candidate;
        if (std::find(seen.begin(), seen.end(), candidate) != seen.end())
            return nullptr;
        seen.push_back(candidate);
        layer = candidate->GetAccessibilityLayer();
        if (layer != nullptr)
            FollowPassedOverCandidate(*layer, *candidate);
    }
    return nullptr;
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
