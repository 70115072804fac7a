/*
 * Keeps a list of child browsers and routes everything through the one whose index is active.
 * UpdateAfterChildrenLoading collects the browsers and opens the default one, so it has to run
 * before the commands have anything to reach. Changes by index pass through ActivateBrowser and
 * changes by name through ChangeActiveBrowserString; both end in Activate, which alone writes the
 * active index, shows or hides the browsers and reports the change. In the other direction, the
 * listener callbacks compare the sender with the active browser before they act.
 */
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBDispatcher.h"

#include <cstdint>

#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

MCBDispatcher::MCBDispatcher(const std::string& name, DeclarativeUI::SShared& shared,
                             std::vector<uint32_t> paramIds, std::string defaultBrowser)
    : SmartComponent(name), IViewControlledWithParamList(shared.mGenerator, paramIds, this),
      mDefaultBrowser(std::move(defaultBrowser))
{
}

MCBDispatcher::~MCBDispatcher()
{
    // No browser may report to a dispatcher that is going.
    for (IMCBBrowser* browser : mBrowsers)
        browser->SetListener(nullptr);
}

MCBDispatcher* MCBDispatcher::Create(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // Only the first bound parameter is kept, and none without a generator; ParamChanged relies on
    // this by looking at the front id alone.
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids;
    if (!parameters.ids.empty() && shared.mGenerator != nullptr)
        ids.push_back(parameters.ids.front());
    std::string defaultBrowser =
        XMLUtils::GetAttributeWithConstants(shared, "default-browser", "", node, style, std::string());
    return new MCBDispatcher(name, shared, std::move(ids), std::move(defaultBrowser));
}

void MCBDispatcher::UpdateAfterChildrenLoading()
{
    // The list holds plain pointers into the recorded children, which own the browsers. It is
    // rebuilt from scratch, and children that are not browsers are passed over.
    mBrowsers.clear();
    for (const RecordedChild& record : GetRecordedChildren())
        if (auto* browser = dynamic_cast<IMCBBrowser*>(record.child.get()))
            mBrowsers.push_back(browser);
    if (!mDefaultBrowser.empty())
        ChangeActiveBrowserString(mDefaultBrowser);
    // Listeners are attached after the default browser has opened, so what a browser reports
    // during that first opening does not yet come back here.
    for (IMCBBrowser* browser : mBrowsers)
        browser->SetListener(this);
}

IMCBBrowser* MCBDispatcher::GetActiveBrowser()
{
    if (mHasActive && mActiveIndex < mBrowsers.size())
        return mBrowsers[mActiveIndex];
    // A dispatcher without any browsers stays silent; the error is logged only when there are
    // browsers but the index selects none of them.
    if (!mBrowsers.empty())
        BRENVIK_LOG("gui", kLogError, getName().toStdString(), " has no active browser.");
    return nullptr;
}

void MCBDispatcher::Activate(size_t index)
{
    // The index is stored before any browser opens, so a callback during OpenBrowser already sees
    // the new active browser. SIZE_MAX matches no position: every browser hides and the signal
    // carries -1.
    mActiveIndex = index;
    mHasActive = true;
    for (size_t i = 0; i < mBrowsers.size(); ++i)
    {
        if (i == index)
            mBrowsers[i]->OpenBrowser();
        else
            mBrowsers[i]->setVisible(false);
    }
    // The signal object exists only once somebody has registered for it.
    if (mActiveBrowserChanged != nullptr)
        (*mActiveBrowserChanged)(index == SIZE_MAX ? -1 : static_cast<int>(index));
}

void MCBDispatcher::ActivateBrowser(size_t index)
{
    // Choosing the active browser again neither reopens it nor repeats the signal.
    if (mHasActive && mActiveIndex == index)
        return;
    Activate(index);
}

void MCBDispatcher::ChangeActiveBrowserString(const std::string& name)
{
    // The loop does not stop at a match, so among browsers sharing a name the last one ends up
    // active.
    for (size_t i = 0; i < mBrowsers.size(); ++i)
        if (mBrowsers[i]->getName().toStdString() == name && !(mHasActive && mActiveIndex == i))
            Activate(i);
}

void MCBDispatcher::OnBrowserSignal(IMCBBrowser& browser, std::string_view name, const std::string& value)
{
    // Signals from browsers in the background are dropped; the others go out under the
    // dispatcher's name instead of the browser's.
    if (GetActiveBrowser() == &browser)
        mItemSignals.Emit(name, value, getName().toStdString());
}

void MCBDispatcher::OnBrowserFocused(IMCBBrowser& browser)
{
    if (GetActiveBrowser() != &browser)
        ChangeActiveBrowserString(browser.getName().toStdString());
}

void MCBDispatcher::OnBrowserCloseRequested(IMCBBrowser& browser)
{
    if (GetActiveBrowser() == &browser && browser.isVisible())
        CloseComponent();
}

void MCBDispatcher::OpenComponent()
{
    setVisible(true);
    // Looks the browser up directly rather than through GetActiveBrowser, so opening with none
    // active logs no error.
    IMCBBrowser* active = mHasActive && mActiveIndex < mBrowsers.size() ? mBrowsers[mActiveIndex] : nullptr;
    for (IMCBBrowser* browser : mBrowsers)
    {
        if (browser == active)
            browser->OpenBrowser();
        else
            browser->CloseBrowser();
    }
}

void MCBDispatcher::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    if (isShowing())
        CloseComponent();
}

bool MCBDispatcher::keyPressed(const juce::KeyPress& key)
{
    IMCBBrowser* active = GetActiveBrowser();
    return active != nullptr && active->keyPressed(key);
}

void MCBDispatcher::ParamChanged(uint32_t paramId)
{
    const std::vector<uint32_t>& ids = GetParamIds();
    if (ids.empty() || ids.front() != paramId || paramId == kNoParamId || mBrowsers.empty())
        return;
    const IParameterController* controller = FindControllerAt(0);
    const std::string path = controller != nullptr ? controller->GetDataAsText() : std::string();
    if (path.empty())
        return;
    // The first browser in child order that holds the path wins. If it is already active,
    // ActivateBrowser leaves everything as it is.
    for (size_t i = 0; i < mBrowsers.size(); ++i)
        if (mBrowsers[i]->HasItem(path))
        {
            ActivateBrowser(i);
            return;
        }
}

bool MCBDispatcher::RegisterSignalImpl(const std::string& name)
{
    // Item signals are tried first, then the dispatcher's own signal, and the base class gets the
    // names neither knows.
    if (mItemSignals.Register(*this, name))
        return true;
    if (name == "ActiveBrowserChanged")
        return EnsureSignal(mActiveBrowserChanged, name, e_void_int);
    return SmartComponent::RegisterSignalImpl(name);
}

bool MCBDispatcher::RegisterSlotImpl(const std::string& name)
{
    // Slots can be called after the dispatcher is gone, so they hold a safe pointer and test it
    // before each use.
    const juce::Component::SafePointer<MCBDispatcher> self(this);
    const auto forward = [&](IMCBBrowser::Command run)
    {
        // The active browser is looked up when the slot runs, not when it is registered, so one
        // registration follows later changes. The closure keeps its own copy of the name, since
        // the parameter is only a reference.
        RegisterSlot<void()>(name, e_void_void,
                             [self, run, slot = name]
                             {
                                 if (self == nullptr)
                                     return;
                                 if (IMCBBrowser* active = self->GetActiveBrowser())
                                     DeclarativeUI::GuardCallback(slot.c_str(), [&] { run(*active); });
                             });
        return true;
    };
    if (const IMCBBrowser::Command run = IMCBBrowser::FindCommand(name))
        return forward(run);
    if (name == "ChangeActiveBrowserIndex")
    {
        RegisterSlot<void(int)>(name, e_void_int,
                                [self](int index)
                                {
                                    // A negative index names no browser: all of them hide.
                                    if (self != nullptr)
                                        self->ActivateBrowser(index < 0 ? SIZE_MAX
                                                                        : static_cast<size_t>(index));
                                });
        return true;
    }
    if (name == "ChangeActiveBrowserString")
    {
        RegisterSlot<void(const std::string&)>(name, e_void_string,
                                               [self](const std::string& browser)
                                               {
                                                   if (self != nullptr)
                                                       self->ChangeActiveBrowserString(browser);
                                               });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Brenvik::JuceBrenvikLib
