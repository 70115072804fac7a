/*
 * Turns the preset browser's query results into a JUCE popup menu, and the id the user picks back
 * into a preset. BuildPopupMenu works out the edited instrument, BuildPackSubMenu lays out the
 * sections of one bank, and FillPresetItems adds the presets of a section. They all append to
 * mEntries, and an item's id is its entry's position plus one, so ids follow the order in which
 * sub-menus are built. BuildMenu just stores settings for the next build. ShowPopupMenu builds,
 * opens the menu asynchronously and passes the answer to ApplyMenuResult, which looks it up in the
 * same mEntries.
 */
#include "jucebrenviklib/src/core/Preset/PresetPopupMenu.h"

#include <algorithm>
#include <stdexcept>

#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/PresetLoaderKeys.h"
#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The pack kinds handed to the browser's queries. kAllPackKinds goes together with an empty pack
// name, which puts no bank condition on the menu.
constexpr int32_t kFactoryPacks = 0;
constexpr int32_t kUserPacks = 1;
constexpr int32_t kAllPackKinds = 2;
// The instrument whose presets are all multi presets.
constexpr int32_t kMultiOnlyInstrument = 26;

// The shown name of child position i; the slot products number their
// parts from 1, so their position 0 is part 1.
std::string ChildDisplayName(int32_t child, int32_t instrumentId)
{
    // Position 0 asks for key 1 on a slot product and for key 0 on any other instrument.
    const auto key = static_cast<uint32_t>(IsMultiSlotInstrument(instrumentId) ? child + 1 : child);
    return GetPresetChildKeyAndName(key, instrumentId).second;
}

// The subtype is not compared, so a selected preset is ticked in every section that lists it, for
// example under both "All Presets" and its type.
bool SamePreset(const PresetDataId& record, const PresetDataId& selected)
{
    return record.type == selected.type && record.name == selected.name && record.pack == selected.pack;
}

std::vector<std::string> Split(const std::string& text, std::string_view delimiters)
{
    std::vector<std::string> pieces;
    SplitString(text, pieces, delimiters);
    return pieces;
}

// A row of the type section, collected before its presets are queried so that the rows can be
// sorted first. The label is shown, while type and subtype form the query; subtype stays empty for
// a row that stands for a whole type.
struct TypeMenuItem
{
    std::string label;
    std::string type;
    std::string subtype;
    bool ticked = false;
};

} // namespace

// A null manager is accepted here; BuildPopupMenu is where it turns into an exception.
PresetPopupMenu::PresetPopupMenu(IPresetManager* presetManager, int32_t mode, bool displayMultiChild)
    : mPresetManager(presetManager), mMode(mode), mDisplayMultiChild(displayMultiChild)
{
    if (mPresetManager != nullptr)
        mPresetManager->AddListener(this);
}

// The manager is held by raw pointer and called here, so it has to outlive the chooser.
PresetPopupMenu::~PresetPopupMenu()
{
    *mAlive = false;
    if (mPresetManager != nullptr)
        mPresetManager->RemoveListener(this);
}

int32_t PresetPopupMenu::BuildPopupMenu(int32_t layout)
{
    // Clearing comes before the check and the queries, so a build that throws leaves no entries of
    // the previous menu behind. Ids restart at 1 with each build.
    mEntries.clear();
    mMenu.clear();
    mTypedEntries.clear();
    if (mPresetManager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");

    // The instrument of the child being edited when the preset is a player's.
    const PresetData& current = mPresetManager->GetCurrentPreset();
    const int32_t child = mPresetManager->currentChild;
    // currentChild counts from 1. With two children, 2 picks children[1], while 0 or 3 falls back
    // to the player's own id.
    const PresetDataId& identity = IsMultiSlotInstrument(current.id.instrumentId) && child >= 1 &&
                                           static_cast<size_t>(child) <= current.children.size()
                                       ? current.children[static_cast<size_t>(child - 1)]
                                       : current.id;
    // Instrument 0 means none is set, and is queried as kAnyInstrument. Both members must be set
    // before BuildPackSubMenu runs, since its queries read them.
    mInstrumentId = identity.instrumentId == 0 ? kAnyInstrument : identity.instrumentId;
    mModeFilter = mInstrumentId == kMultiOnlyInstrument ? PresetModeFilter::kMulti : PresetModeFilter::kBoth;

    if (layout == kPackLayout)
    {
        PresetBrowserController& browser = mPresetManager->GetPresetBrowserController();
        const CTiming timing("timing", kLogInfo, "Popup Menu : Pack");
        const std::vector<std::string> factoryPacks =
            browser.GetPackNames(kFactoryPacks, mModeFilter, mInstrumentId);
        const std::vector<std::string> userPacks =
            browser.GetPackNames(kUserPacks, mModeFilter, mInstrumentId);
        // This sub-menu is filled before the single packs and so takes the lowest ids. Moving it
        // would renumber all the items after it.
        juce::PopupMenu all;
        BuildPackSubMenu({}, kAllPackKinds, all);
        if (all.containsAnyActiveItems())
            mMenu.addSubMenu(std::string(PresetMenuTitles::kAllPacks), all, true, nullptr, false);
        mMenu.addSeparator();
        // A pack without a selectable preset gets no row. The tick needs the name and the factory
        // flag to agree, so a user pack of the same name does not tick the factory one.
        for (const std::string& pack : factoryPacks)
        {
            juce::PopupMenu sub;
            BuildPackSubMenu(pack, kFactoryPacks, sub);
            if (sub.containsAnyActiveItems())
                mMenu.addSubMenu(pack, sub, true, nullptr,
                                 pack == mSelectedPreset.pack && mSelectedPreset.isFactory);
        }
        mMenu.addSeparator();
        for (const std::string& pack : userPacks)
        {
            juce::PopupMenu sub;
            BuildPackSubMenu(pack, kUserPacks, sub);
            if (sub.containsAnyActiveItems())
                mMenu.addSubMenu(pack, sub, true, nullptr,
                                 pack == mSelectedPreset.pack && !mSelectedPreset.isFactory);
        }
    }
    else if (layout == kTypeLayout)
    {
        // The type layout is the content of "All Packs" placed at the top level, without the extra
        // sub-menu.
        BuildPackSubMenu({}, kAllPackKinds, mMenu);
    }
    return -1;
}

bool PresetPopupMenu::ShowPopupMenu(int32_t layout, std::function<void(int32_t)> onClosed)
{
    BuildPopupMenu(layout);
    if (mMenu.getNumItems() == 0)
        return false;
    juce::PopupMenu::Options options;
    if (mAttachComponent != nullptr)
        options = options.withTargetComponent(mAttachComponent)
                      .withMinimumWidth(mAttachComponent->getWidth())
                      .withMaximumNumColumns(5);
    // The menu goes before its answer when its owner is destroyed meanwhile.
    const std::weak_ptr<bool> alive = mAlive;
    mMenu.showMenuAsync(options,
                        [this, alive, onClosed = std::move(onClosed)](int result)
                        {
                            const std::shared_ptr<bool> living = alive.lock();
                            if (living == nullptr || !*living)
                                return;
                            // The selection is updated before onClosed runs, so the owner can read
                            // mSelectedPreset and mSelectedChildIndex from inside its callback.
                            const int32_t chosen = ApplyMenuResult(result);
                            if (onClosed)
                                onClosed(chosen);
                        });
    return true;
}

int32_t PresetPopupMenu::ApplyMenuResult(int32_t result)
{
    if (result <= 0)
        return result;
    // This also catches a preset list change while the menu is open: OnPresetListChanged empties
    // mEntries, so any positive id then ends here and the selection stays as it was.
    if (static_cast<size_t>(result) > mEntries.size())
    {
        BRENVIK_LOG("gui", kLogError, "could not find the preset from index ", result);
        return 0;
    }
    // Ids start at 1 and entries at 0, so id 10 reads mEntries[9].
    const PresetMenuEntry& entry = mEntries[static_cast<size_t>(result - 1)];
    mSelectedPreset = entry.id;
    mSelectedChildIndex = entry.childIndex;
    BRENVIK_LOG("gui", kLogNotice, "presetselected on popupmenu : Name [ ", mSelectedPreset.name,
                " ] - Pack [ ", mSelectedPreset.pack, " ] - Idx [ ", mSelectedChildIndex, " ]");
    return result;
}

bool PresetPopupMenu::IsTypedEntry(int32_t result) const
{
    // For result 0 the cast wraps to a huge index, which the result >= 1 test below keeps out of
    // the search.
    const auto index = static_cast<size_t>(result - 1);
    return result >= 1 && std::any_of(mTypedEntries.begin(), mTypedEntries.end(),
                                      [index](const std::pair<size_t, size_t>& range)
                                      { return index >= range.first && index < range.second; });
}

// Builds one bank's menu in a fixed order: "All Presets", "Filter", then the type or
// characteristic rows. The members that count the Filter entries are overwritten on each call, so
// after a pack layout they describe the last bank built.
void PresetPopupMenu::BuildPackSubMenu(const std::string& pack, int32_t packKind, juce::PopupMenu& menu)
{
    const CTiming timing("timing", kLogInfo, "Popup Menu : Types");
    PresetBrowserController& browser = mPresetManager->GetPresetBrowserController();
    std::vector<std::string> typeNames = browser.GetTypeNames(mModeFilter, pack, packKind, mInstrumentId);
    const bool noBank = browser.mSelectedBanks.empty();
    // While this is true the tick belongs to the Filter sub-menu, and neither "All Presets" nor
    // the type rows carry one.
    const bool filtered =
        browser.HasActiveFilters() || browser.mBrowsingMode == 1 || browser.mBrowsingMode == 2;

    // The sections are gathered in a local menu and assigned at the end, which replaces whatever
    // the caller's menu held.
    juce::PopupMenu built;
    juce::PopupMenu allPresets;
    FillPresetItems(pack, packKind, {}, {}, {}, allPresets);
    if (allPresets.containsAnyActiveItems())
        built.addSubMenu(std::string(PresetMenuTitles::kAllPresets), allPresets, true, nullptr,
                         !filtered && noBank);
    built.addSeparator();

    mEntryCountBeforeFilter = static_cast<int32_t>(mEntries.size());
    if (mShowFilter)
    {
        juce::PopupMenu filter;
        // The counter is the zero-based position the next row will get in mEntries, hence the + 1
        // for its item id.
        int32_t counter = static_cast<int32_t>(mEntries.size());
        std::vector<PresetMenuEntry> added;
        for (const PresetListEntry& row : browser.GetRows())
        {
            if (!row.id.name.empty())
                filter.addItem(counter + 1, row.id.name, true, SamePreset(row.id, mSelectedPreset));
            // The counter and the entry advance even for a row without a name. Skipping either
            // would shift the ids of all the rows after it.
            ++counter;
            added.push_back({row.id, -1});
        }
        mEntries.insert(mEntries.end(), added.begin(), added.end());
        if (filter.containsAnyActiveItems())
            built.addSubMenu(std::string(PresetMenuTitles::kFilter), filter, true, nullptr, filtered);
    }
    built.addSeparator();
    // This has to follow the insertion above. It comes to 0 when the Filter section is switched
    // off.
    mFilterEntryCount = static_cast<int32_t>(mEntries.size()) - mEntryCountBeforeFilter;

    const size_t typedFrom = mEntries.size();
    if (mCharacteristicMenus.empty())
    {
        // kAnyInstrument is ruled out before the effect test, so a menu without an instrument uses
        // the sound table.
        const TaxonomyMap& table = mInstrumentId < kAnyInstrument && IsEffectInstrument(mInstrumentId)
                                       ? EffectTypeSubtypes()
                                       : SoundTypeSubtypes();
        const bool noType = browser.mSelectedTypes.empty();
        std::vector<TypeMenuItem> items;
        if (mShowSubtypes)
        {
            for (const std::string& type : typeNames)
            {
                const auto listed = table.find(type);
                if (listed == table.end())
                    continue;
                for (const std::string& subtype : listed->second)
                    items.push_back(
                        {subtype, type, subtype, !filtered && !noType && subtype == mSelectedPreset.subtype});
            }
        }
        else
        {
            // Each type named in mSubtypeTypes is replaced by its subtypes. Erasing it from
            // typeNames keeps it from being listed again as a whole type by the loop below.
            for (const std::string& name : mSubtypeTypes)
            {
                const auto found = std::find(typeNames.begin(), typeNames.end(), name);
                if (found == typeNames.end())
                    continue;
                typeNames.erase(found);
                const auto listed = table.find(name);
                if (listed == table.end())
                    continue;
                for (const std::string& subtype : listed->second)
                    items.push_back(
                        {subtype, name, subtype, !filtered && !noBank && subtype == mSelectedPreset.subtype});
            }
            for (const std::string& type : typeNames)
                items.push_back({type, type, {}, !filtered && !noBank && type == mSelectedPreset.type});
        }
        // Sorting happens before the presets are filled in, so ids rise in the order shown.
        // Without it, the expanded subtypes come first and the whole types after them. The
        // comparison is by character code, which puts capitals before small letters.
        if (!mPreserveTypeOrder)
            std::sort(items.begin(), items.end(),
                      [](const TypeMenuItem& a, const TypeMenuItem& b) { return a.label < b.label; });
        for (const TypeMenuItem& item : items)
        {
            juce::PopupMenu sub;
            FillPresetItems(pack, packKind, item.type, item.subtype, {}, sub);
            if (sub.containsAnyActiveItems())
                built.addSubMenu(item.label, sub, true, nullptr, item.ticked);
        }
    }
    else
    {
        for (const CharacteristicMenu& characteristic : mCharacteristicMenus)
        {
            // The words of the name become conditions of the query. A name "A" with a value "B+C"
            // queries for B, C and A together and shows the value as "B C".
            const std::vector<std::string> nameWords = Split(characteristic.name, "+");
            juce::PopupMenu sub;
            if (characteristic.values.empty())
            {
                FillPresetItems(pack, packKind, {}, {}, nameWords, sub);
            }
            else
            {
                // With values present, the presets matching the name alone move into their own
                // "All Presets" sub-menu, ahead of one sub-menu per value.
                juce::PopupMenu alone;
                FillPresetItems(pack, packKind, {}, {}, nameWords, alone);
                if (alone.containsAnyActiveItems())
                    sub.addSubMenu(std::string(PresetMenuTitles::kAllPresets), alone, true, nullptr, noBank);
                for (const std::string& value : characteristic.values)
                {
                    std::vector<std::string> words = Split(value, "+");
                    words.insert(words.end(), nameWords.begin(), nameWords.end());
                    juce::PopupMenu valueMenu;
                    FillPresetItems(pack, packKind, {}, {}, words, valueMenu);
                    if (valueMenu.containsAnyActiveItems())
                        sub.addSubMenu(ReplaceAll(value, "+", " "), valueMenu, true, nullptr, false);
                }
            }
            if (sub.containsAnyActiveItems())
                built.addSubMenu(ReplaceAll(characteristic.name, "+", " "), sub, true, nullptr, false);
        }
    }
    // The range starts after the Filter entries and ends at the last entry of this bank, which is
    // what IsTypedEntry tests. A bank without typed rows records an empty range that matches
    // nothing.
    mTypedEntries.emplace_back(typedFrom, mEntries.size());
    menu = built;
}

// Fills one sub-menu and appends its entries to mEntries. Items and entries are created in step,
// so item id n keeps meaning entry n-1 across calls.
void PresetPopupMenu::FillPresetItems(const std::string& pack, int32_t packKind, const std::string& type,
                                      const std::string& subtype,
                                      const std::vector<std::string>& characteristics, juce::PopupMenu& menu)
{
    PresetBrowserController& browser = mPresetManager->GetPresetBrowserController();
    // The plain query serves the case without any condition, the "All Presets" of all packs; one
    // condition is enough to choose the other query.
    std::vector<PresetDataId> records =
        packKind == kAllPackKinds && pack.empty() && type.empty() && subtype.empty() &&
                characteristics.empty()
            ? browser.GetPresets(mModeFilter, mInstrumentId)
            : browser.GetPresetsByTypesAndPacks(mModeFilter, pack, packKind, type, mInstrumentId, subtype,
                                                characteristics, true);
    // Playlist presets go before numbering starts, so they use up neither an id nor an entry.
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const PresetDataId& record) { return record.playlistPreset != 0; }),
                  records.end());
    const auto childCount = static_cast<int32_t>(IPresetManager::GetPartCount(mInstrumentId));
    // The part count can be 0, and a plain preset still needs one entry, so the estimate uses at
    // least 1 per record.
    const size_t perRecord = static_cast<size_t>(std::max(1, childCount));
    if (mEntries.empty())
        mEntries.reserve(records.size() * perRecord);
    std::vector<PresetMenuEntry> added;
    added.reserve(records.size() * perRecord);

    menu.clear();
    int32_t counter = static_cast<int32_t>(mEntries.size()) + 1;
    for (const PresetDataId& record : records)
    {
        // A preset without a name gets no item but keeps its entry, and the counter moves with it
        // so that later ids still match.
        if (record.name.empty())
        {
            added.push_back({record, 0});
            ++counter;
        }
        else if (mMode != kSingleMode || record.mode != 1)
        {
            menu.addItem(counter, record.name, true, SamePreset(record, mSelectedPreset));
            added.push_back({record, 0});
            ++counter;
        }
        else if (mDisplayMultiChild)
        {
            juce::PopupMenu children;
            for (int32_t i = 0; i < childCount; ++i)
            {
                // Each child has an entry of its own with the same record, so the picked id tells
                // both the preset and the zero-based child. An instrument without parts gives an
                // empty sub-menu and uses no ids.
                added.push_back({record, i});
                children.addItem(counter, ChildDisplayName(i, mInstrumentId), true,
                                 record.name == mSelectedPreset.name && mSelectedChildIndex == i);
                ++counter;
            }
            menu.addSubMenu(record.name, children, true, nullptr, record.name == mSelectedPreset.name);
        }
    }
    mEntries.insert(mEntries.end(), added.begin(), added.end());
}

void PresetPopupMenu::BuildMenu(bool showSubtypes, const std::string& description, bool preserveTypeOrder)
{
    // Both flags are stored before the description is parsed, so they apply even when it is empty.
    mShowSubtypes = showSubtypes;
    mPreserveTypeOrder = preserveTypeOrder;
    mCharacteristicMenus.clear();
    const std::vector<std::string> sections = Split(description, "|");
    // The second section holds the values for menus that name none. In "A[B+C[D;E|F;G", A keeps
    // its own B+C and D, while E takes F and G.
    const std::vector<std::string> defaults =
        sections.size() >= 2 ? Split(sections[1], ";") : std::vector<std::string>();
    // Without characteristic menus, BuildPackSubMenu goes back to listing types.
    if (sections.empty())
        return;
    for (const std::string& piece : Split(sections[0], ";"))
    {
        std::vector<std::string> parts = Split(piece, "[");
        if (parts.empty())
            continue;
        CharacteristicMenu characteristic;
        characteristic.name = parts[0];
        if (parts.size() > 1)
            characteristic.values.assign(parts.begin() + 1, parts.end());
        else
            characteristic.values = defaults;
        mCharacteristicMenus.push_back(std::move(characteristic));
    }
}

} // namespace Brenvik::JuceBrenvikLib
