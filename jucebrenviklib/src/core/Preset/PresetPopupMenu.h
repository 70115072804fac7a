#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetQueries.h"

namespace Brenvik::JuceBrenvikLib
{

// One selectable item of the menu: item id n is entry n-1.
struct PresetMenuEntry
{
    PresetDataId id;
    // -1 for the Filter section, 0 for a plain preset, else the child.
    int32_t childIndex = 0;
};

// A characteristic sub-menu: words joined by "+" in the name and values.
struct CharacteristicMenu
{
    std::string name;
    std::vector<std::string> values;
};

// The editor's preset chooser: packs, then types, subtypes or
// characteristic groups, then presets (children of multi presets a level
// further), from the preset browser's queries. It remembers the choice; the
// owner loads it. The menu opens without blocking and answers through a
// callback. A listener of its manager for its whole life. Message thread.
class PresetPopupMenu : public IPresetManager::IListener
{
public:
    static constexpr int32_t kPackLayout = 0;
    static constexpr int32_t kTypeLayout = 1;
    // Modes: only single mode lists multi presets by their children.
    static constexpr int32_t kSingleMode = 0;
    static constexpr int32_t kMultiMode = 1;
    static constexpr int32_t kAllMode = 2;
    // The instrument key that puts no instrument condition on the queries.
    static constexpr int32_t kAnyInstrument = 105;

    PresetPopupMenu(IPresetManager* presetManager, int32_t mode, bool displayMultiChild);
    ~PresetPopupMenu() override;
    PresetPopupMenu(const PresetPopupMenu&) = delete;
    PresetPopupMenu& operator=(const PresetPopupMenu&) = delete;

    // Rebuilds the entries and the menu of layout (any other layout builds
    // nothing) and returns -1. Throws std::runtime_error without a browser
    // controller (or a manager).
    int32_t BuildPopupMenu(int32_t layout);
    // Builds, then opens the menu attached to mAttachComponent or at the
    // mouse; onClosed gets what ApplyMenuResult made of the answer. False
    // (onClosed not called) when nothing opens: an empty menu. Throws as
    // BuildPopupMenu does.
    bool ShowPopupMenu(int32_t layout, std::function<void(int32_t)> onClosed);
    // An answer of the open menu: 0 or less is returned as it is; an id
    // without an entry is logged and gives 0; else the entry becomes the
    // selection and the id is returned.
    int32_t ApplyMenuResult(int32_t result);
    // The configuration of the browser toolbars: subtypes for every type,
    // characteristic sub-menus described as "A[B+C[D;E|F;G", type order.
    void BuildMenu(bool showSubtypes, const std::string& description, bool preserveTypeOrder);

    void OnPresetListChanged() override { mEntries.clear(); }
    void OnPresetLoaded() override {}

    // The last menu built; what a shown menu holds.
    const juce::PopupMenu& GetMenu() const { return mMenu; }
    bool IsShowSubtypes() const { return mShowSubtypes; }
    bool IsPreserveTypeOrder() const { return mPreserveTypeOrder; }
    const std::vector<CharacteristicMenu>& GetCharacteristicMenus() const { return mCharacteristicMenus; }
    PresetModeFilter GetModeFilter() const { return mModeFilter; }
    // Whether an item id of the last built menu lies under a type, a
    // subtype or a characteristic rather than under "All Presets" or "Filter".
    bool IsTypedEntry(int32_t result) const;

    // Read and written by the owners.
    IPresetManager* mPresetManager;
    int32_t mMode;
    bool mDisplayMultiChild;
    int32_t mInstrumentId = 60;
    bool mShowFilter = true;
    std::vector<std::string> mSubtypeTypes;
    PresetDataId mSelectedPreset;
    int32_t mSelectedChildIndex = 0;
    std::vector<PresetMenuEntry> mEntries;
    int32_t mFilterEntryCount = 0;
    int32_t mEntryCountBeforeFilter = 0;
    juce::Component* mAttachComponent = nullptr;

private:
    void BuildPackSubMenu(const std::string& pack, int32_t packKind, juce::PopupMenu& menu);
    void FillPresetItems(const std::string& pack, int32_t packKind, const std::string& type,
                         const std::string& subtype, const std::vector<std::string>& characteristics,
                         juce::PopupMenu& menu);

    PresetModeFilter mModeFilter = PresetModeFilter::kBoth;
    bool mShowSubtypes = false;
    std::vector<CharacteristicMenu> mCharacteristicMenus;
    bool mPreserveTypeOrder = false;
    // The entries of each bank's type or characteristic sections, [from, to).
    std::vector<std::pair<size_t, size_t>> mTypedEntries;
    juce::PopupMenu mMenu;
    // Callbacks of a menu still open when this one goes check it.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Brenvik::JuceBrenvikLib
