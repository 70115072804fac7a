// The hardware output manager's controller-screen tree.
#include <exception>
#include <string>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/Controllers/MidiControllerBrowser.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexScreenKinds.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexUIBuilder.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"

namespace Brenvik::WrapperLib
{

// Owns the tree and shows it to the manager's display code through its
// browser.
class OutputHWManager::SysexTreeLink : public IHardwareScreenTree
{
public:
    explicit SysexTreeLink(OutputHWManager& manager) : tree(kinds)
    {
        tree.manager = &manager;
        tree.controller = &manager.GetController();
    }
    ~SysexTreeLink() override = default;

    bool ShowParameterEvent(const ParamDisplayEvent& shown) override
    {
        SysexComponent* browser = tree.Browser();
        if (browser == nullptr)
            return false;
        ControllerEvent event;
        event.kind = ControllerEvent::kParameterShown;
        event.pressed = shown.notKnob;
        event.name = shown.name;
        event.text = shown.valueText;
        event.number = shown.value;
        return SysexComponent::DispatchEvent(*browser, event);
    }
    void Display(bool recursive) override
    {
        if (SysexComponent* browser = tree.Browser())
            browser->Display(recursive);
    }

    SysexScreenKinds kinds;
    SysexScreenTree tree;
};

SysexScreenTree& OutputHWManager::GetSysexScreenTree()
{
    if (mSysexTreeLink == nullptr)
        mSysexTreeLink = {new SysexTreeLink(*this), [](SysexTreeLink* link) { delete link; }};
    return mSysexTreeLink->tree;
}

SysexScreenKinds& OutputHWManager::GetSysexScreenKinds()
{
    GetSysexScreenTree();
    return mSysexTreeLink->kinds;
}

void OutputHWManager::SetControllerBrowser(MidiControllerBrowser* browser)
{
    mControllerBrowser = browser;
    if (browser != nullptr)
        GetSysexScreenTree().SetBrowser(browser);
}

bool OutputHWManager::BuildSysexBrowser(const std::string& name, bool rebuild)
{
    SysexScreenTree& tree = GetSysexScreenTree();
    const SysexComponent* before = tree.Root();
    if (!rebuild && before != nullptr && before->name == name)
        return true;
    mControllerBrowser = nullptr;
    const bool built = tree.Build(name, rebuild);
    if (tree.Browser() == nullptr)
    {
        mControllerBrowser = nullptr;
        mScreenTree = nullptr;
    }
    else
    {
        mScreenTree = mSysexTreeLink.get();
    }
    return built;
}

void OutputHWManager::ShowControllerScreens(const std::string& name)
{
    try
    {
        // The tree's timers run on the message thread; so is it built there.
        MessageThread::RunForHostCall(
            [&]
            {
                if (BuildSysexBrowser(name, false))
                    RefreshBrowserDisplay(true);
            });
    }
    catch (const std::exception& error)
    {
        // Without a preset browser there is nothing to show yet.
        BRENVIK_LOG_AT("controllers", kLogWarning, name,
                       ": controller display not refreshed: ", error.what());
    }
}

} // namespace Brenvik::WrapperLib
