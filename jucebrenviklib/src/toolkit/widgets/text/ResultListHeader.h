#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ResultList.h"

namespace Brenvik::JuceBrenvikLib
{

// The column band above a result list: a label per column, with the sort
// and option buttons its view declares as children. Message thread only.
class ResultListHeader : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::ISmartComponentListener,
                         private juce::ComponentListener
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnOptionChosen(int /*column*/, int /*option*/, bool /*flag*/) {}
        virtual void OnSortChanged(int /*column*/, int /*option*/, bool /*sortFlag*/) {}
    };

    ResultListHeader(const std::string& name, const SResultListInfos& infos);
    ~ResultListHeader() override;

    void AddListener(IListener* listener) { mHeaderListeners.insert(listener); }
    void RemoveListener(IListener* listener) { mHeaderListeners.erase(listener); }
    const std::set<IListener*>& GetHeaderListeners() const { return mHeaderListeners; }
    using SmartComponent::AddListener;
    using SmartComponent::RemoveListener;

    std::vector<SResultListColumn>& GetColumns() { return mColumns; }
    const std::vector<SResultListColumn>& GetColumns() const { return mColumns; }
    int64_t GetActiveColumn() const { return mActiveColumn; }
    // Marks the column that sorts the list; -1 marks none.
    void SetActiveColumn(int64_t column);
    void SetSortOrder(size_t column, bool sortFlag);
    // Shows option of column, as a choice in its menu would, and tells the
    // listeners.
    void ChooseOption(size_t column, int option);
    int GetPadding() const { return static_cast<int>(static_cast<float>(getWidth()) * mPaddingX); }
    // Lays the columns out over list's width and place rather than the
    // header's own, so that labels stay over their columns when a scroll bar
    // narrows the list. nullptr goes back to the header's own width.
    void FollowColumnsOf(juce::Component* list);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    // A column's title component lights up under the mouse.
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent& e) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    // A click on a title the header draws itself (a column without its own
    // title component) sorts by that column, or the other way round when it
    // sorts already.
    void mouseUp(const juce::MouseEvent& e) override;

protected:
    bool RegisterSlotImpl(const std::string& name) override;
    void NotifySortChanged(size_t column);
    void NotifyOptionChosen(size_t column, int option);
    void ShowSortGlyph(size_t column);
    void LayoutColumns();
    // Puts the sort and title-menu buttons of each column whose title the
    // header draws just after that title.
    void PlaceTitleButtons();
    juce::Font GetTitlesFont() const;
    // The title font's height at the current width.
    float GetTitleFontHeight() const;
    // The title component of a column, or -1.
    int64_t ColumnOfHeaderComponent(const DeclarativeUI::SmartComponent* component) const;
    void componentMovedOrResized(juce::Component& component, bool moved, bool resized) override;
    void componentBeingDeleted(juce::Component& component) override;

    std::set<IListener*> mHeaderListeners;
    bool mReady = false;
    bool mDisplayTitle = true;
    // Set by the derived headers; the subtitle shares the title line.
    std::string mTitle;
    std::string mSubtitle;
    juce::Colour mTitleColour;
    juce::Colour mHeaderColour;
    juce::Colour mBarColour;
    juce::Colour mTextActiveColour;
    juce::Colour mTextGreyColour;
    std::string mTitleFontName;
    std::string mFontName;
    float mTitleFontSize = 0.0f;
    float mFontSize = 0.0f;
    float mPaddingX = 0.0f;
    // Kept for the derived headers.
    float mScrollBarWidth = 0.0f;
    float mBuiltWidth = 0.0f;
    int64_t mActiveColumn = 0;
    std::vector<SResultListColumn> mColumns;
    juce::Component::SafePointer<juce::Component> mFollowed;
};

} // namespace Brenvik::JuceBrenvikLib
