/*
 * Backs the reads of a behaviour element with one private set of constants and one name lookup.
 * The constructor copies the file's constants into mShared; Expand, Evaluate and ReadBool use them
 * there, and ForEachChild passes the same object to the walk, so reads made inside visit see the
 * loop's variables. Resolve does no expansion itself, so constants in a name must be expanded
 * first.
 */
#include "wrapperlib/src/core/actions/ActionReader.h"

#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLChildWalk.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{

ActionReader::ActionReader(const ActionsContext& context, ParamNameToId nameToId)
    : mNameToId(std::move(nameToId))
{
    mShared.SetSyntaxVersion(context.mNewSyntax ? ActionsContext::kNewSyntaxVersion : 1);
    mShared.mStringConstants = context.mStringConstants;
    // emplace leaves an entry mShared already holds, whereas the text map above is replaced whole.
    for (const auto& [name, value] : context.mNumericConstants)
        mShared.mNumericConstants.emplace(name, value);
}

const XmlAttribute* ActionReader::Find(const XmlNode& element, std::string_view name)
{
    return XMLUtils::FindAttribute(&element, name).attribute;
}

std::string ActionReader::Required(const XmlNode& element, std::string_view name, std::string_view context)
{
    const XmlAttribute* attribute = Find(element, name);
    // Must come before ValueOf, since Find gives null for a missing attribute.
    XMLUtils::RequireAttribute(attribute, __FILE__, __LINE__, name, context);
    return std::string(ValueOf(attribute));
}

std::string ActionReader::Expand(std::string_view text) const
{
    // The plain reader: "item_list(...)" means nothing in an actions file.
    return mShared.JuceBrenvikLib::BasicShared::ReplaceConstants(text);
}

uint32_t ActionReader::Resolve(const std::string& expandedName) const
{
    // Calling an empty std::function would throw, so a reader without a lookup reports no
    // parameter instead.
    if (!mNameToId)
        return kInvalidParamId;
    return mNameToId(expandedName);
}

double ActionReader::Evaluate(std::string_view text) const
{
    return ArithmeticExpression::Evaluate(text, mShared.mNumericConstants);
}

bool ActionReader::ReadBool(std::string_view text, std::string_view attribute, std::string_view element) const
{
    return XMLUtils::StringToBoolWithConstants(text, attribute, element, mShared.mNumericConstants);
}

void ActionReader::ForEachChild(const XmlNode& element, std::string_view name, bool publishNumeric,
                                const std::function<void(const XmlNode&)>& visit)
{
    // Without the flag, numeric loop variables do not become numeric constants, so Evaluate cannot
    // use them by name.
    XMLUtils::ForEachChildNode(
        &element, mShared, name, [&visit](const XmlNode* child) { visit(*child); },
        publishNumeric ? XMLUtils::PublishNumericConstants : 0u);
}

} // namespace Brenvik::WrapperLib
