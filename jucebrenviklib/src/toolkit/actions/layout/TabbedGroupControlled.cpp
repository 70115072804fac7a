/*
 * Ties a tabbed group to one discrete parameter, so that the active page mirrors the parameter's
 * current item. Clicks and the Activate slots write the parameter and show the page; changes from
 * the parameter side arrive through ParamChanged and show the matching page. Pages are written as
 * a fraction of the item range and read back as a discrete index. The inherited SetActive is
 * overridden to follow the parameter, so code here that wants a given page calls the base version
 * by name.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/TabbedGroupControlled.h"

#include <exception>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

TabbedGroupControlled::TabbedGroupControlled(const std::string& name,
                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                             uint32_t paramId)
    : TabbedGroup(name), IViewControlled(generator, {paramId}, nullptr)
{
    RegisterGuardedSlot("ActivateParameter", std::function<void(int)>(
                                                 [this](int page)
                                                 {
                                                     if (page == GetParameterPage())
                                                         return;
                                                     // Written first, since WritePage throws on an
                                                     // invalid page and the display then stays as it was.
                                                     // The base call shows the page even while following
                                                     // is suspended, which the override would not.
                                                     WritePage(page);
                                                     TabbedGroup::SetActive(page, false);
                                                 }));
    // The controller is available here because the IViewControlled base is already constructed.
    // One slot is made per item the parameter has at this moment.
    const int32_t items = GetParameterControllerAt(0).GetItemCount();
    for (int32_t page = 0; page < items; ++page)
    {
        RegisterGuardedSlot("ActivateParameterIdx_" + std::to_string(page),
                            [this, page]
                            {
                                WritePage(page);
                                TabbedGroup::SetActive(page, false);
                            });
    }
    RegisterGuardedSlot("ResetParameter",
                        [this]
                        {
                            WriteValue(GetParameterControllerAt(0).GetDefaultValue());
                            // The page is read back from the parameter instead of being worked out
                            // from the default value.
                            ShowParameterPage();
                        });
    RegisterGuardedSlot("RefreshParameter", [this] { ShowParameterPage(); });
}

TabbedGroupControlled::~TabbedGroupControlled() = default;

TabbedGroupControlled* TabbedGroupControlled::Create(const void* node, const std::string& name,
                                                     DeclarativeUI::SShared& shared)
{
    const auto* element = static_cast<const XmlNode*>(node);
    // The parameter id has to be read before the object exists, because the constructor binds to
    // it and asks for its item count.
    auto group = std::make_unique<TabbedGroupControlled>(name, shared.mGenerator,
                                                         ReadParameterId(element, name, shared));
    group->ReadAttributes(element, name, shared);
    return group.release();
}

uint32_t TabbedGroupControlled::ReadParameterId(const XmlNode* element, const std::string& name,
                                                DeclarativeUI::SShared& shared)
{
    const XMLUtils::FoundNode defaultNode = XMLUtils::FindChildNode(element, "default");
    CheckRequiredNode(defaultNode.node, __FILE__, __LINE__, "default", name);
    const ParametersAttributes parameters = GetParametersAttributes(defaultNode.node, name, shared, "param");
    return RequireFirstParamId(parameters, name);
}

void TabbedGroupControlled::ReadAttributes(const XmlNode* element, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    TabbedGroup::ReadAttributes(element, name, shared);
    if (const XmlAttribute* found = XMLUtils::GetAttribute("no-change-after-init", element, nullptr))
        mNoChangeAfterInit = ParseBoolAttributeValue(ValueOf(found), "no-change-after-init", NameOf(element));
}

int32_t TabbedGroupControlled::GetParameterPage()
{
    return GetParameterControllerAt(0).GetDiscreteIndex();
}

// Emits the signal alone, without touching toggles or components, so that connected slots learn
// the current page. The flag is set afterwards, so slots run by this emission still find it false.
void TabbedGroupControlled::onAllGUILoaded()
{
    mSwitchVisibleSignal(GetParameterPage());
    mGuiLoaded = true;
}

void TabbedGroupControlled::CheckConnections()
{
    const int32_t items = GetParameterControllerAt(0).GetItemCount();
    // A switch has one page but two states, so it needs two items: 0 for off and 1 for on. Other
    // groups need one item per page, so 3 pages with 4 items throw.
    if (IsSinglePage())
    {
        if (items != 2)
            BRENVIK_THROW("Parameter used for tabbed group '" + GetName() +
                          "' with 2 elements should have 2 items instead of " + std::to_string(items));
        return;
    }
    if (static_cast<size_t>(items) != mPages.size())
        BRENVIK_THROW("There is not as many parameter id as buttons in the tabbed group '" + GetName() +
                      "'. comp: " + std::to_string(mPages.size()) + " param: " + std::to_string(items));
}

// Both arguments are ignored. Inherited slots such as SetActive, SetPagePrevious's counterpart
// SetPrevious and ResetActive therefore bring the display back in line with the parameter instead
// of choosing a page.
void TabbedGroupControlled::SetActive(int32_t, bool)
{
    if (!IsFollowingSuspended())
        UpdateFromParameter();
}

void TabbedGroupControlled::UpdateFromParameter()
{
    if (!IsFollowingSuspended())
        ShowParameterPage();
}

void TabbedGroupControlled::ParamChanged(uint32_t)
{
    // Told by the parameter model, often from a host change: nothing may
    // escape.
    try
    {
        if (!IsFollowingSuspended())
            ShowParameterPage();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, "[TabbedGroup] ", GetName(),
                    ": parameter change not shown: ", error.what());
    }
}

void TabbedGroupControlled::ShowParameterPage()
{
    // Told at binding, before the builder has added any page.
    if (mPages.empty())
        return;
    // A negative index turns into a huge size_t in the check below and is refused as well. A
    // single page is exempt because item 1, its on state, would otherwise count as out of range.
    const int32_t page = GetParameterPage();
    // More items than pages: the group cannot show that item.
    if (!IsSinglePage() && static_cast<size_t>(page) >= mPages.size())
    {
        BRENVIK_LOG("gui", kLogError, "[TabbedGroup] ", GetName(), ": parameter item ", page,
                    " has no page; the group has ", mPages.size());
        return;
    }
    // The override leads back to this method through UpdateFromParameter, so a virtual call would
    // recurse without end.
    TabbedGroup::SetActive(page, false);
}

void TabbedGroupControlled::OnButtonClicked(SmartComponent* component)
{
    // The base goes first: it shows the page and settles the toggles, and the code below reads
    // those toggles to decide what to write.
    TabbedGroup::OnButtonClicked(component);
    if (IsSinglePage())
    {
        // The page's own button tells, whichever component was clicked.
        if (ButtonBase* button = mPages.front().button)
            WriteValue(button->GetToggleState() ? 1.0f : 0.0f);
        return;
    }
    auto* button = dynamic_cast<ButtonBase*>(component);
    if (button == nullptr)
        return;
    for (size_t j = 0; j < mPages.size(); ++j)
    {
        if (mPages[j].button != button)
            continue;
        int32_t page = static_cast<int32_t>(j);
        // Repeats the base's choice so that parameter and display agree: with all-off page 0,
        // clicking button 2 off writes page 0, not 2.
        if (mAllOffIndex != -1 && !button->GetToggleState())
            page = mAllOffIndex;
        WritePage(page);
    }
}

void TabbedGroupControlled::WritePage(int32_t page)
{
    const int32_t items = GetParameterControllerAt(0).GetItemCount();
    // A single page counts as two, off and on, to match the two items CheckConnections asks for.
    const int32_t pages = IsSinglePage() ? 2 : static_cast<int32_t>(mPages.size());
    // A page the parameter or the group does not have would write a value
    // outside 0..1 or name a page that cannot be shown.
    if (page < 0 || (items > 1 && page >= items) || page >= pages)
        BRENVIK_THROW("Page " + std::to_string(page) + " not valid for tabbed group " + GetName());
    // Spreads the items evenly over 0..1: with 5 items, page 3 gives 3 / 4 = 0.75. A parameter
    // with one item or none gets 0, which avoids dividing by zero.
    WriteValue(items <= 1 ? 0.0f : static_cast<float>(page) / static_cast<float>(items - 1));
}

// Takes a value already scaled to 0..1. The write sits between BeginEdit and EndEdit so that it
// forms one complete edit.
void TabbedGroupControlled::WriteValue(float value)
{
    IParameterController& controller = GetParameterControllerAt(0);
    controller.BeginEdit();
    SetNotifiedParamsValue(true, value);
    controller.EndEdit();
}

} // namespace Brenvik::JuceBrenvikLib
