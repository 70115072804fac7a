#pragma once

#include <string>
#include <string_view>

namespace Brenvik::JuceBrenvikLib
{

class MCBTreeNode;

// What a multi-column browser's navigation reports for the widget to carry
// out: the item's signals, the writes of its parameters, the close, and the
// final choice of a leaf or a category.
class IMCBNavigatorTargets
{
public:
    virtual ~IMCBNavigatorTargets() = default;

    virtual void EmitSignal(std::string_view name, const std::string& value) = 0;
    // Parameter 0 "selected-item", 1 "pre-selected-item", 2
    // "selected-item-name", 3 "pre-selected-item-name".
    virtual void WriteParameter(int parameter, const std::string& text) = 0;
    virtual void CloseBrowser() = 0;
    // A leaf became the final choice (after its signals and parameters).
    virtual void OnLeafChosen(MCBTreeNode& leaf) = 0;
    // A category became the final choice.
    virtual void OnCategoryChosen(MCBTreeNode& category) = 0;
};

} // namespace Brenvik::JuceBrenvikLib
