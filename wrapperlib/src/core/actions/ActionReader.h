#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
#include "wrapperlib/src/core/actions/ActionsContext.h"

namespace Brenvik::WrapperLib
{

// A slot's parameter name to its id; kInvalidParamId for no parameter.
using ParamNameToId = std::function<uint32_t(std::string)>;

// Reads one behaviour element of an actions file the way every behaviour
// does: attributes by exact name (the first one counts), texts expanded with
// the file's constants, parameter names resolved, expressions and booleans
// over the numeric constants, and children walked through the builder's
// control elements. It works on its own copy of the file's constants, which
// the loop elements of a walk extend while their children are visited.
class ActionReader
{
public:
    ActionReader(const ActionsContext& context, ParamNameToId nameToId);

    // The first attribute called name, or null.
    static const XmlAttribute* Find(const XmlNode& element, std::string_view name);
    // The text of a required attribute as written; a missing one throws
    // "[context: ]Attribute (name) required not defined".
    static std::string Required(const XmlNode& element, std::string_view name, std::string_view context = {});

    // "${NAME}" references from syntax version 2 on, bare names below.
    std::string Expand(std::string_view text) const;
    // The id of a name already expanded; kInvalidParamId when it names no
    // parameter.
    uint32_t Resolve(const std::string& expandedName) const;
    // Resolve(Expand(text)).
    uint32_t ExpandAndResolve(std::string_view text) const { return Resolve(Expand(text)); }
    // The text as an expression over the numeric constants.
    double Evaluate(std::string_view text) const;
    // "0", "1", "false", "true" or a numeric constant worth 0 or 1.
    bool ReadBool(std::string_view text, std::string_view attribute, std::string_view element) const;

    // Hands visit every child element called name (every one for an empty
    // name) in document order, with "if", "for" and the builder's other
    // control elements expanded; publishNumeric also makes numeric loop
    // variables numeric constants for the expressions inside.
    void ForEachChild(const XmlNode& element, std::string_view name, bool publishNumeric,
                      const std::function<void(const XmlNode&)>& visit);

    // The constants as they stand (during a walk, with the loop's).
    const StringConstantMap& GetStringConstants() const { return mShared.mStringConstants; }
    const JuceBrenvikLib::NumericConstants& GetNumericConstants() const { return mShared.mNumericConstants; }

private:
    JuceBrenvikLib::ConstantsContext mShared;
    ParamNameToId mNameToId;
};

} // namespace Brenvik::WrapperLib
