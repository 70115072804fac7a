#include "basictools/xml/ExpansionBudget.h"

#include "basictools/CException.h"

namespace Brenvik
{

namespace
{

// A file is read on one thread, which may read another file meanwhile.
thread_local ExpansionBudget* tBudget = nullptr;

} // namespace

ExpansionBudget::Scope::Scope(ExpansionBudget& budget) : mPrevious(tBudget)
{
    tBudget = &budget;
}

ExpansionBudget::Scope::~Scope()
{
    tBudget = mPrevious;
}

ExpansionBudget::ExpansionBudget(std::string what) : mWhat(std::move(what))
{
}

void ExpansionBudget::TakeElements(uint64_t count)
{
    ExpansionBudget* budget = tBudget;
    if (budget == nullptr)
        return;
    if (count > kMaxElements - budget->mElements)
        BRENVIK_THROW("The " + budget->mWhat + " expands to more than " + std::to_string(kMaxElements) +
                      " elements through its loops, arrays, blocks and templates");
    budget->mElements += count;
}

void ExpansionBudget::TakeText(uint64_t bytes)
{
    ExpansionBudget* budget = tBudget;
    if (budget == nullptr)
        return;
    if (bytes > kMaxTextBytes - budget->mTextBytes)
        BRENVIK_THROW("The " + budget->mWhat + " expands to more than " +
                      std::to_string(kMaxTextBytes >> 20) + " MiB of text through its constants");
    budget->mTextBytes += bytes;
}

} // namespace Brenvik
