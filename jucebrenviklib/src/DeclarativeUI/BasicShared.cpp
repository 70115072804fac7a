/*
 * Runs a text through one of two stlutils replacements over the same constants: ReplaceVariables
 * in bracket mode, ReplaceConstantNames otherwise. The member function supplies the object's own
 * map and mode.
 */
#include "jucebrenviklib/src/DeclarativeUI/BasicShared.h"

namespace Brenvik::JuceBrenvikLib
{

std::string ReplaceConstantsInMode(std::string_view text, const StringConstantMap& constants,
                                   bool bracketMode)
{
    return bracketMode ? stlutils::ReplaceVariables(text, constants)
                       : stlutils::ReplaceConstantNames(text, constants);
}

std::string BasicShared::ReplaceConstants(std::string_view text) const
{
    return ReplaceConstantsInMode(text, mStringConstants, mBracketMode);
}

} // namespace Brenvik::JuceBrenvikLib
