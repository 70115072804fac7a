#pragma once

#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ReferencePosition.h"
#include "jucebrenviklib/src/toolkit/widgets/text/Combobox.h"

namespace Brenvik::JuceBrenvikLib
{

class ButtonBase;

// A combo box whose drop-down is a panel declared elsewhere in the view (a
// top-level layer placed through a reference position) holding one button
// per parameter value, named after the panel: "<panel>_Item1" for the first
// value (or "<panel>_<value text>" with "item-use-text-array"), and an
// optional "<panel>_Close". A press opens the panel; a click on an item sets
// the parameter and closes it (or waits for a double click). Element
// "combobox-custom". Message thread only.
class ComboboxCustom : public Combobox,
                       public DeclarativeUI::ISmartComponentListener,
                       public DeclarativeUI::ReferencePositionHandler
{
public:
    ComboboxCustom(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   uint32_t paramId);
    ~ComboboxCustom() override;

    // Throws CException when "custom-comp" is missing or names no usable
    // panel, and for every fault of the combo box's own options.
    static ComboboxCustom* Create(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared);

    // Places the panel against the combo box (or its container) and opens it.
    void OpenCustomComp();
    // Finds the item buttons of the panel again.
    void RebuildItems();
    // Toggles, enables, shows and names the item buttons from the combo box.
    void UpdateItems();

    void mouseDown(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void UpdateViewFromModel(int32_t paramId) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component,
                                       const juce::MouseEvent& e) override;
    bool onSmartComponentVisibilityChanging(DeclarativeUI::SmartComponent* component, bool visible) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    bool IsOpen() const { return mOpen; }
    DeclarativeUI::SmartComponent* GetCustomComponent() const { return mCustomComponent; }
    const std::vector<ButtonBase*>& GetItems() const { return mItems; }
    ButtonBase* GetCloseButton() const { return mCloseButton; }

protected:
    bool RegisterSlotImpl(const std::string& name) override;

private:
    void ReadCustomAttributes(const XmlNode* node, DeclarativeUI::SShared& shared);
    // Sets the parameter to value i of the list and emits the value signal.
    void ChooseItem(int32_t index);
    void ChooseClickedItem(DeclarativeUI::SmartComponent* component, bool stayOpen);
    void CloseCustomComp();
    void StopListening();

    DeclarativeUI::SmartComponent* mCustomComponent = nullptr;
    DeclarativeUI::ReferencePositionHandler* mCustomHandler = nullptr;
    std::string mCustomCompText;
    bool mOpen = false;
    bool mCloseOnClick = true;
    bool mCloseOnDoubleClick = false;
    bool mSetItemText = false;
    bool mItemUseTextArray = false;
    std::vector<ButtonBase*> mItems;
    ButtonBase* mCloseButton = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib
