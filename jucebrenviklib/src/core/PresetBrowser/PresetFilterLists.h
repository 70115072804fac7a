#pragma once

#include <vector>

#include "jucebrenviklib/src/core/PresetBrowser/FilterControllers.h"
#include "jucebrenviklib/src/core/PresetBrowser/SmartFilledController.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetListQuery.h"

namespace juce
{
class Component;
}

namespace Brenvik::JuceBrenvikLib
{

class PresetBrowserController;

// The preset browser's eight filter lists: their tables, the conditions
// their selections put on the result list and the views they drive while
// the browser is shown. The lists outlive their views.
class PresetFilterLists
{
public:
    // Each list with its table alias and whether a refresh drops selected
    // names that are gone.
    struct Slot
    {
        SmartFilledController* list;
        const char* alias;
        bool prune;
    };
    struct MatchingNamesList
    {
        SmartFilledController* list;
        const char* alias;
        const char* logLine;
    };

    PacksController& Banks() { return mBanks; }
    FilterTypesController& Types() { return mTypes; }
    FilterSubtypesController& Subtypes() { return mSubtypes; }
    FilterCharacteristicsController& Characteristics() { return mCharacteristics; }
    FilterVariationsController& Variations() { return mVariations; }
    SmartFilledController& Artists() { return mArtists; }
    FilterDesignersController& Designers() { return mDesigners; }
    PacksController& SoundBanks() { return mSoundBanks; }
    // The eight lists in the order they refresh their items: types,
    // subtypes, characteristics, instruments, designers, artists, banks,
    // sound banks.
    std::vector<SmartFilledController*> All();
    std::vector<Slot> Slots();
    // The six lists with matching names, in the order they refresh them.
    std::vector<MatchingNamesList> MatchingNamesLists();

    // Gives each list its table, once; browser hears of their selection
    // changes. Needs the browser's database open.
    void Setup(PresetBrowserController* browser);
    // The selections as the conditions of the result list. without (and
    // with the types or subtypes list, both of them) leaves that list's own
    // selection out, for the names it can still offer.
    PresetFilterConditions BuildConditions(const SmartFilledController* without);
    // A choice in a list other than the types and the sound banks.
    bool HasSelectionExceptTypes() const;
    size_t SelectedTypeCount() const { return mTypes.GetSelection().size(); }
    // Clears every selection, the sound banks' only with soundBanks.
    void ClearSelections(bool soundBanks);

    // Attaches the filter views found by name under view; the "Active
    // Filters" strip there, null without one. Throws std::runtime_error for
    // a missing bank or type list, attaching nothing.
    FilterListView* AttachViews(juce::Component& view);
    // The views go; items and selections stay.
    void DetachViews();
    // Every list lays its views out again in its own display mode.
    void Relayout();

private:
    bool mSetUp = false;
    PacksController mBanks;
    FilterTypesController mTypes;
    FilterSubtypesController mSubtypes;
    FilterCharacteristicsController mCharacteristics;
    FilterVariationsController mVariations;
    SmartFilledController mArtists;
    FilterDesignersController mDesigners;
    PacksController mSoundBanks;
};

} // namespace Brenvik::JuceBrenvikLib
