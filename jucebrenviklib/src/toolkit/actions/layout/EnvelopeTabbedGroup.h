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

// Three envelope tabs chosen by a discrete parameter; in synced mode the
// third comes as a free panel and a synced one, chosen by a second
// parameter. Element "env_tabbed_group". Message thread only.
class EnvelopeTabbedGroup : public IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr size_t kMaxPanels = 4;

    // Throws CException unless paramIds holds 2 parameters in synced mode,
    // 1 otherwise.
    EnvelopeTabbedGroup(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<uint32_t>& paramIds, bool syncedMode);

    // Throws CException on a fault of the element.
    static EnvelopeTabbedGroup* Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void onAllGUILoaded() override;
    void ParamChanged(uint32_t paramId) override;

    int32_t GetCurrentPanel() const { return mCurrentPanel; }
    bool IsSynced() const { return mSynced; }

private:
    // A missing panel is skipped.
    void Show(size_t panel, bool shown);
    uint32_t ParamIdAt(size_t index) const { return static_cast<uint32_t>(mControllers[index].paramId); }

    bool mSyncedMode = true;
    bool mSynced = false;
    int32_t mCurrentPanel = 0;
    std::vector<DeclarativeUI::SmartComponent*> mPanels;
};

} // namespace Brenvik::JuceBrenvikLib
