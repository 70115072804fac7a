#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBBrowserTree.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBNavigator.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBItemSignals.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBScrollAnimation.h"

namespace Brenvik::JuceBrenvikLib
{

class IMCBBrowserItem;
class MCBBrowserListContainer;
class MCBSeparator;
class MCBTreeNode;
class MessagePopup;
class ZoomableComponent;

// Parameter positions every browser binds first.
enum MCBBrowserParam : size_t
{
    kMCBSelectedItem = 0,
    kMCBPreSelectedItem = 1,
    kMCBSelectedItemName = 2,
    kMCBPreSelectedItemName = 3,
    kMCBLegacyActivated = 4,
};

// The widget behind every multi-column browser: a tree of categories and
// leaves shown one level per column, each column a clone of the list
// template, each row a clone of an item template. It reads the element's
// attributes, takes the templates out of its children, rebuilds the tree
// (with the data files) on opening, binds its five parameters, moves its
// selection by keys, clicks and commands and slides its columns into view.
// A concrete browser supplies the tree and the deletion of entries.
// Message thread only.
class IMCBBrowser : public DeclarativeUI::SmartComponent,
                    public DeclarativeUI::ISmartComponentListener,
                    public IViewControlledWithParamList,
                    private juce::Timer
{
public:
    // What a dispatcher owning the browser hears of it.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnBrowserSignal(IMCBBrowser& browser, std::string_view name,
                                     const std::string& value) = 0;
        virtual void OnBrowserFocused(IMCBBrowser& browser) = 0;
        virtual void OnBrowserCloseRequested(IMCBBrowser& browser) = 0;
    };

    // extraParameters: the parameter attributes the concrete browser binds
    // after the five of every browser. Throws CException for bad attributes.
    IMCBBrowser(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                const std::vector<std::string>& extraParameters);
    ~IMCBBrowser() override;

    // Templates, columns, the first tree. Throws CException for a missing
    // or mistyped template or a column without item template.
    void UpdateAfterChildrenLoading() override;
    // Throws CException without a "MessagePopup".
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void OpenComponent() override { OpenBrowser(); }
    void CloseComponent() override { CloseBrowser(); }
    void mouseEnter(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void ParamChanged(uint32_t paramId) override;

    virtual ItemInfo GetItemInfo(uint64_t column, uint64_t index);
    // Asks the user before DeleteItem.
    virtual void DeleteItemWithConfirmation(MCBTreeNode* node);
    virtual bool DeleteItem(MCBTreeNode& node) = 0;
    virtual void SelectItem(MCBTreeNode* node, bool preSelect, bool navigation);
    virtual void OnItemAction() = 0;
    // A leaf, or a category, became the final choice, by key, click or
    // command.
    virtual void OnLeafChosen(MCBTreeNode&) {}
    virtual void OnCategoryChosen(MCBTreeNode&) {}
    virtual void FinalizeTree(MCBTreeNode&) {}
    // The columns of a rebuilt tree show node, the default one.
    virtual void OnTreeShown(MCBTreeNode&) {}
    virtual MCBTreeNode* GetDefaultItem() = 0;
    virtual std::unique_ptr<MCBTreeNode> CreateDataTree() = 0;

    void OpenBrowser();
    void CloseBrowser();
    // Rebuilds the tree and shows the columns along the default node.
    void RefreshData();
    // The column at index, made from the templates when missing. Throws
    // CException without list or item template.
    MCBBrowserListContainer* GetOrCreateList(uint64_t column, bool* created = nullptr);
    MCBTreeNode* GetNodeAt(uint64_t column, uint64_t index) const;
    // A single click on a row of a column.
    void OnItemClicked(uint64_t column, uint64_t index);
    // The pointer came to rest on a row; a browser that opens categories
    // as a menu opens submenus shows its content.
    virtual void OnItemHovered(uint64_t /*column*/, uint64_t /*index*/) {}
    // A view command a dispatcher passes on to its active browser too.
    using Command = void (*)(IMCBBrowser&);
    // The command of that slot name; none for any other.
    static Command FindCommand(const std::string& name);
    // The commands of the view.
    bool Next();
    bool Previous();
    bool NavigateToNext();
    bool NavigateToPrevious();
    void Validate();
    void Back();
    void SelectRandomObject();
    void ToggleVisibleBrowser();
    bool HasItem(const std::string& path) const { return mTree.HasItem(path); }
    void EmitItemSignal(std::string_view name, const std::string& value);
    void RepaintAllColumns();
    // The "on" background of every row, of the rows of columns made later
    // too; text as "SetItemsBGActiveColor" takes it.
    void SetItemsBackgroundActiveColour(const std::string& text);

    void SetListener(Listener* listener) { mListener = listener; }
    Listener* GetListener() const { return mListener; }
    const MCBBrowserSettings& GetSettings() const { return mTree.settings; }
    MCBBrowserTree& GetTree() { return mTree; }
    MCBNavigator& GetNavigator() { return mNavigator; }
    MCBTreeNode* GetRoot() const { return mTree.root.get(); }
    MCBTreeNode* GetSelectedNode() const { return mTree.selectedNode; }
    MCBTreeNode* GetPreSelectedNode() const { return mTree.preSelectedNode; }
    const std::vector<MCBBrowserListContainer*>& GetColumns() const { return mColumns; }
    bool IsLegacyActivated() const { return mLegacyActivated; }
    bool IsAnimating() const { return mAnimating; }
    MessagePopup* GetMessagePopup() const { return mMessagePopup; }
    // Column i's shown rows follow the navigator's marks (exposed for the
    // concrete browsers, which change the tree behind the columns).
    void SyncColumns();
    // The same after the tree changed behind the columns: every column
    // fills its rows again.
    void ForgetShownColumns();
    // Grids take the arrow keys for themselves.
    void SetKeyboardEnabled(bool enabled) { mKeyboardEnabled = enabled; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    // Writes text into the parameter at position, when it is bound.
    void WriteParameter(size_t position, const std::string& text);
    // The folder the data files are read from.
    virtual std::string ResourcesFolder() const;

    DeclarativeUI::SShared& mShared;
    std::function<bool(const MCBTreeNode&)> mNodeFilter;
    bool mDefaultItemMissing = false;
    // Set while the browser writes its own parameters: their echo is no
    // outside change.
    bool mWritingParameters = false;

private:
    void timerCallback() override;
    void BuildTree();
    void StartScroll();
    void DropPendingColumns();
    void CloseColumnsFrom(size_t first);
    // The browser as its tree's source and as what its navigation reports to.
    class TreeSource;
    class NavigatorTargets;

    MCBBrowserTree mTree;
    const std::unique_ptr<TreeSource> mTreeSource;
    const std::unique_ptr<NavigatorTargets> mNavigatorTargets;
    MCBNavigator mNavigator;
    std::vector<MCBBrowserListContainer*> mColumns;
    std::vector<MCBBrowserListContainer*> mPendingColumns;
    // What each column shows: the node whose children it lists and its row
    // count; a rebuild forgets them all.
    std::vector<std::pair<const MCBTreeNode*, int64_t>> mShown;
    std::shared_ptr<MCBBrowserListContainer> mListTemplate;
    std::shared_ptr<IMCBBrowserItem> mItemTemplate;
    std::shared_ptr<MCBSeparator> mSeparatorTemplate;
    DeclarativeUI::SmartComponent* mListContainer = nullptr;
    ZoomableComponent* mZoomable = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mTopWatch;
    // Columns made while there is no list container to hold them.
    std::vector<std::unique_ptr<MCBBrowserListContainer>> mOrphanColumns;
    bool mKeyboardEnabled = true;
    Listener* mListener = nullptr;
    bool mLegacyActivated = false;
    bool mAnimating = false;
    MCBScrollAnimation mAnimation;
    MCBItemSignals mItemSignals;
};

} // namespace Brenvik::JuceBrenvikLib
