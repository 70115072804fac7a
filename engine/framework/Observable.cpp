/*
 * Keeps observers in an intrusive list: the links live in the observers, so the list allocates
 * nothing and owns none of them. Each observer's back pointer names its current list, which lets
 * either side be destroyed first.
 */
#include "engine/framework/Observable.h"

namespace Brenvik::dsp
{

ParameterObserver::~ParameterObserver()
{
    if (observable != nullptr)
        observable->RemoveObserver(*this);
}

ObserverList::~ObserverList()
{
    ParameterObserver* observer = first;
    while (observer != nullptr)
    {
        ParameterObserver* following = observer->next;
        observer->next = nullptr;
        observer->observable = nullptr;
        observer = following;
    }
}

void ObserverList::AddObserver(ParameterObserver& observer)
{
    // An observer has a single `next`, so it can be in one list at a time; adding it to the same
    // list again moves it to the end.
    if (observer.observable != nullptr)
        observer.observable->RemoveObserver(observer);
    observer.observable = this;
    observer.next = nullptr;
    ParameterObserver** link = &first;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = &observer;
}

void ObserverList::RemoveObserver(ParameterObserver& observer)
{
    // Walking the links by address unlinks the head like any other entry; an observer not found
    // here is left untouched.
    for (ParameterObserver** link = &first; *link != nullptr; link = &(*link)->next)
    {
        if (*link == &observer)
        {
            *link = observer.next;
            observer.next = nullptr;
            observer.observable = nullptr;
            return;
        }
    }
}

void ObserverList::Notify(uint32_t index, float normalizedValue) const
{
    for (ParameterObserver* observer = first; observer != nullptr; observer = observer->next)
        observer->OnParameterChanged(index, normalizedValue);
}

} // namespace Brenvik::dsp
