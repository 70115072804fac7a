#pragma once

#include <map>

#include "jucebrenviklib/src/DeclarativeUI/ISmartComponentListener.h"

namespace Brenvik::JuceBrenvikLib
{

class IViewControlled;
struct ParametersAttributes;

// The tooltip manager of parameter-bound widgets: which binding stands
// behind each watched component. Showing the tooltips is not here yet.
// Message thread only.
class ParamTooltipManager : public DeclarativeUI::ISmartComponentListener
{
public:
    using Registrations = std::map<DeclarativeUI::SmartComponent*, IViewControlled*>;

    ParamTooltipManager() : ISmartComponentListener("Tooltip_Listener") {}

    // Applies the widget's tooltip settings to its binding and watches the
    // component; nothing without a manager or with "param-tooltip" off. A
    // component keeps its first binding.
    static void AddComponent(DeclarativeUI::SmartComponent* component, IViewControlled& binding,
                             ParamTooltipManager* manager, const ParametersAttributes& attributes);

    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    const Registrations& GetRegistrations() const { return mRegistrations; }

private:
    Registrations mRegistrations;
};

} // namespace Brenvik::JuceBrenvikLib
