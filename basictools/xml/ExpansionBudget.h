#pragma once

#include <cstdint>
#include <string>

namespace Brenvik
{

// What one file written by hand (a view, its included files, an actions
// file, a mapping file) may expand to while it is read: the elements its
// loops, arrays, blocks and templates make, each step of a loop counted, and
// the bytes of text that its constants build and that substituting them
// costs. A few hundred bytes of nested loops or self-doubling constants
// could otherwise ask for billions of either. The product's whole view
// expands to about 1 100 elements and 12 KB of text.
class ExpansionBudget
{
public:
    static constexpr uint64_t kMaxElements = 50'000;
    static constexpr uint64_t kMaxTextBytes = uint64_t{16} << 20;

    // Readers on this thread charge budget while the scope lives; the budget
    // that was in force before comes back after.
    class Scope
    {
    public:
        explicit Scope(ExpansionBudget& budget);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ExpansionBudget* mPrevious;
    };

    // what names the kind of file in the messages ("view", "mapping file").
    explicit ExpansionBudget(std::string what);

    // Charge the budget in force on this thread, if any; past it, throw
    // CException saying what was exceeded. Without a scope they do nothing.
    static void TakeElements(uint64_t count);
    static void TakeText(uint64_t bytes);

    uint64_t GetElements() const { return mElements; }
    uint64_t GetTextBytes() const { return mTextBytes; }

private:
    std::string mWhat;
    uint64_t mElements = 0;
    uint64_t mTextBytes = 0;
};

} // namespace Brenvik
