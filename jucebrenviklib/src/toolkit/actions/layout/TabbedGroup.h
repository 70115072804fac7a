#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
}

class ButtonBase;

// Pages of widgets behind tab buttons ("tabbed_group"): exactly one page is
// active, its button on and its components shown, the others off and
// hidden. A group of one page is a show/hide switch, with an optional off
// component shown in the page's place. Pages are added by the builder from
// the "controller" children. Holds no widget: a deleted one empties it.
// Message thread only.
class TabbedGroup : public DeclarativeUI::ISmartComponentListener, public Signals, public Slots
{
public:
    struct Page
    {
        // May be null.
        ButtonBase* button = nullptr;
        std::vector<DeclarativeUI::SmartComponent*> components;
    };

    explicit TabbedGroup(const std::string& name);
    ~TabbedGroup() override;

    // Builds one from its element (a const XmlNode*); the pages come later.
    // The caller owns the result; throws CException on a bad attribute.
    static TabbedGroup* Create(const void* node, const std::string& name, DeclarativeUI::SShared& shared);
    // An index attribute: decimal, text that is no number reads as 0, values
    // beyond 32 bits are clamped.
    static int32_t ReadIndex(std::string_view text);

    // Run by the builder once the connections are made, with strict
    // building on; nothing to check in a plain group.
    virtual void CheckConnections() {}
    // Makes page index the active one and announces it; an index outside the
    // pages throws CException. A single page is shown for index > 0.
    virtual void SetActive(int32_t index, bool byClick);
    virtual void OnButtonClicked(DeclarativeUI::SmartComponent* component);
    virtual void SetSinglePageState(bool on);
    virtual void ReadAttributes(const XmlNode* element, const std::string& name,
                                DeclarativeUI::SShared& shared);

    // Adds a page; an off component makes the group a one-page switch, after
    // which no page may be added (CException).
    void AddConnection(ButtonBase* button, std::vector<DeclarativeUI::SmartComponent*> components,
                       DeclarativeUI::SmartComponent* offComponent);
    // Show or hide one page without changing the active one; a bad index is
    // logged and ignored.
    void ShowPage(int32_t index);
    void HidePage(int32_t index);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent&) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    const std::string& GetName() const { return mListenerName; }
    const std::vector<Page>& GetPages() const { return mPages; }
    DeclarativeUI::SmartComponent* GetOffComponent() const { return mOffComponent; }
    int32_t GetPreviousIndex() const { return mPreviousIndex; }
    bool IsSetActiveOnShow() const { return mSetActiveOnShow; }

protected:
    // Registers a slot whose exceptions are logged instead of reaching the
    // signal that called it (often a toolkit callback).
    void RegisterGuardedSlot(const std::string& name, std::function<void()> slot);
    void RegisterGuardedSlot(const std::string& name, std::function<void(int)> slot);
    // "close-instead-of-open" turns every show into a hide.
    void ShowComponent(DeclarativeUI::SmartComponent& component, bool show) const;
    bool IsSinglePage() const { return mPages.size() == 1; }
    void StopListening();

    std::vector<Page> mPages;
    DeclarativeUI::SmartComponent* mOffComponent = nullptr;
    bool mSelectOnMouseEntry = false;
    int32_t mAllOffIndex = -1;
    bool mSetActiveOnShow = true;
    bool mBringToFront = false;
    bool mBringControlsToFront = false;
    bool mCloseInsteadOfOpen = false;
    int32_t mPreviousIndex = -1;

    boost::signals2::signal<void(int)> mSwitchVisibleSignal;
    boost::signals2::signal<void(int)> mSwitchVisibleByClickSignal;
    boost::signals2::signal<void()> mChangeFinishedSignal;
    boost::signals2::signal<void(int)> mChangeFinishedForComponentSignal;
};

} // namespace Brenvik::JuceBrenvikLib
