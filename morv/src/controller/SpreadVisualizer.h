#pragma once

#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
class SShared;
}

namespace Brenvik::Morv
{

// Shows the oscillator, filter and LFO spread amounts as three tracks whose
// highlighted stretch grows from the centre as the amount leaves 0.5. Only
// displays: it never writes a parameter. Message thread.
class SpreadVisualizer : public JuceBrenvikLib::DeclarativeUI::SmartComponent,
                         public JuceBrenvikLib::IViewControlledWithParamList
{
public:
    // Parameter list positions, bound by these titles.
    enum Role : size_t
    {
        kOscRole = 0,
        kLfoRole = 1,
        kFilterRole = 2,
        kRoleCount = 3,
    };
    static const std::vector<std::string>& GetRoleTitles();

    // ids and titles: the element's parameters in XML order. Throws
    // CException on a binding that does not fit the three titles.
    SpreadVisualizer(const std::string& name,
                     JuceBrenvikLib::DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& ids, const std::vector<std::string>& titles);
    ~SpreadVisualizer() override;

    // The "spread-visualizer" element; throws CException on a bad binding.
    static SpreadVisualizer* Create(const XmlNode* element, const std::string& name,
                                    JuceBrenvikLib::DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    // Over the common background: tracks, stretches, end dots and labels.
    void DrawBackground(juce::Graphics& g) override;

private:
    float ReadRoleValue(Role role);
};

} // namespace Brenvik::Morv
