#include "jucebrenviklib/src/toolkit/dialogs/WindowResizerButton.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ViewComp.h"

namespace Brenvik::JuceBrenvikLib
{

void ResizerAttributes::InitFromXML(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    widthStep = XMLUtils::GetOptionalAttributeWithMax<int32_t>("width-resize", node, style, 0,
                                                               shared.mNumericConstants, INT_MAX);
    heightStep = XMLUtils::GetOptionalAttributeWithMax<int32_t>("height-resize", node, style, 0,
                                                                shared.mNumericConstants, INT_MAX);
}

IWindowResizer::~IWindowResizer()
{
    stopTimer();
}

DeclarativeUI::ViewComp* IWindowResizer::FindRootView()
{
    DeclarativeUI::SmartComponent& component = GetResizerComponent();
    if (const DeclarativeUI::RenderContext* context = component.GetRenderContext())
        if (auto* root = dynamic_cast<DeclarativeUI::ViewComp*>(context->root))
            return root;
    // A tree whose context is not handed down yet still has its root above.
    return component.findParentComponentOfClass<DeclarativeUI::ViewComp>();
}

void IWindowResizer::ApplyResize()
{
    mApplied = false;
    FollowState();
}

void IWindowResizer::FollowState()
{
    const bool on = IsResizerOn();
    if (on == mApplied)
    {
        mPending = false;
        stopTimer();
        return;
    }
    DeclarativeUI::ViewComp* root = FindRootView();
    if (root == nullptr)
    {
        mPending = true;
        startTimer(kRetryIntervalMs);
        return;
    }
    const int sign = on ? 1 : -1;
    mApplied = on;
    mPending = false;
    stopTimer();
    // A zoomed tree grows in its layout's pixels, and its zoom shows them.
    if (const juce::Point<int> layout = root->GetLayoutSize(); layout.x > 0)
    {
        root->SetZoomedSize(layout.x + sign * widthStep,
                            std::max(0, root->GetRequestedHeight()) + sign * heightStep, root->GetZoom());
        return;
    }
    const float scale = root->GetScale();
    const auto dw = static_cast<int>(std::floor(static_cast<float>(widthStep) * scale));
    const auto dh = static_cast<int>(std::floor(static_cast<float>(heightStep) * scale));
    root->SetSize(root->getWidth() + sign * dw, std::max(0, root->GetRequestedHeight()) + sign * dh);
}

void IWindowResizer::timerCallback()
{
    try
    {
        if (!mPending)
        {
            stopTimer();
            return;
        }
        FollowState();
    }
    catch (const std::exception& error)
    {
        DeclarativeUI::LogCallbackException("IWindowResizer::timerCallback", error.what());
    }
}

WindowResizerButton::WindowResizerButton(const std::string& name, const ResizerAttributes& attributes)
    : Button(name, false), ISmartComponentListener(name)
{
    static_cast<ResizerAttributes&>(*this) = attributes;
}

WindowResizerButton::~WindowResizerButton()
{
    RemoveListener(this);
}

void WindowResizerButton::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    Button::InitAfterAllGUILoaded(shared);
    AddListener(this);
    mGuiLoaded = true;
    ApplyResize();
}

void WindowResizerButton::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                  const juce::MouseEvent&)
{
    if (component == this)
        OnResizerClicked();
}

void WindowResizerButton::SetOn(bool on)
{
    if (mOn == on)
        return;
    mOn = on;
    repaint();
    if (mGuiLoaded)
        FollowState();
}

WindowResizerButtonControlled::WindowResizerButtonControlled(
    const std::string& name, const ResizerAttributes& attributes,
    DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds)
    : WindowResizerButton(name, attributes), IViewControlled(generator, paramIds, this)
{
    ParamChanged(paramIds.front());
}

WindowResizerButtonControlled::~WindowResizerButtonControlled() = default;

void WindowResizerButtonControlled::ParamChanged(uint32_t)
{
    SetOn(GetParameterControllerAt(0).GetValue() >= 0.5f);
}

void WindowResizerButtonControlled::OnResizerClicked()
{
    IParameterController& controller = GetParameterControllerAt(0);
    controller.BeginEdit();
    controller.SetValue(true, IsResizerOn() ? 0.0f : 1.0f);
    controller.EndEdit();
}

DeclarativeUI::SmartComponent* CreateWindowResizer(const XmlNode* element, std::string_view tag,
                                                   const std::string& name, DeclarativeUI::SShared& shared)
{
    if (tag != "windowresizerbutton" && tag != "windowresizerbuttoncontrolled")
        return nullptr;
    ResizerAttributes attributes;
    attributes.InitFromXML(element, shared);
    if (tag == "windowresizerbutton")
        return new WindowResizerButton(name, attributes);
    const ParametersAttributes parameters = GetParametersAttributes(element, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id >= 0)
        ids.push_back(static_cast<uint32_t>(parameters.id));
    if (ids.empty())
        BRENVIK_THROW("Param id not found " + parameters.name + " for window resizer " + name);
    return new WindowResizerButtonControlled(name, attributes, shared.mGenerator, ids);
}

} // namespace Brenvik::JuceBrenvikLib
