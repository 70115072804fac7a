#pragma once

#include <functional>
#include <map>
#include <string>

#include <juce_graphics/juce_graphics.h>

#include "basictools/stlutils/ReplaceVariables.h"
#include "wrapperlib/src/model/Params/ArithmeticConstants.h"

namespace Brenvik::JuceBrenvikLib
{

// Colour constants that view XML declares, by name (compared byte-wise).
using ColourConstantMap = std::map<std::string, juce::Colour, std::less<>>;

// What colour texts and drawables read of the build context of a view: its
// constant tables and how texts refer to string constants. The builder's
// shared contexts implement it; the drawing layer never sees the builder.
class ISharedConstants
{
public:
    virtual ~ISharedConstants() = default;

    virtual const ColourConstantMap& GetColourConstants() const = 0;
    virtual const StringConstantMap& GetStringConstants() const = 0;
    // The variables of arithmetic expressions in attributes.
    virtual const WrapperLib::ArithmeticConstants& GetNumericConstants() const = 0;
    // True when texts refer to string constants as "${NAME}"; false when bare
    // names are replaced.
    virtual bool UsesBracketReferences() const = 0;
};

} // namespace Brenvik::JuceBrenvikLib
