#pragma once

#include <cstdint>
#include <map>
#include <set>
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
} // namespace DeclarativeUI

class Combobox;

// Keeps a group of discrete parameters on distinct items: the item a
// parameter takes is shown disabled in the target combo boxes, and the item
// it leaves is enabled again. Items listed as non-exclusive stay available
// to all. Element "exclusive_combobox". Message thread only.
class ExclusiveComboboxValue : public IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    ExclusiveComboboxValue(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds);
    ~ExclusiveComboboxValue() override;

    // Throws CException on a fault of the element.
    static ExclusiveComboboxValue* Create(const XmlNode* node, const std::string& name,
                                          DeclarativeUI::SShared& shared);

    // Listens to combobox and marks items in it from now on.
    void AddTarget(Combobox& combobox);
    void AddNonExclusive(int32_t item) { mNonExclusive.insert(item); }

    void ParamChanged(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    // Null where a target was destroyed.
    const std::vector<Combobox*>& GetTargets() const { return mTargets; }
    const std::map<int32_t, int32_t>& GetLastItems() const { return mLastItems; }

private:
    // Parameter id to the item it held at its last change; -1 before.
    std::map<int32_t, int32_t> mLastItems;
    std::vector<Combobox*> mTargets;
    std::set<int32_t> mNonExclusive;
};

} // namespace Brenvik::JuceBrenvikLib
