#pragma once

#include "jucebrenviklib/src/toolkit/actions/layout/EnvelopePanelManager.h"

namespace Brenvik::JuceBrenvikLib
{

// Two panels, each with an optional preset component: the first while the
// selected envelope's parameter is at zero, the second above it. Element
// "msegpanelmanager".
class MsegPanelManager : public SelectedEnvelopePanels
{
public:
    using SelectedEnvelopePanels::SelectedEnvelopePanels;

    // Throws CException on a fault of the element.
    static MsegPanelManager* Create(const XmlNode* node, const std::string& name,
                                    DeclarativeUI::SShared& shared);

    bool GetCurrentState() const { return mCurrentState; }

protected:
    void Apply(IParameterController& deciding) override;

private:
    bool mCurrentState = false;
};

} // namespace Brenvik::JuceBrenvikLib
