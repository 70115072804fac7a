#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

class SShared;

// The view XML's "sclist": the children named <list>_Item_1, _2, ... are its
// rows, selected by clicks (Shift for a range, Command to toggle) and the
// arrow and page keys, selected rows filled with the active colour; a row's
// <row>_Clean child asks for the row to be cleared. It can re-stack its rows
// when one changes height. It owns no row. Message thread only.
class SCList : public SmartComponent, public ISmartComponentListener
{
public:
    using IndexSignal = boost::signals2::signal<void(const std::string&, int)>;

    SCList(const std::string& name, bool wantsKeyboardFocus);
    ~SCList() override;

    // Throws CException for a malformed boolean or colour.
    static SCList* Create(const XmlNode* element, const std::string& name, SShared& shared);

    virtual void SetActive(int index, bool notify);
    virtual void ClearSelection();
    void ReorganizeToFit(int firstIndex);
    // The row's <row>_Clean child; none when it has none.
    SmartComponent* GetCleanChild(SmartComponent& row);
    // The navigation a held key asks for; false for any other key.
    bool Navigate(int keyCode);

    int GetActiveIndex() const { return mActiveIndex; }
    const std::vector<int>& GetSelection() const { return mSelection; }
    const std::vector<SmartComponent*>& GetRows() const { return mRows; }
    int64_t GetVisibleRowCount() const { return mVisibleRowCount; }

    bool keyStateChanged(bool isKeyDown) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& e) override;
    void onSmartComponentResized(SmartComponent* component) override;
    bool onSmartComponentVisibilityChanging(SmartComponent* component, bool visible) override;
    void onSmartComponentDeleted(SmartComponent* component) override;

protected:
    void SetRowFill(int index, juce::Colour colour);
    void EmitLastActive();

    int mActiveIndex = -1;
    std::vector<int> mSelection;
    bool mFitOnChildResize = false;
    bool mReorganizing = false;
    juce::Colour mActiveColour{0u};
    juce::Colour mSavedFillColour{0u};
    int64_t mVisibleRowCount = 0;
    bool mHasActiveColour = false;
    bool mAllowEmptySelection = true;
    bool mAllowMultipleSelection = true;
    // 0: a Command-click adds to the selection only; 1: it also activates.
    int mSelectionOrderMode = 1;
    std::vector<SmartComponent*> mRows;
    IndexSignal mLastActiveSignal;
    IndexSignal mCleanItemSignal;
    // Breaks a loop of the list's own signal back into its slot.
    int mEmitting = 0;
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
