#include "basictools/xml/ExpansionBudget.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "basictools/CException.h"

namespace Brenvik
{

namespace
{

// A file is read on one thread, which may read another file meanwhile: the
// budget in force per reading thread. Not thread_local: hosts load and
// unload the plug-in's module, and a thread's dynamic TLS of an unloaded
// module is what the leak checker trips over when the process ends.
struct Budgets
{
    std::mutex mutex;
    std::vector<std::pair<std::thread::id, ExpansionBudget*>> inForce;

    ExpansionBudget*& Of(std::thread::id thread)
    {
        const auto found = std::find_if(inForce.begin(), inForce.end(),
                                        [&](const auto& entry) { return entry.first == thread; });
        if (found != inForce.end())
            return found->second;
        return inForce.emplace_back(thread, nullptr).second;
    }
};

Budgets& AllBudgets()
{
    static Budgets budgets;
    return budgets;
}

ExpansionBudget* Swap(ExpansionBudget* budget)
{
    Budgets& budgets = AllBudgets();
    const std::lock_guard<std::mutex> lock(budgets.mutex);
    ExpansionBudget*& slot = budgets.Of(std::this_thread::get_id());
    ExpansionBudget* previous = slot;
    slot = budget;
    if (budget == nullptr)
        std::erase_if(budgets.inForce, [](const auto& entry) { return entry.second == nullptr; });
    return previous;
}

ExpansionBudget* Current()
{
    Budgets& budgets = AllBudgets();
    const std::lock_guard<std::mutex> lock(budgets.mutex);
    for (const auto& [thread, budget] : budgets.inForce)
    {
        if (thread == std::this_thread::get_id())
            return budget;
    }
    return nullptr;
}

} // namespace

ExpansionBudget::Scope::Scope(ExpansionBudget& budget) : mPrevious(Swap(&budget))
{
}

ExpansionBudget::Scope::~Scope()
{
    Swap(mPrevious);
}

ExpansionBudget::ExpansionBudget(std::string what) : mWhat(std::move(what))
{
}

void ExpansionBudget::TakeElements(uint64_t count)
{
    ExpansionBudget* budget = Current();
    if (budget == nullptr)
        return;
    if (count > kMaxElements - budget->mElements)
        BRENVIK_THROW("The " + budget->mWhat + " expands to more than " + std::to_string(kMaxElements) +
                      " elements through its loops, arrays, blocks and templates");
    budget->mElements += count;
}

void ExpansionBudget::TakeText(uint64_t bytes)
{
    ExpansionBudget* budget = Current();
    if (budget == nullptr)
        return;
    if (bytes > kMaxTextBytes - budget->mTextBytes)
        BRENVIK_THROW("The " + budget->mWhat + " expands to more than " +
                      std::to_string(kMaxTextBytes >> 20) + " MiB of text through its constants");
    budget->mTextBytes += bytes;
}

} // namespace Brenvik
