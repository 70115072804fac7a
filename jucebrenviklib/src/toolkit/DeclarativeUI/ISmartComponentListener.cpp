/*
 * Unlinks a dying listener from the components it still watches.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"

#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

ISmartComponentListener::~ISmartComponentListener()
{
    mBeingDestroyed = true;
    // Walks a copy, because RemoveListener gets this listener and, as a friend, may change the set
    // during the loop.
    const std::vector<SmartComponent*> components(mListenedComponents.begin(), mListenedComponents.end());
    for (SmartComponent* component : components)
        component->RemoveListener(this);
    mListenedComponents.clear();
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
