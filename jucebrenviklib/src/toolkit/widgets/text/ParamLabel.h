#pragma once

#include <cstdint>
#include <string>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// What "param-label" reads of its element besides the parameter.
struct ParamLabelAttributes
{
    std::string unit;
    int minimum = 0;
    int maximum = 0;
};

// A text label showing one parameter's value mapped linearly onto an integer
// range (minimum at 0, maximum at 1), then a space and a unit. Its font,
// colours and size are the common component attributes. Element
// "param-label". Message thread only.
class ParamLabel : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    // Throws the binding's errors; the text is set from the start.
    ParamLabel(const std::string& name, const ParamLabelAttributes& attributes,
               DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~ParamLabel() override;

    // Throws CException without a parameter, "min-val" or "max-val".
    static ParamLabel* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);
    static ParamLabelAttributes ReadAttributes(const XmlNode* node, DeclarativeUI::SShared& shared);

    // The label's text for a normalised value: the mapped value truncated
    // toward zero, a space, then the unit.
    static std::string FormatValue(float value, int minimum, int maximum, const std::string& unit);

    // The common attributes, read after construction, set the text: the
    // value's text is put back over it.
    void PostInitFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared) override;
    void UpdateViewFromModel(uint32_t paramId);
    void ParamChanged(uint32_t paramId) override { UpdateViewFromModel(paramId); }

private:
    std::string mUnit;
    int mMinimum;
    int mMaximum;
};

} // namespace Brenvik::JuceBrenvikLib
