#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "basictools/stlutils/ReplaceVariables.h"
#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/graphics/ISharedConstants.h"
#include "wrapperlib/src/model/Params/ArithmeticConstants.h"

namespace Brenvik::JuceBrenvikLib
{

class Signals;
class Slots;

// Numeric constants by name; expressions look names up by view.
using NumericConstants = WrapperLib::ArithmeticConstants;

// text with the string constants replaced: "${NAME}" references in bracket
// mode, bare names otherwise.
std::string ReplaceConstantsInMode(std::string_view text, const StringConstantMap& constants,
                                   bool bracketMode);

// What every reader of a view file needs while one build runs: the constant
// tables and the way constants are written. Builders of other views derive
// their own contexts from it.
class BasicShared : public ISharedConstants
{
public:
    BasicShared() = default;
    ~BasicShared() override = default;
    BasicShared(const BasicShared&) = delete;
    BasicShared& operator=(const BasicShared&) = delete;

    // The signals (slots) of the named object of the build.
    virtual Signals* GetSignals(const std::string& name) = 0;
    virtual Slots* GetSlots(const std::string& name) = 0;
    // text with the string constants replaced in this context's mode.
    virtual std::string ReplaceConstants(std::string_view text) const;
    // Walks a "template:" instance met by a child walk in its place; a
    // context without templates throws for every one.
    virtual void ExpandTemplateInstance(const XmlNode* element, std::string_view name,
                                        const std::function<void(const XmlNode*)>& callback, uint32_t flags);

    const ColourConstantMap& GetColourConstants() const override { return mColourConstants; }
    const StringConstantMap& GetStringConstants() const override { return mStringConstants; }
    const NumericConstants& GetNumericConstants() const override { return mNumericConstants; }
    bool UsesBracketReferences() const override { return mBracketMode; }

    // Sets the syntax version and the substitution mode it selects.
    void SetSyntaxVersion(int32_t version)
    {
        mSyntaxVersion = version;
        mBracketMode = version > 1;
    }

    StringConstantMap mStringConstants;
    ColourConstantMap mColourConstants;
    NumericConstants mNumericConstants;
    int32_t mSyntaxVersion = 1;
    // Version 2 on writes constants as "${NAME}".
    bool mBracketMode = false;
};

// The constants of a file read outside a build: no name has signals or
// slots, and no template is known.
class ConstantsContext : public BasicShared
{
public:
    Signals* GetSignals(const std::string& name) override;
    Slots* GetSlots(const std::string& name) override;
};

} // namespace Brenvik::JuceBrenvikLib
