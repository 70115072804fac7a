/*
 * Shows a tree of nodes as side-by-side columns and keeps the column widgets in step with a
 * navigator. The tree is filled through TreeSource; the navigator decides which row is selected in
 * each column and reports back through NavigatorTargets. Clicks, keys and slots go to the
 * navigator first, and SyncColumns then carries its state to the widgets and starts the horizontal
 * scroll. Columns made from a template are parked in mPendingColumns once closed, to be removed
 * later. UpdateAfterChildrenLoading has to run before the other calls, since it gathers the
 * columns and their templates.
 */
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/IMCBBrowser.h"

#include <algorithm>
#include <chrono>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBTreeNode.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBBrowserItem.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBBrowserListContainer.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBSeparator.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Timer period only: the scroll position comes from the clock, so a late tick skips ahead instead
// of slowing the scroll. A 250 ms scroll gets about 12 ticks.
constexpr int kAnimationTickMs = 20;

// Nanoseconds of the monotonic clock, which setting the system time does not disturb. Only
// differences between two values mean anything, so the animation's Start and Tick must both be fed
// from here.
int64_t SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const XmlNode* StyleOf(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    return DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
}

// The ids of the five parameters of every browser and of extra, in that
// order, from the element's titled parameter list ("multiple_params" with
// a "title"); -1 where none is titled so.
std::vector<uint32_t> ParameterIds(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared, const std::vector<std::string>& extra)
{
    // The place in this list matters later: WriteParameter finds an id by position, so the five
    // fixed names keep places 0 to 4 and the first extra name is 5.
    std::vector<std::string> names = {"selected-item", "pre-selected-item", "selected-item-name",
                                      "pre-selected-item-name", "legacy-activated"};
    names.insert(names.end(), extra.begin(), extra.end());
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids = IViewControlledWithParamList::GetParamIdsFromNames(
        nullptr, names.size(), names, parameters.ids, parameters.names);
    // With no name matched the result is an empty list, not a list of unbound ids. Code that
    // indexes the ids therefore has to check the size first, as WriteParameter and ParamChanged
    // do.
    const bool any =
        std::any_of(ids.begin(), ids.end(), [](uint32_t id) { return id != IViewControlled::kNoParamId; });
    // Without a parameter model nothing can be bound.
    if (!any || shared.mGenerator == nullptr)
        return {};
    return ids;
}

MCBNavigator::Key KeyOf(const juce::KeyPress& key)
{
    // Only the key code is compared, so modifiers make no difference: Shift+Up is still Up.
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey)
        return MCBNavigator::Key::Up;
    if (code == juce::KeyPress::downKey)
        return MCBNavigator::Key::Down;
    if (code == juce::KeyPress::leftKey)
        return MCBNavigator::Key::Left;
    if (code == juce::KeyPress::rightKey)
        return MCBNavigator::Key::Right;
    if (code == juce::KeyPress::returnKey)
        return MCBNavigator::Key::Return;
    if (code == juce::KeyPress::escapeKey)
        return MCBNavigator::Key::Escape;
    return MCBNavigator::Key::Other;
}

} // namespace

// Lets the tree call back into the browser while it is being built. It holds a plain reference,
// which is valid because the browser owns this object.
class IMCBBrowser::TreeSource final : public IMCBTreeSource
{
public:
    explicit TreeSource(IMCBBrowser& browser) : mBrowser(browser) {}

    std::unique_ptr<MCBTreeNode> CreateDataTree() override { return mBrowser.CreateDataTree(); }
    bool FiltersNodes() const override { return static_cast<bool>(mBrowser.mNodeFilter); }
    // The filter is called without a test, so FiltersNodes must have returned true beforehand.
    bool KeepsNode(const MCBTreeNode& node) const override { return mBrowser.mNodeFilter(node); }
    void FinalizeTree(MCBTreeNode& root) override { mBrowser.FinalizeTree(root); }
    MCBTreeNode* GetDefaultItem(MCBTreeNode&) override { return mBrowser.GetDefaultItem(); }

private:
    IMCBBrowser& mBrowser;
};

// Carries the navigator's decisions out to the browser. These calls arrive while a navigator
// method is still running, and a listener reached through them may destroy the browser; this is
// why OnItemClicked and keyPressed hold a SafePointer.
class IMCBBrowser::NavigatorTargets final : public IMCBNavigatorTargets
{
public:
    explicit NavigatorTargets(IMCBBrowser& browser) : mBrowser(browser) {}

    void EmitSignal(std::string_view name, const std::string& value) override
    {
        mBrowser.EmitItemSignal(name, value);
    }
    void WriteParameter(int parameter, const std::string& text) override
    {
        // The number is a position in the browser's parameter list, not a parameter id. A negative
        // one turns into a huge size_t and is dropped by the range check in WriteParameter.
        mBrowser.WriteParameter(static_cast<size_t>(parameter), text);
    }
    void CloseBrowser() override { mBrowser.CloseBrowser(); }
    void OnLeafChosen(MCBTreeNode& leaf) override { mBrowser.OnLeafChosen(leaf); }
    void OnCategoryChosen(MCBTreeNode& category) override { mBrowser.OnCategoryChosen(category); }

private:
    IMCBBrowser& mBrowser;
};

// Members are initialised in the order of their declaration, so mNavigatorTargets must be declared
// ahead of mNavigator, which dereferences it here.
IMCBBrowser::IMCBBrowser(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                         const std::vector<std::string>& extraParameters)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"),
      IViewControlledWithParamList(shared.mGenerator, ParameterIds(node, name, shared, extraParameters),
                                   this),
      mShared(shared), mTreeSource(std::make_unique<TreeSource>(*this)),
      mNavigatorTargets(std::make_unique<NavigatorTargets>(*this)), mNavigator(mTree, *mNavigatorTargets),
      mAnimation(250, "InQuad")
{
    mTree.settings = ReadBrowserSettings(node, StyleOf(node, shared), shared);
    // Replaces the 250 ms "InQuad" animation of the initialiser list, which only serves until the
    // settings have been read.
    mAnimation = MCBScrollAnimation(mTree.settings.animationDurationMs, mTree.settings.easing);
}

IMCBBrowser::~IMCBBrowser()
{
    // Ticks must end before the members they use are destroyed.
    stopTimer();
    // The top component would otherwise go on calling a listener that no longer exists.
    if (mTopWatch != nullptr)
        mTopWatch->RemoveListener(this);
}

std::string IMCBBrowser::ResourcesFolder() const
{
    return mShared.mResourcesFolder;
}

// The order of the steps counts: templates are taken out first, then the remaining columns are
// collected and numbered, then each column receives its row template, and only then is the tree
// built, because building it fills the columns.
void IMCBBrowser::UpdateAfterChildrenLoading()
{
    const MCBBrowserSettings& settings = mTree.settings;
    if (!settings.zoomableComponent.empty())
    {
        SmartComponent* child = GetRequiredChild(settings.zoomableComponent, true);
        // A zoomable child of the wrong type is fatal, while the list container below may stay
        // null; later code tests for that.
        mZoomable = dynamic_cast<ZoomableComponent*>(child);
        if (mZoomable == nullptr)
            BRENVIK_THROW("[SmartComponent] Mandatory child " + settings.zoomableComponent +
                          " was found but didn't have the expected type");
    }
    if (!settings.listContainer.empty())
        mListContainer = GetChild(settings.listContainer, true);

    // Takes a template away from the browser's children, so that it is neither drawn nor collected
    // as a live column, and hands its ownership to the caller. An empty name gives a null pointer,
    // but a name that matches no child throws.
    const auto takeTemplate = [this](const std::string& templateName, const char* kind)
    {
        std::shared_ptr<SmartComponent> taken;
        if (templateName.empty())
            return taken;
        SmartComponent* released = ReleaseChildByName(templateName);
        if (released == nullptr)
            BRENVIK_THROW(std::string("The declared ") + kind + " template " + templateName +
                          " could not be found !");
        if (released->getParentComponent() != nullptr)
            released->getParentComponent()->removeChildComponent(released);
        taken.reset(released);
        return taken;
    };
    std::shared_ptr<SmartComponent> item = takeTemplate(settings.itemTemplate, "item");
    std::shared_ptr<SmartComponent> list = takeTemplate(settings.listTemplate, "list");
    std::shared_ptr<SmartComponent> separator = takeTemplate(settings.separatorTemplate, "separator");
    // A template of an unexpected type becomes null here, just as if none had been declared, and
    // is freed with the local pointers when the method ends.
    mItemTemplate = std::dynamic_pointer_cast<IMCBBrowserItem>(item);
    mListTemplate = std::dynamic_pointer_cast<MCBBrowserListContainer>(list);
    mSeparatorTemplate = std::dynamic_pointer_cast<MCBSeparator>(separator);

    mColumns.clear();
    CollectRecordedDescendants<MCBBrowserListContainer>(*this, mColumns);
    // The position in mColumns is the column number that the navigator and GetNodeAt use as well.
    for (size_t i = 0; i < mColumns.size(); ++i)
        mColumns[i]->SetBrowser(this, static_cast<int64_t>(i));
    // Starts at the last column, so three columns give 2. The empty case is handled apart because
    // size() - 1 would wrap around in an unsigned type.
    mTree.activeColumn = mColumns.empty() ? 0 : mColumns.size() - 1;

    // Item and separator children give the columns they name their rows.
    std::vector<IMCBBrowserItem*> items;
    std::vector<MCBSeparator*> separators;
    for (const RecordedChild& record : GetRecordedChildren())
    {
        if (auto* declared = dynamic_cast<IMCBBrowserItem*>(record.child.get()))
            items.push_back(declared);
        if (auto* declared = dynamic_cast<MCBSeparator*>(record.child.get()))
            separators.push_back(declared);
    }
    // Each column takes ownership of its row template, so every use needs a fresh copy. The copy
    // is bound to no row: it has kNoIndex and a zero size or position pair.
    const auto copyOf = [](const IMCBBrowserItem& from, const std::string& copyName)
    {
        std::unique_ptr<IMCBBrowserItem> copy = from.Clone(copyName);
        copy->SetFactory(false);
        copy->SetupFromTemplate(from, IMCBBrowserItem::kNoIndex, {0, 0});
        return copy;
    };
    for (IMCBBrowserItem* declared : items)
    {
        // An item that names two lists is copied twice, once for each column.
        for (const std::string& listName : declared->GetListNames())
            for (MCBBrowserListContainer* column : mColumns)
                if (column->getName().toStdString() == listName)
                    column->SetItemTemplate(copyOf(*declared, "Template_Item"));
        // This only takes the declared item off the screen; the record among the children still
        // holds it.
        removeChildComponent(declared);
    }
    // The browser-wide item template fills in for columns that no item named. A column left with
    // neither could not make rows, so that stops the loading.
    for (MCBBrowserListContainer* column : mColumns)
    {
        if (column->GetItemTemplate() != nullptr)
            continue;
        if (mItemTemplate == nullptr)
            BRENVIK_THROW(
                "List " + column->getName().toStdString() +
                " has no dedicated item template, and there is no default item template in browser");
        column->SetItemTemplate(copyOf(*mItemTemplate, "Template_Item"));
    }
    // Separators are optional, unlike items: a column that no separator names is left as it is and
    // nothing throws.
    for (MCBSeparator* declared : separators)
    {
        for (const std::string& listName : declared->GetListNames())
            for (MCBBrowserListContainer* column : mColumns)
                if (column->getName().toStdString() == listName)
                {
                    auto copy = std::make_unique<MCBSeparator>("tmp", declared->GetBuildContext());
                    copy->SetupFromTemplate(*declared, -1, 0, 0, 0);
                    column->SetSeparatorTemplate(std::move(copy));
                }
        removeChildComponent(declared);
    }
    // A source that is not there yet (the preset browser starts after the
    // editor's view) leaves the browser empty until it opens.
    try
    {
        // Only the building of the tree is guarded. The exceptions about templates and children
        // thrown above still leave the method.
        BuildTree();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogWarning, "Browser ", getName().toStdString(),
                    " has no content yet: ", error.what());
    }
}

void IMCBBrowser::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    mMessagePopup = DeclarativeUI::UIBuilderUtils::GetRequiredComponentAs<MessagePopup>(
        shared, "MessagePopup", getName().toStdString(), "MessagePopup");
    // Clicks reported by the root component arrive in onSmartComponentClicked, which gives the
    // browser the focus. When the browser is itself the root there is nothing to listen to.
    if (auto* top = dynamic_cast<SmartComponent*>(shared.mRootComponent); top != nullptr && top != this)
    {
        // Dropping the former registration first keeps a repeated call from leaving the browser
        // registered with an old root.
        if (mTopWatch != nullptr)
            mTopWatch->RemoveListener(this);
        top->AddListener(this);
        mTopWatch = top;
    }
}

void IMCBBrowser::BuildTree()
{
    // mShown identifies what a column displays by node address. After a rebuild a new node may sit
    // at the address of a freed one, with the same row count, and the column would wrongly pass as
    // unchanged.
    mShown.clear();
    MCBTreeNode* const node = mTree.Rebuild(*mTreeSource, ResourcesFolder());
    if (node != nullptr)
    {
        mNavigator.RefreshColumns();
        // The depth of the shown node is its column: depth 2 makes column 2 active, and a negative
        // depth falls back to column 0.
        mTree.activeColumn = node->depth < 0 ? 0 : static_cast<uint64_t>(node->depth);
        OnTreeShown(*node);
    }
    else
        mNavigator.ShowColumns(0);
    SyncColumns();
    // With no node to show, parked columns go at once instead of waiting for a scroll to end.
    if (node == nullptr)
        DropPendingColumns();
}

void IMCBBrowser::RefreshData()
{
    BuildTree();
}

void IMCBBrowser::OpenBrowser()
{
    setVisible(true);
    // A source that fails is logged and the browser stays open, so the focus handling below still
    // takes place.
    try
    {
        RefreshData();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, "Browser ", getName().toStdString(),
                    " could not be filled: ", error.what());
    }
    setWantsKeyboardFocus(true);
    // Only a browser on screen can take the focus.
    if (isShowing() && !hasKeyboardFocus(true))
        grabKeyboardFocus();
}

void IMCBBrowser::CloseBrowser()
{
    setWantsKeyboardFocus(false);
    // With a listener, hiding is left to it. The method returns straight after the call and
    // touches no member, since the listener may have disposed of the browser.
    if (mListener != nullptr)
    {
        mListener->OnBrowserCloseRequested(*this);
        return;
    }
    setVisible(false);
}

void IMCBBrowser::ToggleVisibleBrowser()
{
    if (isVisible())
        CloseBrowser();
    else
        OpenBrowser();
}

// Returns the widget of a column and makes the missing ones up to it from the templates. Existing
// columns are returned without needing a template; making one throws if either the list or the
// item template is absent.
MCBBrowserListContainer* IMCBBrowser::GetOrCreateList(uint64_t column, bool* created)
{
    if (created != nullptr)
        *created = false;
    if (column < mColumns.size() && mColumns[column] != nullptr)
        return mColumns[column];
    if (mListTemplate == nullptr)
        BRENVIK_THROW("New list for index " + std::to_string(column) +
                      " requested, but there is no list template (see attribute \"list-template\")");
    if (mItemTemplate == nullptr)
        BRENVIK_THROW("New list for index " + std::to_string(column) +
                      " requested, but there is no item template (see attribute \"item-template\")");
    // Parked columns still sit in the container and would take up room beside the new ones.
    if (mListContainer != nullptr)
        DropPendingColumns();
    if (created != nullptr)
        *created = true;
    // Fills every gap, not just the requested place: with two columns present, a request for
    // column 4 makes 2, 3 and 4.
    while (column >= mColumns.size())
    {
        const uint64_t position = mColumns.size();
        std::unique_ptr<MCBBrowserListContainer> made =
            mListTemplate->Clone("List #" + std::to_string(position));
        std::unique_ptr<IMCBBrowserItem> rowTemplate = mItemTemplate->Clone("tmp");
        rowTemplate->SetupFromTemplate(*mItemTemplate, IMCBBrowserItem::kNoIndex, {0, 0});
        made->SetItemTemplate(std::move(rowTemplate));
        made->SetBrowser(this, static_cast<int64_t>(position));
        // New columns start without rows; SyncColumns sees the differing count and fills them.
        made->SetItemCount(0);
        made->UpdateAfterChildrenLoading();
        // mColumns does not own its entries. The raw pointer is taken before ownership passes to
        // the list container or, without one, to mOrphanColumns.
        MCBBrowserListContainer* added = made.get();
        mColumns.push_back(added);
        if (mListContainer != nullptr)
        {
            mListContainer->addAndMakeVisible(added);
            mListContainer->RegisterChild(made.release());
            // The container is updated before the zoomable, which depends on the container having
            // taken in the new column.
            mListContainer->UpdateAfterChildrenLoading();
            if (mZoomable != nullptr)
                mZoomable->UpdateAfterChildrenLoading();
        }
        else
            mOrphanColumns.push_back(std::move(made));
    }
    return mColumns[column];
}

void IMCBBrowser::DropPendingColumns()
{
    // Only columns that live in the list container are destroyed here. Each must already have left
    // mColumns, as CloseColumnsFrom sees to, or that list would point at a deleted widget.
    if (mListContainer != nullptr)
    {
        for (MCBBrowserListContainer* column : mPendingColumns)
        {
            mListContainer->removeChildComponent(column);
            mListContainer->DeleteChild(column);
        }
        mListContainer->repaint();
    }
    mPendingColumns.clear();
}

MCBTreeNode* IMCBBrowser::GetNodeAt(uint64_t column, uint64_t index) const
{
    const std::vector<MCBColumnState>& states = mNavigator.Columns();
    const bool pre = mTree.settings.preSelection;
    // The callback tells the tree which row is chosen in a given column, so the path can be
    // followed to the wanted one. It answers -1 for a column the navigator does not have.
    return mTree.NodeAt(column, index,
                        [&states, pre](uint64_t c) -> int64_t
                        {
                            if (c >= states.size())
                                return -1;
                            return pre ? states[c].preSelectedRow : states[c].selectedRow;
                        });
}

ItemInfo IMCBBrowser::GetItemInfo(uint64_t column, uint64_t index)
{
    ItemInfo info;
    // An index without a node yields a default ItemInfo, not an error.
    if (const MCBTreeNode* node = GetNodeAt(column, index))
    {
        info.isFactory = node->isFactory;
        info.isLeaf = node->IsLeaf();
        info.displayName = std::string(node->GetDisplayName());
    }
    return info;
}

// Copies the navigator's state to the widgets, in that direction only. Columns that already match
// are left alone, so calling it after a step that moved nothing is cheap.
void IMCBBrowser::SyncColumns()
{
    const std::vector<MCBColumnState>& states = mNavigator.Columns();
    for (size_t k = 0; k < states.size(); ++k)
    {
        const MCBColumnState state = states[k];
        const MCBTreeNode* holder = mTree.root.get();
        if (k > 0)
        {
            const bool pre = mTree.settings.preSelection;
            const int64_t row = pre ? states[k - 1].preSelectedRow : states[k - 1].selectedRow;
            // No chosen row (-1) is read as row 0. The holder is only compared by address with the
            // one last shown and never dereferenced here.
            holder = GetNodeAt(k - 1, static_cast<uint64_t>(std::max<int64_t>(row, 0)));
        }
        const int64_t count = std::max<int64_t>(state.rowCount, 0);
        // A browser without a list template has a fixed number of columns. Deeper levels are left
        // out, because GetOrCreateList would throw for them.
        if (k >= mColumns.size() && mListTemplate == nullptr)
            break;
        MCBBrowserListContainer* column = GetOrCreateList(k);
        if (mShown.size() <= k)
            mShown.resize(k + 1, {nullptr, -1});
        // The count alone is not enough: going from one folder of four entries to another of four
        // changes the holder but not the count, and the rows still have to be rebuilt.
        const bool opened = mShown[k].first != holder || mShown[k].second != count ||
                            column->GetSlotCount() != static_cast<uint64_t>(count);
        if (opened)
        {
            column->SetItemCount(count);
            column->Open();
            mShown[k] = {holder, count};
        }
        if (column->GetSelectedIndex() != state.selectedRow)
            column->SetSelectedIndex(state.selectedRow, false);
        if (opened || column->GetPreSelectedIndex() != state.preSelectedRow)
        {
            // The direction must be read before the index is overwritten: going from row 7 to row
            // 3 is backward.
            const bool backward = column->GetPreSelectedIndex() > state.preSelectedRow;
            column->SetPreSelectedIndex(state.preSelectedRow);
            // A column opened (or built again) shows its row in the middle;
            // a step within it only keeps the row in view.
            column->ScrollToPreSelected(opened, backward);
        }
    }
    CloseColumnsFrom(states.size());
    StartScroll();
}

// Makes every column count as newly opened. This is for changes that alter what rows look like
// while node and row count stay the same.
void IMCBBrowser::ForgetShownColumns()
{
    mShown.clear();
    SyncColumns();
}

void IMCBBrowser::CloseColumnsFrom(size_t first)
{
    // Forgetting these entries matters for reopening: a new entry starts as a null holder with
    // count -1, which no real count equals, so the column is filled again.
    if (mShown.size() > first)
        mShown.resize(first);
    for (size_t k = first; k < mColumns.size(); ++k)
    {
        mColumns[k]->Close();
        if (mListTemplate != nullptr)
            mPendingColumns.push_back(mColumns[k]);
    }
    // Closed template columns leave mColumns and wait to be deleted: with five columns and first =
    // 3, columns 3 and 4 are parked. Without a list template the widgets are only closed and stay
    // for reuse.
    if (mListTemplate != nullptr && first < mColumns.size())
        mColumns.resize(first);
}

void IMCBBrowser::StartScroll()
{
    const size_t count = mColumns.size();
    // Without a zoomable there is no scroll to wait for, so parked columns can go at once.
    if (mZoomable == nullptr || count == 0)
    {
        if (!mAnimating)
            DropPendingColumns();
        return;
    }
    // Aims at the column just after the navigator's last one when there is such a widget,
    // otherwise at the last widget: three states with five widgets give 3, with three widgets 2.
    size_t b = std::min(mNavigator.Columns().size(), count);
    if (b == count)
        b = count - 1;
    MCBBrowserListContainer* column = mColumns[b];
    int right = column->getRight();
    if (b + 1 < count && mColumns[b + 1]->isVisible() && mColumns[b + 1]->GetSlotCount() > 0)
        right = mColumns[b + 1]->getRight();
    // Scrolls just far enough to show the right edge, but never past the column's own left edge.
    // With x 400 and width 600, a right edge of 700 gives 100, one of 1100 gives 400, and one of
    // 500 gives 0.
    const int target = std::max(0, std::min(column->getX(), right - mZoomable->getWidth()));
    const int current = mZoomable->GetViewport().getViewPositionX();
    // A scroll under way is redirected from where it stands now. The timer is already running and
    // timerCallback will finish the job.
    if (mAnimating)
    {
        mAnimation.Start(SteadyNow(), current, target);
        return;
    }
    // When the animation does not start or there is no distance to cover, no last frame will come,
    // so the final position and the clean-up are done here.
    if (!mAnimation.Start(SteadyNow(), current, target) || target == current)
    {
        mZoomable->GetViewport().setViewPosition(target, mZoomable->GetViewport().getViewPositionY());
        DropPendingColumns();
        return;
    }
    mAnimating = true;
    startTimer(kAnimationTickMs);
}

void IMCBBrowser::timerCallback()
{
    const std::optional<MCBScrollAnimation::Frame> frame = mAnimation.Tick(SteadyNow());
    if (!frame.has_value() || mZoomable == nullptr)
        return;
    mZoomable->GetViewport().setViewPosition(frame->position, mZoomable->GetViewport().getViewPositionY());
    // The parked columns are released only with the last frame, not while the view is still
    // sliding away from them.
    if (frame->finished)
    {
        mAnimating = false;
        stopTimer();
        DropPendingColumns();
    }
}

void IMCBBrowser::SetItemsBackgroundActiveColour(const std::string& text)
{
    // The templates take it too, so that columns made later show it.
    if (mListTemplate != nullptr)
        mListTemplate->SetItemsBackgroundActiveColour(text);
    if (mItemTemplate != nullptr)
        mItemTemplate->SetBackgroundOnColour(juce::Colour(ParseArgbText(text)));
    for (MCBBrowserListContainer* column : mColumns)
    {
        column->SetItemsBackgroundActiveColour(text);
        column->repaint();
    }
}

void IMCBBrowser::RepaintAllColumns()
{
    for (MCBBrowserListContainer* column : mColumns)
    {
        // A slot may have no item widget, hence the null test.
        for (uint64_t row = 0; row < column->GetSlotCount(); ++row)
            if (IMCBBrowserItem* item = column->GetItem(row))
                item->repaint();
        column->repaint();
    }
}

void IMCBBrowser::SelectItem(MCBTreeNode* node, bool preSelect, bool)
{
    mNavigator.SelectItem(node, preSelect);
    SyncColumns();
}

void IMCBBrowser::OnItemClicked(uint64_t column, uint64_t index)
{
    // The click can emit signals or close the browser, and a listener may delete it in the
    // process. Syncing then would touch a dead object.
    const juce::Component::SafePointer<IMCBBrowser> self(this);
    mNavigator.OnItemClicked(column, index);
    if (self != nullptr)
        SyncColumns();
}

bool IMCBBrowser::Next()
{
    // The navigator is told whether the browser is on screen; NavigateToNext and
    // NavigateToPrevious pass no such flag.
    const bool moved = mNavigator.Next(isShowing());
    SyncColumns();
    return moved;
}

bool IMCBBrowser::Previous()
{
    const bool moved = mNavigator.Previous(isShowing());
    SyncColumns();
    return moved;
}

bool IMCBBrowser::NavigateToNext()
{
    const bool moved = mNavigator.NavigateToNext();
    SyncColumns();
    return moved;
}

bool IMCBBrowser::NavigateToPrevious()
{
    const bool moved = mNavigator.NavigateToPrevious();
    SyncColumns();
    return moved;
}

void IMCBBrowser::Validate()
{
    mNavigator.Validate();
    SyncColumns();
}

void IMCBBrowser::Back()
{
    mNavigator.Back();
    SyncColumns();
}

void IMCBBrowser::SelectRandomObject()
{
    const std::string& file = mTree.settings.randomRestrictionFile;
    // An empty setting stays an empty path; prefixing it would turn it into the path of the
    // resources folder.
    mNavigator.SelectRandom(file.empty() ? std::string() : ResourcesFolder() + "/" + file);
    SyncColumns();
}

void IMCBBrowser::DeleteItemWithConfirmation(MCBTreeNode* node)
{
    if (node == nullptr || mMessagePopup == nullptr)
        return;
    // The answer comes later, and the tree may have been rebuilt by then. Path and name are
    // therefore remembered in place of the node pointer, which could be stale.
    const std::vector<uint64_t> path = IndexPath(node);
    const std::string name(node->GetName());
    mMessagePopup->SetType(1);
    const std::string question = "Are you sure you want to remove this file ?";
    if (SmartComponent* message = mMessagePopup->GetMessageComponent())
    {
        message->setVisible(true);
        message->SetText(question);
    }
    mMessagePopup->SetMessage(question);
    const juce::Component::SafePointer<IMCBBrowser> self(this);
    mMessagePopup->SetButton(0, "Ok",
                             [self, path, name]()
                             {
                                 if (self == nullptr)
                                     return true;
                                 // A refused removal keeps the question up; an entry
                                 // already gone closes it.
                                 bool refused = false;
                                 // If the entry is no longer found the callback does not run,
                                 // refused stays false and the popup closes.
                                 self->mNavigator.DeleteConfirmed(path, name,
                                                                  [&](MCBTreeNode& doomed)
                                                                  {
                                                                      refused = !self->DeleteItem(doomed);
                                                                      return !refused;
                                                                  });
                                 // The tree may have lost a node whose address mShown still holds,
                                 // so the columns are compared afresh.
                                 self->mShown.clear();
                                 self->SyncColumns();
                                 return !refused;
                             },
                             {.visible = true, .closeOnClick = true});
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
    mMessagePopup->Show();
}

void IMCBBrowser::EmitItemSignal(std::string_view name, const std::string& value)
{
    // The listener hears only of signals that Emit accepted.
    if (!mItemSignals.Emit(name, value, getName().toStdString()))
        return;
    if (mListener != nullptr)
        mListener->OnBrowserSignal(*this, name, value);
}

void IMCBBrowser::WriteParameter(size_t position, const std::string& text)
{
    const std::vector<uint32_t>& ids = GetParamIds();
    // Positions that are out of range or have no bound parameter are skipped silently, so callers
    // need not know which ones the XML provided.
    if (position >= ids.size() || ids[position] == kNoParamId)
        return;
    // While the flag is set, ParamChanged ignores the echo of the browser's own write. Restoring
    // the former value instead of false keeps the flag up when writes are nested.
    const bool writing = mWritingParameters;
    mWritingParameters = true;
    SetParamString(static_cast<int32_t>(ids[position]), text, true);
    mWritingParameters = writing;
}

void IMCBBrowser::ParamChanged(uint32_t paramId)
{
    const std::vector<uint32_t>& ids = GetParamIds();
    // Only the legacy parameter matters here. Before the first tree exists there is nothing to
    // refresh.
    if (mWritingParameters || ids.size() <= kMCBLegacyActivated || ids[kMCBLegacyActivated] != paramId ||
        paramId == kNoParamId || mTree.root == nullptr)
        return;
    const IParameterController* controller = FindControllerAt(kMCBLegacyActivated);
    mLegacyActivated = controller != nullptr && controller->GetDiscreteIndex() > 0;
    // Must be set before RefreshData, because the rebuild works with the settings held in mTree.
    mTree.settings.dataFiles.legacyActive = mLegacyActivated;
    RefreshData();
}

void IMCBBrowser::mouseEnter(const juce::MouseEvent&)
{
    // Focus held by a child counts too, so moving the mouse over the browser does not take it away
    // from that child.
    if (isShowing() && !hasKeyboardFocus(true))
        grabKeyboardFocus();
}

bool IMCBBrowser::keyPressed(const juce::KeyPress& key)
{
    const MCBNavigator::Key which = KeyOf(key);
    // Returning false lets JUCE offer the key to the parent components.
    if (which == MCBNavigator::Key::Other || !mKeyboardEnabled)
        return false;
    const juce::Component::SafePointer<IMCBBrowser> self(this);
    const bool used = mNavigator.KeyPressed(which);
    if (self != nullptr)
        SyncColumns();
    // The result is a local value, so it can be returned even if the key press destroyed the
    // browser.
    return used;
}

void IMCBBrowser::onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&)
{
    // A click elsewhere in the interface must not pull the focus to a hidden browser.
    if (!isShowing())
        return;
    grabKeyboardFocus();
    if (mListener != nullptr)
        mListener->OnBrowserFocused(*this);
}

bool IMCBBrowser::RegisterSignalImpl(const std::string& name)
{
    // Item signals are tried first; the base class is asked only about names they do not take.
    return mItemSignals.Register(*this, name) || SmartComponent::RegisterSignalImpl(name);
}

IMCBBrowser::Command IMCBBrowser::FindCommand(const std::string& name)
{
    // The lambdas capture nothing, so they convert to plain function pointers and a null pointer
    // can mean an unknown name. Slots with an argument do not fit this signature and are handled
    // in RegisterSlotImpl.
    static const std::pair<const char*, Command> kCommands[] = {
        {"Next", [](IMCBBrowser& b) { b.Next(); }},
        {"Previous", [](IMCBBrowser& b) { b.Previous(); }},
        {"NavigateToNext", [](IMCBBrowser& b) { b.NavigateToNext(); }},
        {"NavigateToPrevious", [](IMCBBrowser& b) { b.NavigateToPrevious(); }},
        {"Validate", [](IMCBBrowser& b) { b.Validate(); }},
        {"Back", [](IMCBBrowser& b) { b.Back(); }},
        {"ToggleVisibleBrowser", [](IMCBBrowser& b) { b.ToggleVisibleBrowser(); }},
        {"SelectRandom", [](IMCBBrowser& b) { b.SelectRandomObject(); }},
        {"OpenBrowser", [](IMCBBrowser& b) { b.OpenBrowser(); }},
        {"CloseBrowser", [](IMCBBrowser& b) { b.CloseBrowser(); }},
    };
    for (const auto& [commandName, command] : kCommands)
        if (name == commandName)
            return command;
    return nullptr;
}

bool IMCBBrowser::RegisterSlotImpl(const std::string& name)
{
    // A slot may be called after the browser has gone; it then does nothing.
    const juce::Component::SafePointer<IMCBBrowser> self(this);
    const auto command = [&](Command run)
    {
        // The name is copied into the closure because the parameter is a reference that may not
        // outlive this call.
        RegisterSlot<void()>(name, e_void_void,
                             [self, run, slot = name]
                             {
                                 if (self != nullptr)
                                     DeclarativeUI::GuardCallback(slot.c_str(), [&] { run(*self); });
                             });
        return true;
    };
    if (name == "RefreshData")
        return command([](IMCBBrowser& b) { b.RefreshData(); });
    if (const Command run = FindCommand(name))
        return command(run);
    // Registered apart from the commands because it carries the colour as text.
    if (name == "SetItemsBGActiveColor")
    {
        RegisterSlot<void(const std::string&)>(name, e_void_string,
                                               [self](const std::string& colour)
                                               {
                                                   if (self != nullptr)
                                                       self->SetItemsBackgroundActiveColour(colour);
                                               });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Brenvik::JuceBrenvikLib
