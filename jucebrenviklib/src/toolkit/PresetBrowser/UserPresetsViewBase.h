#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/PopupsHelper.h"

namespace Brenvik::JuceBrenvikLib
{

class Button;

// The base of the browser's lists of the user's presets (tags, playlists):
// rows of buttons styled from the view, top to bottom, with a selection the
// keyboard moves and the editor's shared popups. It emits "IsEmpty" (1 when
// it has no row). Message thread only.
class UserPresetsViewBase : public DeclarativeUI::SmartComponent,
                            public PopupsHelper,
                            public DeclarativeUI::ISmartComponentListener,
                            public juce::DragAndDropTarget
{
public:
    explicit UserPresetsViewBase(const std::string& name);
    ~UserPresetsViewBase() override;

    // The view's attributes of the rows, from the element or its style.
    void ReadStyle(const XmlNode* node, DeclarativeUI::SShared& shared);

    void AddItem(std::unique_ptr<Button> item);
    virtual void ClearItems();
    virtual void UpdateItemsSelection();
    virtual bool IsItemSelected(int index) const { return mSelection.count(index) != 0; }
    virtual void OnItemClicked(int /*index*/) {}
    virtual void OnItemMenuRequested(DeclarativeUI::SmartComponent* /*item*/) {}

    const std::vector<std::unique_ptr<Button>>& GetItems() const { return mItems; }
    // The row's index, or -1 for any other component.
    int IndexOf(const juce::Component* component) const;

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void PaintBorderHighlight(juce::Graphics& g) override;

protected:
    void StyleItem(Button& item);
    // The row's text in the list's font, size and justification.
    void ApplyListFont(Button& item);
    void EmitIsEmpty(bool empty);

    std::vector<std::unique_ptr<Button>> mItems;
    bool mDrawSeparators = true;
    std::set<int> mSelection;
    int mFocusedIndex = -1;
    juce::Colour mItemHoverColour;
    juce::Colour mItemActiveColour;
    juce::Colour mTextColourHover;
    juce::Colour mTextColourActive;
    juce::Colour mTextColourGrey;
    juce::Colour mSeparatorColour;
    int mItemHeight = 85;
    float mCornerSize = 0.0f;
    float mItemSpacing = 0.0f;
    std::string mMinimumHeightComponentName;
    juce::Component* mMinimumHeightComponent = nullptr;
    // Where a dragged row would land; hidden until a subclass shows it.
    DeclarativeUI::SmartComponent mDraggingLine;

private:
    std::unique_ptr<boost::signals2::signal<void(int)>> mIsEmptySignal;
};

} // namespace Brenvik::JuceBrenvikLib
