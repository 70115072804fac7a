#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/framework/UnitModule.h"

namespace Brenvik::dsp
{

class ObserverList;

// Told about every parameter write of the module it is registered with.
class ParameterObserver
{
public:
    virtual ~ParameterObserver();
    virtual void OnParameterChanged(uint32_t index, float normalizedValue) = 0;

    ParameterObserver* next = nullptr;
    ObserverList* observable = nullptr;
};

// The singly linked list of observers of one module, in registration order.
class ObserverList
{
public:
    ObserverList() = default;
    ObserverList(const ObserverList&) = delete;
    ObserverList& operator=(const ObserverList&) = delete;
    // Detaches every observer so none keeps a reference to a gone module.
    ~ObserverList();

    void AddObserver(ParameterObserver& observer);
    void RemoveObserver(ParameterObserver& observer);
    void Notify(uint32_t index, float normalizedValue) const;
    bool HasObservers() const { return first != nullptr; }

private:
    ParameterObserver* first = nullptr;
};

// A leaf module that reports its parameter writes to its observers.
template <typename T> class Observable : public T, public ObserverList
{
    static_assert(std::is_base_of_v<UnitModule, T>);

public:
    using T::T;

    bool SetParameter(uint32_t index, float normalizedValue) override
    {
        const bool result = T::SetParameter(index, normalizedValue);
        Notify(index, normalizedValue);
        return result;
    }

    bool SetParameterValue(uint32_t index, float realValue) override
    {
        const bool result = T::SetParameterValue(index, realValue);
        // The normalized value is converted only for someone to tell: the
        // record converts it itself when it is next read.
        if (result && index < this->params.size() && HasObservers())
            Notify(index, this->params[index].GetNormalizedValue());
        return result;
    }
};

} // namespace Brenvik::dsp
