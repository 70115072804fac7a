#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/IMCBBrowser.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBItemSignals.h"

namespace Brenvik::JuceBrenvikLib
{

// Several browsers in one place ("MCBDispatcher"): exactly one, the active
// one, shows. The view's commands reach the active browser through the
// dispatcher, its item signals come out as the dispatcher's own, and the
// active one changes by index, by name, when another browser is clicked,
// or when the bound "selected-item" names an entry only another holds.
// Message thread only.
class MCBDispatcher : public DeclarativeUI::SmartComponent,
                      public IViewControlledWithParamList,
                      public IMCBBrowser::Listener
{
public:
    MCBDispatcher(const std::string& name, DeclarativeUI::SShared& shared, std::vector<uint32_t> paramIds,
                  std::string defaultBrowser);
    ~MCBDispatcher() override;

    static MCBDispatcher* Create(const XmlNode* node, const std::string& name,
                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void OpenComponent() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void ParamChanged(uint32_t paramId) override;

    void OnBrowserSignal(IMCBBrowser& browser, std::string_view name, const std::string& value) override;
    void OnBrowserFocused(IMCBBrowser& browser) override;
    void OnBrowserCloseRequested(IMCBBrowser& browser) override;

    // None, logged, when no browser is active.
    IMCBBrowser* GetActiveBrowser();
    void ActivateBrowser(size_t index);
    void ChangeActiveBrowserString(const std::string& name);
    const std::vector<IMCBBrowser*>& GetBrowsers() const { return mBrowsers; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

private:
    void Activate(size_t index);

    using IntSignal = boost::signals2::signal<void(int)>;

    MCBItemSignals mItemSignals;
    std::unique_ptr<IntSignal> mActiveBrowserChanged;
    std::vector<IMCBBrowser*> mBrowsers;
    std::string mDefaultBrowser;
    size_t mActiveIndex = 0;
    bool mHasActive = false;
};

} // namespace Brenvik::JuceBrenvikLib
