/*
 * Turns numbered child components into list rows with an active index, a selection, key navigation
 * and optional restacking. Create reads the options; once the children exist,
 * UpdateAfterChildrenLoading collects the rows and listens to them, and clicks, resizes and
 * visibility changes then arrive through the listener callbacks. Plain clicks, keys and the update
 * slot call ClearSelection and then SetActive, which share mSelection, mActiveIndex and the saved
 * fill colour. SetActive adds to the selection, so a caller that wants a single row must clear
 * first.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/SCList.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{

SCList::SCList(const std::string& name, bool wantsKeyboardFocus)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener")
{
    setWantsKeyboardFocus(wantsKeyboardFocus);
    RegisterSignal<void(const std::string&, int)>("SCList_LastActive", e_void_string_int, &mLastActiveSignal);
    RegisterSignal<void(const std::string&, int)>("SCList_CleanItem", e_void_string_int, &mCleanItemSignal);
    RegisterSlot<void(int)>("SCList_UpdateLastActive", e_void_int,
                            [this](int index)
                            {
                                // A list connected to itself would call this without end.
                                if (mUpdatingLastActive)
                                    return;
                                // Set before SetActive, because that call fires SCList_LastActive
                                // and a connected slot can lead straight back here while the
                                // signal is still running.
                                mUpdatingLastActive = true;
                                ClearSelection();
                                SetActive(index, true);
                                mUpdatingLastActive = false;
                            });
}

SCList::~SCList()
{
    // The rows belong to others and may outlive the list, so the list takes itself off as their
    // listener before it goes.
    for (SmartComponent* row : mRows)
    {
        row->RemoveListener(this);
        if (SmartComponent* clean = GetCleanChild(*row))
            clean->RemoveListener(this);
        if (row->getParentComponent() == this)
            removeChildComponent(row);
    }
    mRows.clear();
    mSelection.clear();
}

SCList* SCList::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    // Held by unique_ptr so that a throw from attribute parsing frees the list; release at the end
    // hands ownership to the caller.
    auto list = std::make_unique<SCList>(name, true);
    const auto readBool = [node](const char* attribute, bool value)
    {
        const XmlAttribute* found = XMLUtils::GetAttribute(attribute, node, nullptr);
        return found != nullptr ? ParseBoolAttributeValue(ValueOf(found), attribute, NameOf(node)) : value;
    };
    // A missing colour becomes the default colour with ARGB 0, which SetOptions takes as "no
    // highlight": rows are then selected without being repainted.
    const juce::Colour active =
        AColour::GetOptionalColourAttribute("active-color", node, nullptr, shared).value_or(juce::Colour());
    list->SetOptions(readBool("fit-on-child-resize", false), readBool("allow-empty-selection", true),
                     readBool("allow-multiple-selection", true), readBool("multi-select-order", false),
                     active);
    return list.release();
}

void SCList::SetOptions(bool fitOnChildResize, bool allowEmptySelection, bool allowMultipleSelection,
                        bool multiSelectOrder, juce::Colour activeColour)
{
    mFitOnChildResize = fitOnChildResize;
    mAllowEmptySelection = allowEmptySelection;
    mAllowMultipleSelection = allowMultipleSelection;
    // Mode 1, the default, makes a Command-clicked row active; mode 0, from multi-select-order,
    // adds it to the selection and leaves the active index alone.
    mSelectionOrderMode = multiSelectOrder ? 0 : 1;
    mActiveColour = activeColour;
    mHasActiveColour = activeColour.getARGB() != 0;
}

// Matches on the full recorded name, so row L_Item_2 has to carry L_Item_2_Clean; returns null for
// a row without one, which callers must expect.
DeclarativeUI::SmartComponent* SCList::GetCleanChild(SmartComponent& row)
{
    const std::string name = row.getName().toStdString() + "_Clean";
    for (const RecordedChild& record : row.GetRecordedChildren())
        if (record.name == name)
            return record.child.get();
    return nullptr;
}

void SCList::UpdateAfterChildrenLoading()
{
    const std::string prefix = getName().toStdString() + "_Item_";
    // Names count from 1 but row indexes from 0, so L_Item_1 is row 0. The first missing number
    // ends the list, even if higher ones exist. Rows are appended, so a second call would enter
    // them twice.
    for (int n = 1;; ++n)
    {
        SmartComponent* row = GetChild(prefix + std::to_string(n), false);
        if (row == nullptr)
            break;
        mRows.push_back(row);
        ++mVisibleRowCount;
        row->AddListener(this);
        if (SmartComponent* clean = GetCleanChild(*row))
            clean->AddListener(this);
    }
}

// The index is not checked here; callers make sure that it lies within mRows.
void SCList::PaintRow(int index, juce::Colour colour)
{
    SmartComponent& row = *mRows[static_cast<size_t>(index)];
    row.GetBackground().SetColour(colour);
    row.repaint(row.GetPaintBounds());
}

// Adds one row to the selection and makes it active, without clearing what was selected. Pass
// notify as false for the inner steps of a larger change, so that listeners hear one signal.
void SCList::SetActive(int index, bool notify)
{
    const int count = static_cast<int>(mRows.size());
    if (index >= 0 && mHasActiveColour && index < count)
    {
        // The fill is read only while the saved colour is still ARGB 0; reading it later could
        // pick up the active colour from a row already painted.
        if (mSavedFillColour.getARGB() == 0)
            mSavedFillColour = mRows[static_cast<size_t>(index)]->GetBackground().GetColour();
        PaintRow(index, mActiveColour);
    }
    // With 3 rows, 7 becomes 2 and -4 becomes -1; with no rows every index becomes -1. That -1
    // also enters mSelection, which is why readers of the selection test for index >= 0.
    mActiveIndex = index < 0 || count == 0 ? -1 : std::min(index, count - 1);
    mSelection.push_back(mActiveIndex);
    if (notify)
        mLastActiveSignal(getName().toStdString(), mActiveIndex);
}

// Gives the selected rows their saved fill back before the indexes are dropped, since mSelection
// is the record of which rows were painted. No signal is sent.
void SCList::ClearSelection()
{
    for (const int index : mSelection)
        if (index >= 0 && index < static_cast<int>(mRows.size()) && mHasActiveColour)
            PaintRow(index, mSavedFillColour);
    mSelection.clear();
    mActiveIndex = -1;
}

void SCList::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback(
        "SCList::onSmartComponentClicked",
        [&]
        {
            const std::string name = getName().toStdString();
            for (size_t r = 0; r < mRows.size(); ++r)
            {
                const int i = static_cast<int>(r);
                if (component == GetCleanChild(*mRows[r]))
                {
                    mCleanItemSignal(name, i);
                    continue;
                }
                if (component != mRows[r])
                    continue;
                if (!e.mods.isCommandDown() || !mAllowMultipleSelection)
                {
                    // Copied because ClearSelection resets mActiveIndex to -1, while the range
                    // still needs its anchor.
                    const int a = mActiveIndex;
                    if (e.mods.isShiftDown() && mAllowMultipleSelection && a >= 0)
                    {
                        ClearSelection();
                        // The anchor is left out here and added last, so it stays active and only
                        // it notifies. With 5 active, Shift on 2 adds 2, 3, 4 silently, then 5.
                        for (int j = std::min(i, a); j <= std::max(i, a); ++j)
                            if (j != a)
                                SetActive(j, false);
                        SetActive(a, true);
                    }
                    else
                    {
                        ClearSelection();
                        SetActive(i, true);
                    }
                    continue;
                }
                const auto found = std::find(mSelection.begin(), mSelection.end(), i);
                if (found == mSelection.end())
                {
                    if (mSelectionOrderMode == 1)
                        SetActive(i, true);
                    else
                    {
                        // In this mode the row is neither painted nor made active, and the signal
                        // repeats the present active index.
                        mSelection.push_back(i);
                        mLastActiveSignal(name, mActiveIndex);
                    }
                    continue;
                }
                if (mSelection.size() == 1 && !mAllowEmptySelection)
                    continue;
                if (mHasActiveColour)
                    PaintRow(i, mSavedFillColour);
                mSelection.erase(found);
                // A selection holding nothing but -1 entries counts as empty, and ClearSelection
                // then resets the active index as well.
                const bool anySelected =
                    std::any_of(mSelection.begin(), mSelection.end(), [](int index) { return index >= 0; });
                if (mSelection.empty() || !anySelected)
                {
                    ClearSelection();
                    continue;
                }
                // The most recently added row that is left takes over: taking 5 out of 2, 3, 4, 5
                // makes 4 active. In mode 0 this happens only if the active row itself was
                // removed.
                if (mActiveIndex == i || mSelectionOrderMode == 1)
                    mActiveIndex = mSelection.back();
                mLastActiveSignal(name, mActiveIndex);
            }
        });
}

bool SCList::HandleNavigationKey(int keyCode)
{
    const int a = mActiveIndex;
    // Compared as unsigned, so a negative visible count would turn huge and the number of rows
    // would win.
    const auto count = static_cast<int64_t>(
        std::min(static_cast<uint64_t>(mRows.size()), static_cast<uint64_t>(mVisibleRowCount)));
    // A page is a tenth of the rows, rounded up: 25 rows move by 3, and 3 rows still move by 1.
    const auto step = static_cast<int64_t>(std::ceil(static_cast<float>(count) * 0.1f));
    int64_t index = 0;
    const char* text = nullptr;
    if (keyCode == juce::KeyPress::upKey)
    {
        // Both -1 and 0 lead to row 0, and 3 leads to 2. Without rows this still gives 0, which
        // SetActive turns into -1.
        index = std::max(a, 1) - 1;
        text = "Upkey pressed on SCList ";
    }
    else if (keyCode == juce::KeyPress::downKey)
    {
        // From -1 this gives row 0, and the last row stays put; without rows count - 1 is -1.
        index = std::min<int64_t>(a + 1, count - 1);
        text = "Downkey pressed on SCList ";
    }
    else if (keyCode == juce::KeyPress::pageUpKey)
    {
        index = std::max<int64_t>(a - step, 0);
        text = "pageUpKey pressed on SCList ";
    }
    else if (keyCode == juce::KeyPress::pageDownKey)
    {
        index = std::min<int64_t>(a + step, count - 1);
        text = "pageDownKey pressed on SCList ";
    }
    else
        return false;
    ClearSelection();
    SetActive(static_cast<int>(index), true);
    BRENVIK_LOG("gui", kLogNotice, text, getName().toStdString(), ", current idx = ", mActiveIndex);
    return true;
}

bool SCList::keyStateChanged(bool)
{
    bool used = false;
    DeclarativeUI::GuardCallback("SCList::keyStateChanged",
                                 [&]
                                 {
                                     // The callback does not say which key changed, so the keys
                                     // are polled in this order and the first one held down wins.
                                     for (const int key :
                                          {juce::KeyPress::upKey, juce::KeyPress::downKey,
                                           juce::KeyPress::pageUpKey, juce::KeyPress::pageDownKey})
                                         if (juce::KeyPress::isKeyCurrentlyDown(key))
                                         {
                                             used = HandleNavigationKey(key);
                                             return;
                                         }
                                 });
    return used;
}

bool SCList::onSmartComponentVisibilityChanging(SmartComponent* component, bool visible)
{
    // The component still has its old state at this point, so a request that changes nothing
    // leaves the count as it is.
    if (component != nullptr && component->isVisible() != visible)
        mVisibleRowCount += visible ? 1 : -1;
    return true;
}

void SCList::onSmartComponentResized(SmartComponent* component)
{
    if (component == nullptr || !mFitOnChildResize || mReorganizing)
        return;
    const auto found = std::find(mRows.begin(), mRows.end(), component);
    if (found != mRows.end())
        ReorganizeToFit(static_cast<int>(found - mRows.begin()));
}

// Stacks the visible rows from firstIndex downwards without gaps and fits the list's height to
// them. The rows above keep their places.
void SCList::ReorganizeToFit(int firstIndex)
{
    if (firstIndex < 0 || mReorganizing)
        return;
    // Blocks onSmartComponentResized while the list changes bounds itself; each way out has to
    // reset it, or later resizes would be ignored.
    mReorganizing = true;
    mVisibleRowCount = 0;
    int top = 0;
    if (firstIndex > 0)
    {
        // An index equal to the row count passes: no row is moved, and the list ends at the bottom
        // of the last one.
        if (static_cast<size_t>(firstIndex - 1) >= mRows.size())
        {
            BRENVIK_LOG_AT("gui", kLogError, "SCList: ReorganizeToFit called with invalid index ", firstIndex,
                           " (size = ", mRows.size(), ")");
            mReorganizing = false;
            return;
        }
        top = mRows[static_cast<size_t>(firstIndex - 1)]->getBottom();
    }
    for (size_t r = static_cast<size_t>(firstIndex); r < mRows.size(); ++r)
    {
        SmartComponent& row = *mRows[r];
        if (!row.isVisible())
            continue;
        ++mVisibleRowCount;
        if (row.getY() != top)
            row.setTopLeftPosition(row.getX(), top);
        top += row.getHeight();
    }
    setBounds(getX(), getY(), getWidth(), top);
    mReorganizing = false;
}

void SCList::UpdateChildrenBounds()
{
    if (!mFitOnChildResize)
    {
        SmartComponent::UpdateChildrenBounds();
        return;
    }
    // Rows follow the list's width but keep their own height, which is what the stacking is built
    // on.
    for (SmartComponent* row : mRows)
        row->setSize(getWidth(), row->getHeight());
    UpdateDrawableBounds();
    if (mHeightChangedSignal != nullptr)
        (*mHeightChangedSignal)(getHeight());
    if (mWidthChangedSignal != nullptr)
        (*mWidthChangedSignal)(getWidth());
}

// The rows are raw pointers, so a deletion report drops them all, and the selected indexes with
// them, since those mean nothing without rows.
void SCList::onSmartComponentDeleted(SmartComponent*)
{
    mRows.clear();
    mSelection.clear();
}

} // namespace Brenvik::JuceBrenvikLib
