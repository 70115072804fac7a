#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A list over rows the view XML declares (element "sclist"): a list named L
// takes its direct children L_Item_1, L_Item_2, ... as rows, in order, and
// each row's child "<row>_Clean" as its clear button. It keeps an active row
// and a selection (plain click, Shift range, Command toggle), paints
// selected rows in "active-color", moves with the arrow and page keys and,
// with "fit-on-child-resize", re-stacks its rows when one changes height.
// It owns no row. Message thread only.
class SCList : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    SCList(const std::string& name, bool wantsKeyboardFocus);
    ~SCList() override;

    // Throws CException for a malformed attribute.
    static SCList* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    bool keyStateChanged(bool isKeyDown) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    bool onSmartComponentVisibilityChanging(DeclarativeUI::SmartComponent* component, bool visible) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    virtual void SetActive(int index, bool notify);
    virtual void ClearSelection();
    void ReorganizeToFit(int firstIndex);
    // Moves the active row for an arrow or page key; false for other keys.
    bool HandleNavigationKey(int keyCode);
    DeclarativeUI::SmartComponent* GetCleanChild(DeclarativeUI::SmartComponent& row);

    int GetActiveIndex() const { return mActiveIndex; }
    const std::vector<int>& GetSelection() const { return mSelection; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetRows() const { return mRows; }
    int64_t GetVisibleRowCount() const { return mVisibleRowCount; }

    void SetOptions(bool fitOnChildResize, bool allowEmptySelection, bool allowMultipleSelection,
                    bool multiSelectOrder, juce::Colour activeColour);

protected:
    void PaintRow(int index, juce::Colour colour);

    int mActiveIndex = -1;
    std::vector<int> mSelection;
    bool mFitOnChildResize = false;
    bool mReorganizing = false;
    juce::Colour mActiveColour;
    juce::Colour mSavedFillColour;
    int64_t mVisibleRowCount = 0;
    bool mHasActiveColour = false;
    bool mAllowEmptySelection = true;
    bool mAllowMultipleSelection = true;
    int mSelectionOrderMode = 1;
    std::vector<DeclarativeUI::SmartComponent*> mRows;
    bool mUpdatingLastActive = false;
    boost::signals2::signal<void(const std::string&, int)> mLastActiveSignal;
    boost::signals2::signal<void(const std::string&, int)> mCleanItemSignal;
};

} // namespace Brenvik::JuceBrenvikLib
