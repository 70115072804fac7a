/*
 * Moves the selection through the browser tree and keeps the row count and row marks of each shown
 * column in step with it. Keys, clicks and the next and previous calls mostly end in SelectItem,
 * which updates the state through SelectNode and Mark before it notifies the targets. A node's
 * depth is its column, and an index path gives its row in each column down to it. The selected and
 * the preselected node are separate: with preselection on, browsing moves the latter until
 * ValidateReference makes a leaf the real choice. SetRowCount clears a column's marks, so marks
 * are set after it.
 */
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBNavigator.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBBrowserTree.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBTreeNode.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

uint64_t ColumnOf(const MCBTreeNode& node)
{
    // A negative depth counts as column 0; cast directly, -1 would become a huge column number.
    return static_cast<uint64_t>(std::max<int64_t>(node.depth, 0));
}

bool IsPrefix(const std::vector<uint64_t>& shorter, const std::vector<uint64_t>& longer)
{
    // The size test comes first, because std::equal reads as many elements of longer as shorter
    // has. Equal paths count as prefixes, and an empty path is a prefix of every path.
    return shorter.size() <= longer.size() && std::equal(shorter.begin(), shorter.end(), longer.begin());
}

} // namespace

MCBNavigator::MCBNavigator(MCBBrowserTree& tree, IMCBNavigatorTargets& targets)
    : mTree(tree), mTargets(targets)
{
}

MCBColumnState& MCBNavigator::Column(uint64_t column)
{
    // Growing may move the entries, so a returned reference should not be kept across a call that
    // can add a column.
    if (column >= mColumns.size())
        mColumns.resize(column + 1);
    return mColumns[column];
}

void MCBNavigator::SetRowCount(uint64_t column, int64_t count)
{
    // -1 means that no row is marked.
    Column(column) = MCBColumnState{count, -1, -1};
}

void MCBNavigator::MarkSelectedAncestor(uint64_t column, bool preSelect)
{
    const std::vector<uint64_t> path = IndexPath(mTree.selectedNode);
    if (column >= path.size())
        return;
    MCBColumnState& state = Column(column);
    // For a selection at path {2, 0, 5}, column 1 gets row 0 marked. A selection that ends left of
    // the column marks nothing.
    state.selectedRow = static_cast<int64_t>(path[column]);
    if (!preSelect)
        state.preSelectedRow = state.selectedRow;
}

void MCBNavigator::Mark(MCBTreeNode& node, bool preSelect)
{
    MCBColumnState& state = Column(ColumnOf(node));
    // The node must have an index; callers check that first. The tree's pointer moves in any case,
    // but a row is marked only if the column's current count includes it, so the count has to be
    // set beforehand.
    const auto row = static_cast<int64_t>(*node.index);
    const bool shown = row < state.rowCount;
    if (preSelect)
    {
        mTree.preSelectedNode = &node;
        if (shown)
            state.preSelectedRow = row;
        return;
    }
    mTree.selectedNode = &node;
    if (shown)
        state.selectedRow = state.preSelectedRow = row;
}

void MCBNavigator::ShowColumns(uint64_t count)
{
    // Only ever shrinks; columns are added by Column.
    if (count < mColumns.size())
        mColumns.resize(count);
}

void MCBNavigator::SelectNode(MCBTreeNode* node, bool preSelect)
{
    if (node == nullptr || !node->index.has_value())
        return;
    const uint64_t depth = ColumnOf(*node);
    // The preselection setting wins over a false argument, so in that mode this function never
    // moves the real selection.
    Mark(*node, mTree.settings.preSelection || preSelect);

    const std::vector<uint64_t> selectedPath = IndexPath(mTree.selectedNode);
    const std::vector<uint64_t> nodePath = IndexPath(node);
    // True when one node lies on the path to the other, or when they are the same.
    const bool related = IsPrefix(selectedPath, nodePath) || IsPrefix(nodePath, selectedPath);
    const MCBTreeNode* reference = mTree.ReferenceNode();
    if (node->IsLeaf())
    {
        if (reference != nullptr)
            mTree.activeColumn = ColumnOf(*reference);
        ShowColumns(depth + 1);
        return;
    }
    const MCBTreeNode* first = node->ChildAtIndex(0);
    if (first != nullptr)
    {
        // RowCount takes any node of a column, so the first child stands for all its siblings.
        SetRowCount(depth + 1, RowCount(first));
        // For a category at {2} and a selection at {2, 0, 5}, the child column shows row 0 as
        // marked. Without this, going back to a parent category would lose sight of the branch in
        // use.
        if (related && selectedPath.size() > depth + 1 && selectedPath[depth] == nodePath[depth])
            Column(depth + 1).selectedRow = Column(depth + 1).preSelectedRow =
                static_cast<int64_t>(selectedPath[depth + 1]);
    }
    if (reference != nullptr)
        mTree.activeColumn = ColumnOf(*reference);
    if (first == nullptr || first->IsLeaf())
        ShowColumns(depth + 2);
}

void MCBNavigator::SelectItem(MCBTreeNode* node, bool preSelect)
{
    if (node == nullptr)
        return;
    const uint64_t depth = ColumnOf(*node);
    Column(depth);
    SelectNode(node, preSelect);
    // Parameters 1 and 3 take the path and name of a leaf that is only preselected; a real choice
    // switches to 0 and 2 below.
    int pathParameter = 1;
    int nameParameter = 3;
    const std::string path = node->GetPath();
    const std::string name(node->GetDisplayName());
    ShowColumns(!node->IsLeaf() && node->HasChildren() ? depth + 2 : depth + 1);

    if (node->index.has_value())
    {
        // Needed although SelectNode has already marked the node: with preselection on, that call
        // moved just the preselected node, and a real choice must move the selected one as well.
        Mark(*node, preSelect);
        if (!preSelect && node->IsLeaf())
        {
            for (const MCBItemSignal& signal : SelectionSignals(*node))
                mTargets.EmitSignal(signal.name, signal.value);
            pathParameter = 0;
            nameParameter = 2;
        }
    }
    if (mTree.settings.notifyParamChange && node->IsLeaf())
    {
        // A dummy leaf writes empty texts, which clears what an earlier leaf left in the
        // parameters.
        mTargets.WriteParameter(pathParameter, node->isDummy ? std::string() : path);
        mTargets.WriteParameter(nameParameter, node->isDummy ? std::string() : name);
    }
    // For a node below the top level, the rows of its ancestors are marked too. The preselected
    // rows stay as they are.
    if (!preSelect && node->parent != nullptr && node->parent->parent != nullptr)
    {
        const std::vector<uint64_t> selectedPath = IndexPath(mTree.selectedNode);
        for (uint64_t level = 0; level < selectedPath.size(); ++level)
            Column(level).selectedRow = static_cast<int64_t>(selectedPath[level]);
    }
    // The targets are told last, when tree and columns already agree. A preselection calls neither
    // method.
    if (!preSelect && node->IsLeaf() && node->index.has_value())
        mTargets.OnLeafChosen(*node);
    else if (!preSelect && !node->IsLeaf() && node->index.has_value() && !mShowingCategory)
        mTargets.OnCategoryChosen(*node);
}

bool MCBNavigator::Navigate(int step, Step how)
{
    MCBTreeNode* start = how.preSelect ? mTree.preSelectedNode : mTree.selectedNode;
    if (start == nullptr)
        return false;
    // The sign gives the direction and the absolute value the distance; a step of 0 counts as
    // forward.
    MCBTreeNode* target = start->Step(std::abs(step), step >= 0 ? 1 : 0,
                                      how.forcedWrap || mTree.settings.useBrowsingRotation, how.descend);
    if (target == nullptr)
        return false;

    const std::vector<uint64_t> startPath = IndexPath(start);
    const std::vector<uint64_t> targetPath = IndexPath(target);
    // Same column means equal paths up to the last element: {1, 2} to {1, 3} stays, {1, 2} to {2,
    // 0} does not. The empty test also protects end() - 1.
    const bool sameColumn = !targetPath.empty() && startPath.size() == targetPath.size() &&
                            std::equal(targetPath.begin(), targetPath.end() - 1, startPath.begin());
    if (!sameColumn)
    {
        MCBTreeNode* node = mTree.root.get();
        // Remembered because, without preselection, SelectNode in the loop moves
        // mTree.selectedNode.
        const MCBTreeNode* selected = mTree.selectedNode;
        for (uint64_t level = 0; level < targetPath.size() && node != nullptr; ++level)
        {
            node = node->ChildAtIndex(targetPath[level]);
            if (node == nullptr || !node->index.has_value())
                continue;
            SetRowCount(level, RowCount(node));
            SelectNode(node, false);
            const MCBTreeNode* ancestor = selected;
            // Climbs from the earlier selection to this level. If that ancestor is a sibling of
            // node, or node itself, the column is one the selection already ran through, and the
            // mark that SetRowCount cleared is set again.
            while (ancestor != nullptr && ancestor->depth > static_cast<int64_t>(level))
                ancestor = ancestor->parent;
            if (ancestor != nullptr && ancestor->parent == node->parent)
                MarkSelectedAncestor(level, how.preSelect);
        }
        ShowColumns(targetPath.size());
    }
    mTree.activeColumn = targetPath.empty() ? 0 : targetPath.size() - 1;
    SelectItem(target, how.preSelect);

    uint64_t lastColumn = mTree.activeColumn;
    if (!target->IsLeaf() && target->HasChildren())
    {
        // Opens the columns to the right of a category by following first children down to a leaf
        // or an empty category. SelectItem cut the columns to one past the target, so deeper ones
        // are added again here.
        for (MCBTreeNode* child = target->ChildAtIndex(0); child != nullptr;)
        {
            const uint64_t column = ColumnOf(*child);
            SetRowCount(column, RowCount(child));
            if (mTree.selectedNode != nullptr && child->parent == mTree.selectedNode->parent)
                MarkSelectedAncestor(column, how.preSelect);
            lastColumn = column;
            if (child->IsLeaf() || !child->HasChildren())
                break;
            child = child->ChildAtIndex(0);
            if (child == nullptr)
            {
                ShowColumns(lastColumn + 1);
                return true;
            }
        }
    }
    ShowColumns(lastColumn + 1);
    return true;
}

bool MCBNavigator::GoBack(bool preSelect)
{
    MCBTreeNode* start = preSelect ? mTree.preSelectedNode : mTree.selectedNode;
    // In column 0 there is no category to go back to, and a node without an index cannot be left
    // this way.
    if (start == nullptr || start->parent == nullptr || mTree.activeColumn == 0 ||
        mTree.activeColumn >= mColumns.size() || !start->index.has_value())
        return false;
    SelectItem(start->parent, preSelect);
    return true;
}

bool MCBNavigator::OpenPreselectedCategory(bool preSelect)
{
    MCBTreeNode* start = preSelect ? mTree.preSelectedNode : mTree.selectedNode;
    // There must be a shown column to the right, both of the active column and of the node itself.
    if (start == nullptr || start->IsLeaf() || mTree.activeColumn + 1 >= mColumns.size() ||
        start->depth < 0 || static_cast<uint64_t>(start->depth) + 1 >= mColumns.size())
        return false;
    SelectItem(start->ChildAtIndex(0), preSelect);
    return true;
}

void MCBNavigator::ValidateReference()
{
    if (mTree.settings.preSelection)
    {
        if (mTree.preSelectedNode != nullptr && mTree.preSelectedNode->IsLeaf())
        {
            // Set before the call so that SelectNode already compares against the new selection
            // when it fills the columns.
            mTree.selectedNode = mTree.preSelectedNode;
            SelectItem(mTree.selectedNode, false);
        }
    }
    else if (mTree.selectedNode != nullptr && mTree.selectedNode->IsLeaf())
    {
        // Chooses the selected leaf once more, which repeats its signals and OnLeafChosen.
        SelectItem(mTree.selectedNode, false);
    }
}

bool MCBNavigator::KeyPressed(Key key)
{
    const bool preSelection = mTree.settings.preSelection;
    switch (key)
    {
    case Key::Up:
        return Navigate(-1, {.preSelect = preSelection});
    case Key::Down:
        return Navigate(1, {.preSelect = preSelection});
    case Key::Left:
        return GoBack(preSelection);
    case Key::Right:
        return OpenPreselectedCategory(preSelection);
    case Key::Return:
        // Must come before closing, so that a preselected leaf becomes the choice. Return counts
        // as handled even if nothing was chosen.
        ValidateReference();
        if (mTree.settings.closeOnReturn)
            mTargets.CloseBrowser();
        return true;
    case Key::Escape:
        if (!mTree.settings.closeOnEscape)
            return false;
        mTargets.CloseBrowser();
        return true;
    case Key::Other:
        break;
    }
    return false;
}

bool MCBNavigator::OnItemClicked(uint64_t column, uint64_t row)
{
    const MCBTreeNode* reference = mTree.ReferenceNode();
    if (reference == nullptr || mTree.root == nullptr)
        return false;
    // Kept as a path, not a pointer, so that the end of the method can tell whether the reference
    // moved.
    const std::vector<uint64_t> before = IndexPath(reference);
    if (column >= mColumns.size())
        return false;
    MCBTreeNode* holder = mTree.root.get();
    // Columns past the reference show first children, so index 0 continues the path. With the
    // reference at {2, 1}, a click in column 3 goes through 2, 1 and 0 to the clicked row.
    for (uint64_t level = 0; level < column && holder != nullptr; ++level)
        holder = holder->ChildAtIndex(level < before.size() ? before[level] : 0);
    MCBTreeNode* const node = holder != nullptr ? holder->ChildAtIndex(row) : nullptr;
    // A click beside every row changes nothing.
    if (node == nullptr)
        return false;
    const MCBBrowserSettings& settings = mTree.settings;
    // With preselection on, a clicked category is only preselected. A clicked leaf is chosen
    // outright if the click closes the browser or selects; otherwise it is preselected too.
    const bool preSelect = settings.closeOnClick
                               ? settings.preSelection && !node->IsLeaf()
                               : settings.preSelection && (!node->IsLeaf() || !settings.selectOnClick);
    SelectItem(node, preSelect);
    // A leaf the click just chose is not chosen a second time.
    const bool chosen = !preSelect && node->IsLeaf() && mTree.selectedNode == node;
    if (settings.selectOnClick && !chosen)
        ValidateReference();
    // Asked again, because SelectItem and ValidateReference may have moved it.
    const MCBTreeNode* now = mTree.ReferenceNode();
    if (settings.closeOnClick && now != nullptr && now->IsLeaf())
        mTargets.CloseBrowser();
    return IndexPath(now) != before;
}

void MCBNavigator::ShowCategory(MCBTreeNode* node)
{
    if (node == nullptr || node->IsLeaf() || !node->index.has_value())
        return;
    // While the flag is set, SelectItem does not report the category as chosen. Restoring the
    // former value instead of false keeps an outer call quiet when calls are nested.
    const bool showing = std::exchange(mShowingCategory, true);
    SelectItem(node, mTree.settings.preSelection);
    mShowingCategory = showing;
}

bool MCBNavigator::Next(bool showing)
{
    const MCBBrowserSettings& settings = mTree.settings;
    // Steps preselect only while the browser is showing, preselection is on and clicks do not
    // select; otherwise each step makes a real choice.
    return Navigate(
        1, {.preSelect = settings.preSelection && showing && !settings.selectOnClick, .descend = true});
}

bool MCBNavigator::Previous(bool showing)
{
    const MCBBrowserSettings& settings = mTree.settings;
    return Navigate(
        -1, {.preSelect = settings.preSelection && showing && !settings.selectOnClick, .descend = true});
}

bool MCBNavigator::NavigateToNext()
{
    return Navigate(1, {.preSelect = mTree.settings.preSelection});
}

bool MCBNavigator::NavigateToPrevious()
{
    return Navigate(-1, {.preSelect = mTree.settings.preSelection});
}

void MCBNavigator::Validate()
{
    // Without a preselected leaf this opens the preselected category instead of choosing anything.
    if (mTree.preSelectedNode == nullptr || !mTree.preSelectedNode->IsLeaf())
    {
        OpenPreselectedCategory(true);
        return;
    }
    ValidateReference();
}

void MCBNavigator::Back()
{
    const MCBTreeNode* reference = mTree.ReferenceNode();
    if (reference != nullptr && reference->parent != nullptr)
        GoBack(mTree.settings.preSelection);
}

void MCBNavigator::SelectRandom(const std::string& restrictionPath)
{
    MCBTreeNode* leaf = mTree.PickRandomLeaf(restrictionPath);
    if (leaf == nullptr)
        return;
    // The row counts along the leaf's path must exist first, since Mark skips rows outside a
    // column's count.
    RefreshColumnsFor(leaf);
    SelectNode(leaf, false);
    ValidateReference();
    // The columns along the new choice mark it in both ways.
    RefreshColumns();
}

bool MCBNavigator::DeleteConfirmed(const std::vector<uint64_t>& path, const std::string& name,
                                   const std::function<bool(MCBTreeNode&)>& deleteItem)
{
    MCBTreeNode* node = mTree.root.get();
    for (uint64_t position : path)
        node = node != nullptr ? node->ChildAtIndex(position) : nullptr;
    // The item is found again by position and must still carry the expected name, so a path that
    // now leads elsewhere deletes nothing. The parent test keeps the root out, which an empty path
    // would reach.
    if (node == nullptr || node->parent == nullptr || !node->index.has_value() || node->GetName() != name)
        return false;
    // A selection below the node would point to a destroyed child once the children are cleared.
    if (mTree.selectedNode != nullptr && mTree.selectedNode != node && mTree.selectedNode->IsWithin(node))
        mTree.selectedNode = nullptr;
    // The node stays in the tree unless deleteItem confirms; an empty function counts as a
    // refusal.
    if (!deleteItem || !deleteItem(*node))
        return false;
    if (mTree.selectedNode == node)
    {
        const uint64_t column = ColumnOf(*node);
        if (node->depth >= 0 && column < mColumns.size())
        {
            // The selection moves while the node is still in the tree, as Navigate starts from it.
            // With rows 0 to 2, deleting row 2 wraps to row 0; a lone row tries a step back
            // without forced wrapping.
            const bool forward = mColumns[column].rowCount >= 2;
            Navigate(forward ? 1 : -1, {.forcedWrap = forward});
        }
        // Navigate may have found no neighbour or ended inside the node; the selection is then
        // dropped.
        if (mTree.selectedNode == node || mTree.selectedNode == nullptr || mTree.selectedNode->IsWithin(node))
            mTree.selectedNode = nullptr;
    }
    // Parent and position are read now because the node is gone after RemoveChildAt.
    MCBTreeNode* const parent = node->parent;
    const uint64_t position = *node->index;
    node->ClearChildren();
    parent->RemoveChildAt(position);
    // The preselected node could be the removed one, so it follows the selection. Later siblings
    // have moved up a row, hence the refresh.
    mTree.preSelectedNode = mTree.selectedNode;
    RefreshColumns();
    return true;
}

void MCBNavigator::RefreshColumnsFor(const MCBTreeNode* node)
{
    const std::vector<uint64_t> path = IndexPath(node);
    const MCBTreeNode* current = mTree.root.get();
    for (uint64_t level = 0; level < path.size() && current != nullptr; ++level)
    {
        current = current->ChildAtIndex(path[level]);
        // This leaves the columns without marks; the caller sets them.
        if (current != nullptr)
            SetRowCount(level, RowCount(current));
    }
    ShowColumns(path.size());
}

void MCBNavigator::RefreshColumns()
{
    if (mTree.root == nullptr || mTree.selectedNode == nullptr)
    {
        ShowColumns(0);
        return;
    }
    // Dropping all columns first makes Column create them anew, so no old count or mark survives.
    ShowColumns(0);
    mTree.activeColumn = ColumnOf(*mTree.selectedNode);
    const std::vector<uint64_t> path = IndexPath(mTree.selectedNode);
    const MCBTreeNode* node = mTree.root.get();
    for (uint64_t level = 0; level < path.size(); ++level)
    {
        node = node != nullptr && !node->IsLeaf() ? node->ChildAtIndex(path[level]) : nullptr;
        // Creates the column even when the path cannot be followed this far, so there is one for
        // each level of the path.
        Column(level);
        if (node == nullptr || !node->index.has_value())
            continue;
        SetRowCount(level, RowCount(node));
        Column(level).selectedRow = Column(level).preSelectedRow = static_cast<int64_t>(*node->index);
    }
}

} // namespace Brenvik::JuceBrenvikLib
