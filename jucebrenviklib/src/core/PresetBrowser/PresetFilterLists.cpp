/*
 * Configures the browser's filter lists, connects them to the views on screen and turns their
 * selections into query conditions. Setup gives the lists their tables once, while AttachViews and
 * DetachViews can follow each other as views come and go, because selections live in the lists.
 * BuildConditions gathers the selections into one set of conditions, and can leave one list out to
 * find the names that list may still offer. Slots fixes the order that All and the loops over it
 * use.
 */
#include "jucebrenviklib/src/core/PresetBrowser/PresetFilterLists.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

#include "jucebrenviklib/src/core/PresetBrowser/FilterListView.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/basics/InstrumentVariations.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Searches depth first and returns the first match. Both the type and the name must fit: a
// component of another type with the same name is passed over, but its children are still
// searched.
FilterListView* FindFilterView(juce::Component& root, const std::string& name)
{
    if (auto* view = dynamic_cast<FilterListView*>(&root);
        view != nullptr && root.getName() == juce::String(name))
        return view;
    for (juce::Component* child : root.getChildren())
        if (FilterListView* found = FindFilterView(*child, name))
            return found;
    return nullptr;
}

} // namespace

// Derived from Slots, so a list added there is also cleared and detached.
std::vector<SmartFilledController*> PresetFilterLists::All()
{
    std::vector<SmartFilledController*> lists;
    for (const Slot& slot : Slots())
        lists.push_back(slot.list);
    return lists;
}

// The two bank lists share the alias "p", so an alias alone does not identify a list.
std::vector<PresetFilterLists::Slot> PresetFilterLists::Slots()
{
    return {{&mTypes, "t", true},      {&mSubtypes, "st", true},  {&mCharacteristics, "c", false},
            {&mVariations, "v", true}, {&mDesigners, "sd", true}, {&mArtists, "a", true},
            {&mBanks, "p", false},     {&mSoundBanks, "p", false}};
}

// Subtypes have no entry of their own; the types' log line names both. The sound banks are left
// out too.
std::vector<PresetFilterLists::MatchingNamesList> PresetFilterLists::MatchingNamesLists()
{
    return {{&mCharacteristics, "c", "Update Characteristics."},
            {&mVariations, "v", "Update Variations."},
            {&mTypes, "t", "Update Types & Subtypes."},
            {&mBanks, "p", "Update Packs."},
            {&mDesigners, "sd", "Update Designers."},
            {&mArtists, "a", "Update Artists."}};
}

void PresetFilterLists::Setup(PresetBrowserController* browser)
{
    // A repeated call returns here and leaves the tables, the enabled flags and the browser
    // pointer as the first call set them.
    if (mSetUp)
        return;
    mSetUp = true;
    FilterListDescription banks("Packs", "pack", "Banks", "p");
    // Set before the description is handed over. The same description also sets up mSoundBanks
    // below, so both bank lists read the same table and keep its order.
    banks.sortItems = false;
    mBanks.Setup(banks, browser);
    mTypes.Setup({"Types_V2", "type_v2", "Types", "t"}, browser);
    mSubtypes.Setup({"Subtypes_V2", "subtype_v2", "Subtypes", "st"}, browser);
    mVariations.Setup({"Variations", "instrument_variation_key_id", "Instruments", "v"}, browser);
    mArtists.Setup({"Artists", "artist", "Artists", "a"}, browser);
    FilterListDescription characteristics("Characteristics", "", "Styles", "c");
    characteristics.multipleSelection = true;
    mCharacteristics.Setup(characteristics, browser);
    FilterListDescription designers("Sound_Designers", "sound_designer", "Sound Designers", "sd");
    designers.sortItems = false;
    mDesigners.Setup(designers, browser);
    mSoundBanks.Setup(banks, browser);
    // Only a product that comes in variations offers them as instruments.
    const VariationInfo* variations =
        FindInstrumentVariations(PresetBrowserController::kProductInstrumentKey);
    // A product without a variations entry gives null here, which disables the list. The hardware
    // tree then gets no Instruments level, and AttachViews hides the list's home view.
    mVariations.enabled = variations != nullptr && variations->listAsInstruments;
}

// Passing null leaves nothing out, which gives the conditions for the result list itself. The
// sound banks add no condition in any case.
PresetFilterConditions PresetFilterLists::BuildConditions(const SmartFilledController* without)
{
    PresetFilterConditions filters;
    if (without != &mCharacteristics && mCharacteristics.enabled)
    {
        // Chosen characteristics are joined with AND, so a second one narrows the result, whereas
        // names within the other lists are joined with OR and widen it. All the lists add to the
        // same filters.joins.
        mCharacteristics.GetCondition(" AND ", filters.characteristics, filters.joins);
        if (!filters.characteristics.text.empty())
            filters.characteristicCount = mCharacteristics.GetSelection().size();
    }
    if (without != &mBanks)
        mBanks.GetCondition(" OR ", filters.banks, filters.joins);
    // The types' condition carries the subtypes' as well.
    if (without != &mTypes && without != &mSubtypes)
        mTypes.GetCondition(" OR ", filters.types, filters.joins);
    if (without != &mVariations)
        mVariations.GetCondition(" OR ", filters.variations, filters.joins);
    if (without != &mArtists)
        mArtists.GetCondition(" OR ", filters.artists, filters.joins);
    if (without != &mDesigners)
        mDesigners.GetCondition(" OR ", filters.designers, filters.joins);
    return filters;
}

bool PresetFilterLists::HasSelectionExceptTypes() const
{
    for (const SmartFilledController* list : std::initializer_list<const SmartFilledController*>{
             &mSubtypes, &mBanks, &mCharacteristics, &mVariations, &mDesigners, &mArtists})
    {
        if (!list->GetSelection().empty())
            return true;
    }
    return false;
}

// Goes through every list silently with false, so a caller that wants the result list updated has
// to start that itself.
void PresetFilterLists::ClearSelections(bool soundBanks)
{
    for (SmartFilledController* list : All())
        if (list != &mSoundBanks || soundBanks)
            list->ClearSelection(false);
}

FilterListView* PresetFilterLists::AttachViews(juce::Component& view)
{
    // Gives null for a name the view does not have, which the checks below and the optional views
    // rely on.
    const auto find = [&view](const std::string& name) { return FindFilterView(view, name); };
    // Nothing is attached unless the bank and type lists are there.
    for (const std::string kind : {"Packs", "Types"})
        if (find("List " + kind + " Filter") == nullptr && find("Grid " + kind + " Filter") == nullptr)
            throw std::runtime_error("SmartFilledComponent named \"List " + kind + " Filter\" or \"Grid " +
                                     kind + " Filter\" not found");
    // A layout may have the list form, the grid form or both, so AddComponent can be handed null
    // for the missing one.
    const auto attachPair = [&find](SmartFilledController& list, const std::string& kind)
    {
        list.AddComponent(find("List " + kind + " Filter"));
        list.AddComponent(find("Grid " + kind + " Filter"));
    };
    attachPair(mBanks, "Packs");
    attachPair(mTypes, "Types");
    attachPair(mDesigners, "Designers");
    mSubtypes.AddComponent(find("List Subtypes Filter"));
    mArtists.AddComponent(find("List Artists Filter"));
    mSoundBanks.AddComponent(find("Browser Sound Banks Filter"));
    // Home views are set only where they exist. For the instruments list this is the one view
    // attached here.
    const std::pair<SmartFilledController*, const char*> homes[] = {
        {&mBanks, "Home Banks Filter"},
        {&mTypes, "Home Types Filter"},
        {&mDesigners, "Home Designers Filter"},
        {&mVariations, "Home Instruments Filter"}};
    for (const auto& [list, name] : homes)
        if (FilterListView* home = find(name))
            list->SetHomeComponent(home);
    // Three categories in two layouts make six possible names, such as "Grid Characteristics
    // Genres Filter". All that are found drive the same characteristics list.
    for (const char* category : {"Styles", "Genres", "Characteristics"})
        for (const char* layout : {"List", "Grid"})
            if (FilterListView* categoryView =
                    find(std::string(layout) + " Characteristics " + category + " Filter"))
                mCharacteristics.AddCategoryComponent(category, categoryView);
    // The instruments list shows only where the product has variations.
    if (FilterListView* home = find("Home Instruments Filter"))
        if (juce::Component* parent = home->GetListComponent().getParentComponent())
            parent->setVisible(mVariations.enabled);
    return find("Active Filters");
}

void PresetFilterLists::DetachViews()
{
    for (SmartFilledController* list : All())
        list->DetachComponents();
}

void PresetFilterLists::Relayout()
{
    for (SmartFilledController* list :
         std::initializer_list<SmartFilledController*>{&mCharacteristics, &mTypes, &mSubtypes, &mVariations,
                                                       &mDesigners, &mBanks, &mArtists, &mSoundBanks})
        list->SetDisplayMode(list->IsExpanded());
}

} // namespace Brenvik::JuceBrenvikLib
