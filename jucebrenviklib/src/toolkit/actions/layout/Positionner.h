#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class IParameterControllerGenerator;
class SShared;
} // namespace DeclarativeUI

struct PositionnerItem
{
    std::string componentName;
    // Built by the same builder and living as long as the editor.
    DeclarativeUI::SmartComponent* component = nullptr;
    // Fractions of the parent's width and height.
    float relX = 0.0f;
    float relY = 0.0f;
    bool visible = true;
};

struct PositionnerLayout
{
    std::string name;
    std::vector<PositionnerItem> items;
};

// Moves and shows components by named layouts; the slot "UseLayout" applies
// the layout at an index of the layout order. The size of a component is
// never changed. Message thread only.
class Positionner : public DeclarativeUI::ISmartComponentListener, public Slots
{
public:
    // Throws CException when the order names a layout that does not exist.
    Positionner(const std::string& name, const std::vector<PositionnerLayout>& layouts,
                const std::vector<std::string>& layoutOrder, DeclarativeUI::SmartComponent* parent);
    ~Positionner() override;

    // Builds a Positionner, or a PositionnerControlled when the element
    // names a "param", from its "positionner" element (a const XmlNode*).
    // Throws CException on any fault. The caller owns the result.
    static Positionner* Create(const void* node, const std::string& name, DeclarativeUI::SShared& shared);

    // An index outside the layout order does nothing.
    void UseLayout(int index);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

protected:
    bool RegisterSlotImpl(const std::string& name) override;

    std::vector<PositionnerLayout> mLayouts;
    std::vector<std::string> mLayoutOrder;
    DeclarativeUI::SmartComponent* mParent = nullptr;
};

// A Positionner whose layout follows a discrete parameter: applied on every
// change of the parameter, when the parent is resized and once the editor
// is built. It offers no slot.
class PositionnerControlled : public Positionner, public IViewControlled
{
public:
    // Throws CException when the parameter is not discrete or its number of
    // values differs from the number of entries of the layout order.
    PositionnerControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                          uint32_t paramId, const std::vector<PositionnerLayout>& layouts,
                          const std::vector<std::string>& layoutOrder, DeclarativeUI::SmartComponent* parent);
    ~PositionnerControlled() override;

    virtual void ApplyParameterLayout();

    void onSmartComponentResized(DeclarativeUI::SmartComponent*) override { ApplyParameterLayout(); }
    void onAllGUILoaded() override { ApplyParameterLayout(); }

    void ParamChanged(uint32_t) override { ApplyParameterLayout(); }
    void ShowDisplayValue(uint32_t, float) override {}
    std::string GetWidgetValueText(uint32_t) override { return {}; }
    IParameterController* GetCurrentListController() override { return nullptr; }
    const std::vector<IParameterController*>& GetParamList() override { return mParamList; }

protected:
    bool RegisterSlotImpl(const std::string&) override { return false; }

private:
    std::unique_ptr<IParameterController> mController;
    std::vector<IParameterController*> mParamList;
};

} // namespace Brenvik::JuceBrenvikLib
