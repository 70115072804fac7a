#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "jucebrenviklib/src/model/MultiColumnBrowser/IMCBNavigatorTargets.h"

namespace Brenvik::JuceBrenvikLib
{

class MCBBrowserTree;
class MCBTreeNode;

// The marks of one shown column: how many rows it has and which row is
// selected and pre-selected (-1: none).
struct MCBColumnState
{
    int64_t rowCount = 0;
    int64_t selectedRow = -1;
    int64_t preSelectedRow = -1;
};

// Moves a browser's selection and pre-selection through its tree by keys,
// clicks and steps, keeping the marks of its columns; the widget shows the
// columns and carries out what the navigation reports.
class MCBNavigator
{
public:
    enum class Key
    {
        Up,
        Down,
        Left,
        Right,
        Return,
        Escape,
        Other,
    };

    // targets carries out what the navigation reports; it outlives the
    // navigator.
    MCBNavigator(MCBBrowserTree& tree, IMCBNavigatorTargets& targets);

    // Whether the browser used the key.
    bool KeyPressed(Key key);
    // How a step moves: preSelect moves only the pre-selection, forcedWrap
    // wraps at the ends whatever the settings say, descend goes down to a
    // leaf.
    struct Step
    {
        bool preSelect = false;
        bool forcedWrap = false;
        bool descend = false;
    };
    bool Navigate(int step, Step how);
    bool GoBack(bool preSelect);
    bool OpenPreselectedCategory(bool preSelect);
    void SelectNode(MCBTreeNode* node, bool preSelect);
    void SelectItem(MCBTreeNode* node, bool preSelect);
    // A single click on a row; whether the reference node moved.
    bool OnItemClicked(uint64_t column, uint64_t row);
    // A category the pointer rests on shows what it holds, as a menu opens
    // its submenu, without being chosen.
    void ShowCategory(MCBTreeNode* node);
    // Makes the pre-selected (or, without pre-selection, the selected) leaf
    // the final choice.
    void ValidateReference();
    // The view commands. Next and Previous step to the neighbouring entry,
    // descending to a leaf; they move only the pre-selection while the
    // browser is on screen with pre-selection on and select-on-click off.
    bool Next(bool showing);
    bool Previous(bool showing);
    bool NavigateToNext();
    bool NavigateToPrevious();
    // Enters a pre-selected category, or chooses the pre-selected leaf.
    void Validate();
    void Back();
    // Chooses a random leaf among the categories that share a line of the
    // restriction file (none: empty path) with the selected one.
    void SelectRandom(const std::string& restrictionPath);

    // The deletion the user confirmed for the node that was at path with
    // name when the question was asked; the node is found again, so a
    // rebuild meanwhile cannot leave it dangling. deleteItem removes it from
    // the browser's source; false leaves the tree as it is.
    bool DeleteConfirmed(const std::vector<uint64_t>& path, const std::string& name,
                         const std::function<bool(MCBTreeNode&)>& deleteItem);

    // Keeps the first count columns.
    void ShowColumns(uint64_t count);
    // The columns along the selected node's path after a rebuild, acting on
    // the selected node's column.
    void RefreshColumns();

    const std::vector<MCBColumnState>& Columns() const { return mColumns; }

private:
    MCBColumnState& Column(uint64_t column);
    void SetRowCount(uint64_t column, int64_t count);
    // Makes node (which has an index) the pre-selected or the selected node
    // and marks its row when its column shows it.
    void Mark(MCBTreeNode& node, bool preSelect);
    // Gives the columns along node's path their row counts.
    void RefreshColumnsFor(const MCBTreeNode* node);
    // Marks in column the row of the selected node's ancestor there.
    void MarkSelectedAncestor(uint64_t column, bool preSelect);

    MCBBrowserTree& mTree;
    IMCBNavigatorTargets& mTargets;
    // While a category is shown rather than chosen.
    bool mShowingCategory = false;
    std::vector<MCBColumnState> mColumns;
};

} // namespace Brenvik::JuceBrenvikLib
