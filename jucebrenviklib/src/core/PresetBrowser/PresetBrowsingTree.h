#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brenvik::JuceBrenvikLib
{

class SmartFilledController;

// One node of the hardware browsing tree; a parent owns its children.
struct PresetBrowsingNode
{
    std::string name;
    SmartFilledController* list = nullptr;
    std::string secondText;
    PresetBrowsingNode* parent = nullptr;
    std::vector<std::unique_ptr<PresetBrowsingNode>> children;
    int32_t kind = 0;
    // The browser view's button of the node; it goes with its view, which
    // the tree outlives.
    juce::Component::SafePointer<juce::Component> itemView{};
    int32_t highlighted = 0;
    // The children are the list's items rather than child nodes.
    bool controllerBacked = false;
    bool resetHighlight = true;
    bool marked = false;
    int32_t autoEnter = 0;
};

enum PresetBrowsingKind : int32_t
{
    kInstrumentsNode = 0,
    kTypesNode = 1,
    kSubtypesNode = 2,
    kSoundBanksNode = 3,
    kCharacteristicsNode = 4,
    kItemsNode = 5,
    kFavouritesNode = 6,
    kLikedSoundsNode = 7,
    kTagNode = 8,
    kPlaylistsNode = 9,
    kPlaylistNode = 10,
    kArtistsNode = 11,
};

// The hardware browsing tree and where the keyboard's walk over it stands:
// the current node, whether the hardware browses, its quick type, the
// keyboard's browsing state and the prefix its announcements last named.
// Message thread.
class PresetBrowsingTree
{
public:
    using Node = PresetBrowsingNode;

    Node& Root() { return mRoot; }
    const Node& Root() const { return mRoot; }
    // Null outside hardware browsing.
    Node* Current() { return mCurrent; }
    const Node* Current() const { return mCurrent; }
    void SetCurrent(Node* node) { mCurrent = node; }
    // Before branch's children are replaced: a walk standing below branch
    // goes back to it, so it never stands on a node that is gone.
    void LeaveBranch(Node& branch);
    bool IsHardwareBrowsing() const { return mHardwareBrowsing; }
    void SetHardwareBrowsing(bool browsing) { mHardwareBrowsing = browsing; }
    // The hardware's quick type: 0 none, 1 to 8 one type, 9 "Multi".
    int32_t GetQuickType() const { return mQuickType; }
    void SetQuickType(int32_t type) { mQuickType = type; }
    // The state the keyboard controller's preset browsing is in; in states
    // 5, 7 and 8 its announcements tell the number of presets.
    int32_t GetHardwareBrowserState() const { return mHardwareBrowserState; }
    void SetHardwareBrowserState(int32_t state) { mHardwareBrowserState = state; }
    // The prefix last announced; the hardware's preset steps share it, so
    // a run of steps names its prefix once.
    std::string& LastBrowsingPrefix() { return mLastBrowsingPrefix; }

    // A new last child of parent.
    static Node& AddNode(Node& parent, const std::string& name, int32_t kind, SmartFilledController* list,
                         juce::Component* itemView);
    // parent's child of that name and kind, added when it has none.
    static Node& FindOrAddNode(Node& parent, const std::string& name, int32_t kind);
    // The visible items of a node backed by its list, else its children.
    static int32_t CountItems(const Node& node);
    // The highlighted item of node: its list's item for a node backed by
    // its list, else the child's name; empty out of range.
    static std::string HighlightedName(const Node& node);

private:
    Node mRoot{"Root", nullptr, {}, nullptr, {}, kItemsNode};
    Node* mCurrent = nullptr;
    bool mHardwareBrowsing = false;
    int32_t mQuickType = 0;
    int32_t mHardwareBrowserState = 0;
    std::string mLastBrowsingPrefix;
};

} // namespace Brenvik::JuceBrenvikLib
