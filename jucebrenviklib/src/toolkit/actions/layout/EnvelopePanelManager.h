#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class IParameterControllerGenerator;
class SShared;
class SmartComponent;
} // namespace DeclarativeUI

class IParameterController;

// Panels that follow the selected one of several envelopes: the first bound
// parameter selects an envelope (1 to n; 0 lets the selector itself decide)
// and that envelope's own parameter decides which panels show. Message
// thread only.
class SelectedEnvelopePanels : public IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    // Throws CException unless paramIds holds the selector and envelopeCount
    // envelope parameters.
    SelectedEnvelopePanels(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds, int32_t envelopeCount);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void onAllGUILoaded() override;
    void ParamChanged(uint32_t paramId) override;

    int32_t GetCurrentEnvelope() const { return mCurrentEnvelope; }

protected:
    // Shows the panels for the deciding parameter.
    virtual void Apply(IParameterController& deciding) = 0;
    // The panel of a "name" attribute (as written); throws with prefix when
    // the view has none.
    static DeclarativeUI::SmartComponent* FindPanel(DeclarativeUI::SShared& shared, const XmlNode* child,
                                                    const std::string& prefix);
    static void Show(DeclarativeUI::SmartComponent* panel, bool shown);

    int32_t mEnvelopeCount = 0;
    int32_t mCurrentEnvelope = 0;
    std::vector<DeclarativeUI::SmartComponent*> mPanels;
    std::vector<DeclarativeUI::SmartComponent*> mPresets;
};

// Three panels, one per value of the selected envelope's parameter. Element
// "envelopepanelmanager".
class EnvelopePanelManager : public SelectedEnvelopePanels
{
public:
    using SelectedEnvelopePanels::SelectedEnvelopePanels;

    // Throws CException on a fault of the element.
    static EnvelopePanelManager* Create(const XmlNode* node, const std::string& name,
                                        DeclarativeUI::SShared& shared);

    int32_t GetCurrentPanel() const { return mCurrentPanel; }

protected:
    void Apply(IParameterController& deciding) override;

private:
    int32_t mCurrentPanel = 0;
};

} // namespace Brenvik::JuceBrenvikLib
