/*
 * Counts open nesting scopes per thread and refuses a new one at kMaxDepth.
 */
#include "wrapperlib/src/core/actions/IParamAction.h"

#include "basictools/log/CLog.h"

namespace Brenvik::WrapperLib
{

namespace
{

thread_local int32_t tDepth = 0;

} // namespace

ActionNestingScope::ActionNestingScope(uint32_t paramId) : mEntered(tDepth < kMaxDepth)
{
    if (mEntered)
        ++tDepth;
    else
        BRENVIK_LOG_AT("internal", kLogError,
                       "Parameter behaviours answer each other too deeply, change of param ", paramId,
                       " dropped");
}

ActionNestingScope::~ActionNestingScope()
{
    // A refused scope added nothing, so lowering the count for it would loosen the bound.
    if (mEntered)
        --tDepth;
}

} // namespace Brenvik::WrapperLib
