// Numeric attribute texts and "${NAME}" texts: a finite value or CException.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "basictools/CException.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/stlutils/ReplaceVariables.h"
#include "tools/fuzz/FuzzTarget.h"

// Runs one input through the evaluator and then three replacement calls. Each throwing call has
// its own try, so a CException from one doesn't keep the input from the next.
MORV_FUZZ_TARGET(fuzz_expression)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Brenvik::VariableMap variables{{"x", 2.0}, {"W", 100.0}, {"PX{1}", 7.0}};
    try
    {
        // Infinities and NaN both fail this test; an exception other than CException also escapes.
        if (!std::isfinite(Brenvik::ArithmeticExpression::Evaluate(text, variables)))
            std::abort();
    }
    catch (const Brenvik::CException&)
    {
    }
    // B's value is itself a reference to A, and A is a prefix of AB.
    const Brenvik::StringConstantMap constants{{"A", "1"}, {"B", "${A}"}, {"AB", "x"}, {"", "empty"}};
    try
    {
        Brenvik::stlutils::ReplaceVariables(text, constants);
    }
    catch (const Brenvik::CException&)
    {
    }
    try
    {
        Brenvik::stlutils::ReplaceVariablesLenient(text, constants);
    }
    catch (const Brenvik::CException&)
    {
    }
    // Stands outside any try, so even a CException here would leave the target.
    Brenvik::stlutils::ReplaceConstantNames(text, constants);
    return 0;
}
