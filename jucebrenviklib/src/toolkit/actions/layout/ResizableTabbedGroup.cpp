/*
 * Keeps a base component, such as a background, sized to the page that a tabbed group shows, plus
 * a margin. ResizableTabbedGroupBase holds the base, the margins, the flags and the current
 * component, and two groups share it: one driven by buttons, one by a parameter. Their overrides
 * let the tabbed group act first, then pass the page to FollowPage, which goes through SetCurrent
 * to ResizeBase. Resizes of the page on show arrive through FollowResize.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/ResizableTabbedGroup.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

// A width or height of zero or less takes the component's present size. The stored numbers are
// what ResizeBase adds to the current component's size on a flagged axis. Null drops the base and
// leaves the numbers as they are.
void ResizableTabbedGroupBase::SetBaseComponent(SmartComponent* component, int32_t width, int32_t height)
{
    mBase = component;
    if (component == nullptr)
        return;
    mBaseWidth = width > 0 ? width : component->getWidth();
    mBaseHeight = height > 0 ? height : component->getHeight();
    // Lets the group hear when the base is deleted, so that ForgetComponent can drop it.
    component->AddListener(&mGroup);
}

// An absent attribute keeps the value already held, so these settings can be preset before
// reading.
void ResizableTabbedGroupBase::ReadResizeAttributes(const XmlNode* element, DeclarativeUI::SShared& shared)
{
    if (const XmlAttribute* base = XMLUtils::GetAttribute("base-component", element, nullptr))
    {
        // Looked up as written; an unknown name means no base.
        const auto found = shared.mComponents.find(std::string(ValueOf(base)));
        mBase = found != shared.mComponents.end() ? found->second : nullptr;
    }
    const auto& constants = shared.mNumericConstants;
    mBaseWidth = XMLUtils::GetOptionalAttributeWithMax<int32_t>("base-w", element, nullptr, mBaseWidth,
                                                                constants, INT32_MAX);
    mBaseHeight = XMLUtils::GetOptionalAttributeWithMax<int32_t>("base-h", element, nullptr, mBaseHeight,
                                                                 constants, INT32_MAX);
    mResizeFlags = XMLUtils::GetOptionalAttributeWithMax<int32_t>("resize-flags", element, nullptr,
                                                                  mResizeFlags, constants, INT32_MAX);
}

void ResizableTabbedGroupBase::ResizeBase()
{
    // Null when no base was set, its name was unknown or it has been deleted; the resize is then
    // skipped.
    SmartComponent* base = mBase.getComponent();
    if (base == nullptr)
        return;
    const SmartComponent* current = mCurrent.getComponent();
    // Margins may be negative; a size never is.
    const int width = (mResizeFlags & kResizeWidth) != 0
                          ? std::max(0, (current != nullptr ? current->getWidth() : 0) + mBaseWidth)
                          : base->getWidth();
    const int height = (mResizeFlags & kResizeHeight) != 0
                           ? std::max(0, (current != nullptr ? current->getHeight() : 0) + mBaseHeight)
                           : base->getHeight();
    base->setBounds(base->getX(), base->getY(), width, height);
}

// Null is allowed and stands for a page with nothing in it.
void ResizableTabbedGroupBase::SetCurrent(SmartComponent* component)
{
    mCurrent = component;
    ResizeBase();
}

void ResizableTabbedGroupBase::FollowPage(const TabbedGroup& group, int32_t index)
{
    const auto& pages = group.GetPages();
    // With one page the index is a state, not a position: 1 means on and selects that page's
    // component, 0 means off and selects the off component, which may be null.
    if (pages.size() == 1)
    {
        const auto& components = pages.front().components;
        SetCurrent(index > 0 ? (components.empty() ? nullptr : components.front()) : group.GetOffComponent());
        return;
    }
    // An index that names no page leaves the base as it was, whereas an empty page fits it to the
    // margins.
    if (index < 0 || static_cast<size_t>(index) >= pages.size())
        return;
    const auto& components = pages[static_cast<size_t>(index)].components;
    SetCurrent(components.empty() ? nullptr : components.front());
}

// Only the component on show may size the base. The off component comes first if visible, then the
// first page whose leading component is visible. A resize of a hidden page is ignored, and so is
// one of the base itself unless it is the one on show, which keeps ResizeBase from triggering
// itself.
void ResizableTabbedGroupBase::FollowResize(const TabbedGroup& group, SmartComponent* component)
{
    if (component == nullptr)
        return;
    SmartComponent* showing = nullptr;
    if (SmartComponent* off = group.GetOffComponent(); off != nullptr && off->isVisible())
        showing = off;
    for (const TabbedGroup::Page& page : group.GetPages())
    {
        if (showing != nullptr)
            break;
        if (!page.components.empty() && page.components.front()->isVisible())
            showing = page.components.front();
    }
    if (showing != nullptr && showing == component)
        SetCurrent(component);
}

// True means that the base was deleted, and the callers then skip the tabbed group's own handling.
// In the other case the current component is cleared whichever one was deleted; the base keeps its
// size until the next SetCurrent.
bool ResizableTabbedGroupBase::ForgetComponent(SmartComponent* component)
{
    if (component != nullptr && component == mBase.getComponent())
    {
        mBase = nullptr;
        return true;
    }
    mCurrent = nullptr;
    return false;
}

void ResizableTabbedGroupBase::CheckOneComponentPerPage(const TabbedGroup& group,
                                                        const std::string& className)
{
    // FollowPage and FollowResize look at the first component of a page, so a second one would be
    // ignored when sizing. Empty pages pass.
    for (const TabbedGroup::Page& page : group.GetPages())
        if (page.components.size() > 1)
            BRENVIK_THROW(className +
                          " can only deal with 1 component per controller. Name:" + group.GetName());
}

ResizableTabbedGroup::ResizableTabbedGroup(const std::string& name)
    : TabbedGroup(name), ResizableTabbedGroupBase(static_cast<DeclarativeUI::ISmartComponentListener&>(*this))
{
}

ResizableTabbedGroup::~ResizableTabbedGroup() = default;

ResizableTabbedGroup* ResizableTabbedGroup::Create(const void* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared)
{
    // The unique_ptr frees the group if reading the attributes throws; release then hands it to
    // the caller.
    auto group = std::make_unique<ResizableTabbedGroup>(name);
    group->ReadAttributes(static_cast<const XmlNode*>(node), name, shared);
    return group.release();
}

void ResizableTabbedGroup::onSmartComponentResized(SmartComponent* component)
{
    FollowResize(*this, component);
}

void ResizableTabbedGroup::onSmartComponentDeleted(SmartComponent* component)
{
    if (!ForgetComponent(component))
        TabbedGroup::onSmartComponentDeleted(component);
}

void ResizableTabbedGroup::onAllGUILoaded()
{
    // Throws for a page with several components, so that fault appears here, after Create has
    // succeeded.
    CheckOneComponentPerPage(*this, "ResizableTabbedGroup");
}

void ResizableTabbedGroup::SetActive(int32_t index, bool byClick)
{
    TabbedGroup::SetActive(index, byClick);
    // A group with a single page is left to SetSinglePageState, which passes its state as 1 or 0.
    if (!IsSinglePage())
        FollowPage(*this, index);
}

void ResizableTabbedGroup::SetSinglePageState(bool on)
{
    TabbedGroup::SetSinglePageState(on);
    if (IsSinglePage())
        FollowPage(*this, on ? 1 : 0);
}

void ResizableTabbedGroup::OnButtonClicked(SmartComponent* component)
{
    // Must run first, because the toggle state read below is the one left after the click.
    TabbedGroup::OnButtonClicked(component);
    if (IsSinglePage())
        return;
    // The page the click activated, as the tabbed group chose it.
    int32_t active = -1;
    for (size_t j = 0; j < mPages.size(); ++j)
    {
        ButtonBase* button = mPages[j].button;
        if (button == nullptr || button != component)
            continue;
        // When mAllOffIndex is set and the clicked button is now off, that page is followed
        // instead of the button's own. With mAllOffIndex 0, clicking the button of page 2 follows
        // page 2 when it turns on and page 0 when it turns off.
        active = mAllOffIndex != -1 && !button->GetToggleState() ? mAllOffIndex : static_cast<int32_t>(j);
    }
    // Still -1 when the clicked component is not a page's button; the base then stays as it is.
    if (active != -1)
        FollowPage(*this, active);
}

ResizableTabbedGroupControlled::ResizableTabbedGroupControlled(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : TabbedGroupControlled(name, generator, paramId),
      ResizableTabbedGroupBase(static_cast<DeclarativeUI::ISmartComponentListener&>(*this))
{
}

ResizableTabbedGroupControlled::~ResizableTabbedGroupControlled() = default;

ResizableTabbedGroupControlled* ResizableTabbedGroupControlled::Create(const void* node,
                                                                       const std::string& name,
                                                                       DeclarativeUI::SShared& shared)
{
    const auto* element = static_cast<const XmlNode*>(node);
    // The parameter id is resolved before the group exists, since the constructor needs it.
    auto group = std::make_unique<ResizableTabbedGroupControlled>(name, shared.mGenerator,
                                                                  ReadParameterId(element, name, shared));
    group->ReadAttributes(element, name, shared);
    return group.release();
}

void ResizableTabbedGroupControlled::onSmartComponentResized(SmartComponent* component)
{
    FollowResize(*this, component);
}

void ResizableTabbedGroupControlled::onSmartComponentDeleted(SmartComponent* component)
{
    if (!ForgetComponent(component))
        TabbedGroupControlled::onSmartComponentDeleted(component);
}

void ResizableTabbedGroupControlled::UpdateFromParameter()
{
    // The pages are updated before the base is fitted to the one the parameter selects.
    TabbedGroupControlled::UpdateFromParameter();
    // A group that no longer follows keeps the base around the page it shows.
    if (!IsFollowingSuspended())
        FollowPage(*this, GetParameterPage());
}

void ResizableTabbedGroupControlled::ParamChanged(uint32_t paramId)
{
    TabbedGroupControlled::ParamChanged(paramId);
    // A failure while fitting the base is logged and goes no further, so the page change stands.
    // Exceptions from the tabbed group's own ParamChanged are outside this block and still reach
    // the caller.
    try
    {
        if (!IsFollowingSuspended())
            FollowPage(*this, GetParameterPage());
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, "[TabbedGroup] ", GetName(), ": base not resized: ", error.what());
    }
}

} // namespace Brenvik::JuceBrenvikLib
