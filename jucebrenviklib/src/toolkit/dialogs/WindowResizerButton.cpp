/*
 * Turns a pair of XML tags into buttons that enlarge the editor while they are on and give the
 * space back when turned off. CreateWindowResizer reads the steps and toggle attributes and
 * constructs a plain or a parameter-bound button. Once the view is loaded, the button becomes its
 * own listener, so a toggle ends in FollowState, which compares the wanted state with mApplied and
 * adds or subtracts the steps at the root view. Without a root view the same function is tried
 * again from a timer until it succeeds or the toggle is taken back.
 */
#include "jucebrenviklib/src/toolkit/dialogs/WindowResizerButton.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <memory>
#include <utility>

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

// Both steps come from the element first, then from its predefined style. A step given in neither
// place is 0 and leaves that dimension alone.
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
    // timerCallback reaches IsResizerOn and GetResizerComponent, which are pure virtual at this
    // level, so no tick may come once the derived button is gone.
    stopTimer();
}

// Gives null while the component is in no view. A context whose root is null or no ViewComp falls
// through to the search among the parents.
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
    // Forgetting the applied state makes FollowState add the steps again if the resizer is on, and
    // change nothing if it is off. The root must already have its new size: called on a root that
    // still holds the steps, this would add them twice.
    mApplied = false;
    FollowState();
}

void IWindowResizer::FollowState()
{
    const bool on = IsResizerOn();
    if (on == mApplied)
    {
        // On and then off before a root was found ends here with both flags false, so the waiting
        // retry has to be cancelled as well.
        mPending = false;
        stopTimer();
        return;
    }
    DeclarativeUI::ViewComp* root = FindRootView();
    if (root == nullptr)
    {
        // mApplied stays as it was, so the next tick still sees a difference and tries again.
        mPending = true;
        startTimer(kRetryIntervalMs);
        return;
    }
    const int sign = on ? 1 : -1;
    // The flags change before the root is resized, so a call that comes back here during the
    // resize finds nothing left to do.
    mApplied = on;
    mPending = false;
    stopTimer();
    // A zoomed tree grows in its layout's pixels, and its zoom shows them.
    if (const juce::Point<int> layout = root->GetLayoutSize(); layout.x > 0)
    {
        // The steps go in unscaled, because the zoom is handed over along with the size. A
        // negative requested height counts as 0.
        root->SetZoomedSize(layout.x + sign * widthStep,
                            std::max(0, root->GetRequestedHeight()) + sign * heightStep, root->GetZoom());
        return;
    }
    const float scale = root->GetScale();
    // Rounding comes before the sign, so that growing and shrinking move by the same amount. A
    // step of 3 at scale 1.25 is 3.75 and becomes 3 both ways; flooring -3.75 instead would take
    // away 4.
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

template <typename ButtonKind>
template <typename... Args>
WindowResizerButtonOf<ButtonKind>::WindowResizerButtonOf(const std::string& name,
                                                         const ResizerAttributes& attributes, Args&&... args)
    : ButtonKind(name, std::forward<Args>(args)...), ISmartComponentListener(name)
{
    // The attributes are an indirect base, reached through IWindowResizer, so the initialiser list
    // cannot name them and they are assigned here.
    static_cast<ResizerAttributes&>(*this) = attributes;
}

template <typename ButtonKind> WindowResizerButtonOf<ButtonKind>::~WindowResizerButtonOf()
{
    // Bases are destroyed in reverse order, so the ButtonKind part outlives the listener part and
    // must not keep a pointer to it.
    this->RemoveListener(this);
}

template <typename ButtonKind>
void WindowResizerButtonOf<ButtonKind>::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    ButtonKind::InitAfterAllGUILoaded(shared);
    this->AddListener(this);
    mGuiLoaded = true;
    // Comes last, to pick up a toggle state that was set while the view was still loading and that
    // the listener did not act on.
    ApplyResize();
}

template <typename ButtonKind>
void WindowResizerButtonOf<ButtonKind>::onSmartComponentStateChanged(DeclarativeUI::SmartComponent* component)
{
    if (component != this || !mGuiLoaded)
        return;
    try
    {
        FollowState();
    }
    catch (const std::exception& error)
    {
        DeclarativeUI::LogCallbackException("WindowResizerButton::onSmartComponentStateChanged",
                                            error.what());
    }
}

// The member definitions live in this file, so another ButtonKind needs its own line here and an
// extern declaration in the header. The constructor is itself a template and is instantiated by
// the two classes below instead.
template class WindowResizerButtonOf<Button>;
template class WindowResizerButtonOf<ButtonControlled>;

WindowResizerButton::WindowResizerButton(const std::string& name, const ResizerAttributes& attributes,
                                         bool toggleable)
    : WindowResizerButtonOf<Button>(name, attributes, toggleable)
{
}

WindowResizerButtonControlled::WindowResizerButtonControlled(
    const std::string& name, const ResizerAttributes& attributes,
    DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : WindowResizerButtonOf<ButtonControlled>(name, attributes, generator, paramId)
{
    // A click switches it, until the element's toggle attributes say more.
    SetToggleable(true);
    // Built in the state of its parameter: it grows the editor once the
    // view is loaded when the parameter is already on.
    ParamChanged(paramId);
}

// The caller owns the returned component. Until release, the unique_ptr frees the button if
// reading a later attribute throws.
DeclarativeUI::SmartComponent* CreateWindowResizer(const XmlNode* element, std::string_view tag,
                                                   const std::string& name, DeclarativeUI::SShared& shared)
{
    if (tag != "windowresizerbutton" && tag != "windowresizerbuttoncontrolled")
        return nullptr;
    ResizerAttributes attributes;
    attributes.InitFromXML(element, shared);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", element, nullptr));
    const ToggleAttribute toggle = Button::GetToggleAttribute(element, style, shared);
    if (tag == "windowresizerbutton")
    {
        auto button = std::make_unique<WindowResizerButton>(name, attributes, toggle.toggleable);
        button->SetToggleAttributes(toggle);
        button->SetIconAndSwitchFromXML(element, style, shared, "icon-button");
        return button.release();
    }
    const ParametersAttributes parameters = GetParametersAttributes(element, name, shared, "param");
    const uint32_t id = RequireFirstParamId(parameters, "window resizer " + name);
    auto button = std::make_unique<WindowResizerButtonControlled>(name, attributes, shared.mGenerator, id);
    // Named with its class because ResizerAttributes has an InitFromXML too, which makes the plain
    // name ambiguous.
    button->ButtonControlled::InitFromXML(element, toggle, parameters, shared);
    return button.release();
}

} // namespace Brenvik::JuceBrenvikLib
