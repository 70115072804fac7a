#pragma once

#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ResultListHeader.h"

namespace Brenvik::JuceBrenvikLib
{

// The header of the preset result list: NAME, TYPE and DESIGNER or BANK
// columns, the Favorites and Featured buttons of its view placed over the
// list's hearts and stars, and the preset count texts. Message thread only.
class PresetsResultListHeader : public ResultListHeader
{
public:
    class IListener : public ResultListHeader::IListener
    {
    public:
        // flag: true for a click, false when the browser switches it itself.
        virtual void OnFavoritesToggled(bool /*state*/, bool /*flag*/) {}
        virtual void OnFeaturedToggled(bool /*state*/, bool /*flag*/) {}
    };

    PresetsResultListHeader(const std::string& name, const SResultListInfos& infos);
    ~PresetsResultListHeader() override;

    void SetColumns(bool twoColumns);
    bool IsTwoColumns() const { return mTwoColumns; }
    void SetPresetCounts(int selected, int total);
    const std::string& GetCountText() const { return mCountText; }
    void ResetColumns(int thirdTitle);
    void SetFeaturedOffset(int offset) { mFeaturedOffset = offset; }
    int GetFeaturedOffset() const { return mFeaturedOffset; }
    Button* GetFavoritesButton() const { return mFavoritesButton; }
    Button* GetFeaturedButton() const { return mFeaturedButton; }
    Button* GetRandomButton() const { return mRandomButton; }
    // The favourites or featured button goes on or off and the listeners
    // are told, as the browser switching it itself; nothing for another
    // or no button.
    void SwitchButton(Button* button, bool on);

    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;

protected:
    void LayoutHeaderButtons();
    void NotifyButton(bool favourites, bool state, bool click);

    bool mTwoColumns = false;
    int mFeaturedOffset = 40;
    Button* mFavoritesButton = nullptr;
    Button* mFeaturedButton = nullptr;
    Button* mRandomButton = nullptr;
    std::string mCountText;

    using StringSignal = boost::signals2::signal<void(const std::string&)>;
    std::unique_ptr<StringSignal> mNumSelectedTextSignal;
    std::unique_ptr<StringSignal> mNumSelectedShowResultsTextSignal;
};

// The header the "presetbrowserresultlistheader" element makes.
class PresetBrowserResultListHeader : public PresetsResultListHeader
{
public:
    using PresetsResultListHeader::PresetsResultListHeader;
};

PresetBrowserResultListHeader* CreatePresetBrowserResultListHeader(const XmlNode* node,
                                                                   const std::string& name,
                                                                   DeclarativeUI::SShared& shared);

} // namespace Brenvik::JuceBrenvikLib
