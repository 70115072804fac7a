/*
 * Shows the values of one filter category as a list on the keyboard's screen and turns encoder and
 * back button events into browsing calls. A filter announcement from the browser selects the mode
 * by its category; the mode decides which controller list fills the rows, and the cursor then goes
 * to the announced value. Changing to a category whose value can be remembered raises a pending
 * flag on the hardware manager, which the announcement handler consumes in the same pass. The mode
 * and the selected type must be stored before the rows are rebuilt, because title, names and icons
 * are derived from them.
 */
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/Screens/DRV3BrowseFiltersScreen.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/FilterControllers.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/DRV3Browser.h"
#include "wrapperlib/src/core/Midi/Controllers/MidiControllerBrowser.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::WrapperLib
{

namespace
{

// Looks the controller up anew on each call and throws std::runtime_error while the preset manager
// or its browser controller is null, so callers get a valid reference or an exception.
JuceBrenvikLib::PresetBrowserController& RequireBrowserController(const OutputHWManager& hw)
{
    PresetManager* presets = hw.GetController().GetPresetManager();
    if (presets == nullptr || presets->GetBrowserController() == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *presets->GetBrowserController();
}

// The first entry of the instrument table of that name, else of that
// display name (the lists show "Morv V"); 0 for none.
size_t InstrumentPosition(const std::string& name)
{
    // The name is renamed first, so the table search and the display name lookup both work on the
    // renamed form.
    const std::string renamed = JuceBrenvikLib::ApplyProductRenameMap(name);
    const auto& table = JuceBrenvikLib::GetInstrumentTable();
    for (size_t entry = 1; entry < table.size(); ++entry)
    {
        if (table[entry].name == renamed)
            return entry;
    }
    // A negative id is raised to 0 before the cast. Cast directly, -1 would become a huge
    // position, and InstrumentIcon would answer with the generic icon instead of none.
    return static_cast<size_t>(std::max(0, JuceBrenvikLib::GetInstrumentIdFromName(renamed)));
}

} // namespace

DRV3BrowseFiltersScreen::DRV3BrowseFiltersScreen(const std::string& screenName, OutputHWManager& hw)
    : DRV3ListView<std::monostate>(screenName, hw, "TYPES")
{
    mShown = shownSignal.connect(
        [this]
        {
            // Whoever shows the screen is a signal chain that may end in a
            // toolkit callback: nothing escapes.
            try
            {
                UpdateScreenContent(false);
            }
            catch (const std::exception& error)
            {
                BRENVIK_LOG("controllers", kLogError, name,
                            ": cannot list the filter values: ", error.what());
            }
        });
    mFilterInfo = browser->filterInfo.connect([this](const BrowserItemText& item) { OnFilterInfo(item); });
}

DRV3BrowseFiltersScreen::~DRV3BrowseFiltersScreen() = default;

// The returned list belongs to the controller, not to the screen. The result is null only when the
// mode matches none of the cases; a missing controller throws instead.
JuceBrenvikLib::SmartFilledController* DRV3BrowseFiltersScreen::ModeList() const
{
    JuceBrenvikLib::PresetBrowserController& controller = RequireBrowserController(hardware);
    switch (mMode)
    {
    case Types:
        return &controller.FilterLists().Types();
    case TypeSubtypes:
        return &controller.FilterLists().Subtypes();
    case Instruments:
        return &controller.FilterLists().Variations();
    case Genres:
        return &controller.FilterLists().Characteristics();
    case SoundBanks:
        return &controller.FilterLists().Banks();
    }
    return nullptr;
}

void DRV3BrowseFiltersScreen::UpdateScreenContent(bool display)
{
    // Indexed by mMode, so the order has to follow the enum. The subtypes mode shows the selected
    // type as its title and does not use its entry.
    static constexpr const char* kTitles[] = {"TYPES", "", "INSTRUMENTS", "GENRES", "BANKS"};
    model.title = mMode == TypeSubtypes ? mSelectedType : kTitles[mMode];
    // Copied, not referenced, because ClearRows comes before the comparison with the new rows.
    const std::string remembered = model.rows.empty() ? std::string() : model.rows[model.cursor].text;
    // Read before the new value is stored below; the earlier row is selected again only if the
    // previous fill produced rows.
    const bool hadRows = mHasRows;
    ClearRows();
    model.defaultRowIcon.reset();
    // Subtype rows get no icon of their own, so they all fall back to the icon of their type:
    // under "Bass" each row shows icon 1. The reset above keeps that icon from staying on in other
    // modes.
    if (mMode == TypeSubtypes)
        model.defaultRowIcon = DRV3::SoundTypeIcon(mSelectedType);
    JuceBrenvikLib::SmartFilledController* list = ModeList();
    std::vector<std::string> names;
    // The cast relies on ModeList returning the subtypes controller in exactly this mode.
    if (mMode == TypeSubtypes)
        names =
            static_cast<JuceBrenvikLib::FilterSubtypesController*>(list)->GetSubtypesOfType(mSelectedType);
    else if (list != nullptr)
        names = list->GetVisibleItems();
    bool added = false;
    for (const std::string& name : names)
    {
        if (name.empty())
            continue;
        AddFilterRow(name, remembered, hadRows);
        added = true;
    }
    // Empty names do not count, so a list of nothing but empty names is treated as having no rows,
    // both when drawing and for the back button.
    mHasRows = added;
    // Must be set before Display: FullRefresh sends nothing while the list is not shown.
    model.shown = true;
    if (display)
        Display(false);
}

// Types and instruments get an icon per row; an instrument not found has position 0 and so none.
// Genres and banks go without, and subtypes use the default row icon.
void DRV3BrowseFiltersScreen::AddFilterRow(const std::string& name, const std::string& remembered,
                                           bool hadRows)
{
    std::optional<uint16_t> icon;
    if (mMode == Types)
        icon = DRV3::SoundTypeIcon(name);
    else if (mMode == Instruments)
        icon = DRV3::InstrumentIcon(InstrumentPosition(name));
    model.AddRow({name, {}, icon});
    // Runs after the row was added, since SetSelected searches the rows.
    if (hadRows && !remembered.empty() && remembered == name)
        SetSelected(name);
}

// Moves the cursor to the first row with exactly this text. An empty name is ignored, and an
// unknown one is logged and leaves the cursor alone.
void DRV3BrowseFiltersScreen::SetSelected(const std::string& name)
{
    if (name.empty())
        return;
    size_t found = 0;
    while (found < model.rows.size() && model.rows[found].text != name)
        ++found;
    if (found == model.rows.size())
    {
        BRENVIK_LOG("controllers", kLogError, "Filter ", name, " not found in list view");
        return;
    }
    MoveCursor(model.cursor, found);
}

// Maps a category to a mode and rebuilds the list if the mode changes. A name that is no known
// category is taken as a type to enter while the types are listed, changes nothing among the
// subtypes, and is logged as an error in the other modes.
void DRV3BrowseFiltersScreen::SetFilteringModeFromString(const std::string& category)
{
    FilteringMode mode = mMode;
    if (category == "Types")
        mode = Types;
    else if (category == "Instruments")
        mode = Instruments;
    else if (category == "Genres" || category == "Characteristics")
        mode = Genres;
    else if (category == "Sound Banks")
        mode = SoundBanks;
    else if (mMode == Types)
    {
        const std::vector<std::string> types =
            RequireBrowserController(hardware).FilterLists().Types().GetVisibleItems();
        if (std::find(types.begin(), types.end(), category) == types.end())
        {
            BRENVIK_LOG("controllers", kLogError, "Cannot set filtering mode to ", category,
                        ": unknown type");
            return;
        }
        BRENVIK_LOG("controllers", kLogDebug, "Setting selected type: ", category);
        mode = TypeSubtypes;
        // Stored before the rebuild below, which takes title, names and default icon from it.
        mSelectedType = category;
    }
    else if (mMode != TypeSubtypes)
    {
        BRENVIK_LOG("controllers", kLogError, "Cannot set filtering mode to ", category, ": unknown mode");
        return;
    }
    if (mode == mMode)
        return;
    // Only a category's own list takes its remembered value back: a type's
    // subtypes are never remembered, and the types keep the type entered.
    const bool restores = mode != TypeSubtypes && !(mMode == TypeSubtypes && mode == Types);
    // Assigned after the restore decision, which compares the old mode with the new one, and
    // before the rebuild, which reads the new one.
    mMode = mode;
    UpdateScreenContent(true);
    if (browser != nullptr && restores)
        hardware.SetFilterRestorePending(true);
}

void DRV3BrowseFiltersScreen::OnFilterInfo(const BrowserItemText& item)
{
    const FilteringMode before = mMode;
    // May raise the restore flag tested below, so it has to come first.
    SetFilteringModeFromString(item.category);
    // The first category opened may be the initial mode's, before the
    // screen was ever shown and listed it.
    if (mMode == before && model.rows.empty())
        UpdateScreenContent(false);
    if (browser != nullptr && hardware.IsFilterRestorePending())
    {
        // Lowered before the remembered value is looked at, so a mode change restores at most
        // once, even when nothing was remembered.
        hardware.SetFilterRestorePending(false);
        const std::string remembered = hardware.GetRememberedFilterItem();
        if (!remembered.empty() && remembered != item.name)
        {
            SetSelected(remembered);
            const JuceBrenvikLib::SmartFilledController* list = ModeList();
            // The position comes from the controller's list, not from the rows, because empty
            // names are left out of the rows and the two can differ.
            const int32_t index = list != nullptr ? list->IndexOfItem(remembered) : 0;
            // Here false accompanies a list index; encoder turns pass true with their event's
            // number.
            hardware.BrowseFilter(index, false, 0.0f);
            return;
        }
    }
    SetSelected(item.name);
}

// Without a browser the base list handles the event. Otherwise true means the event was used here,
// and false is returned for button releases and unknown kinds.
bool DRV3BrowseFiltersScreen::HandleEvent(const ControllerEvent& event)
{
    if (browser == nullptr)
        return DRV3ListView<std::monostate>::HandleEvent(event);
    switch (event.kind)
    {
    case ControllerEvent::kEncoderTurn:
        hardware.BrowseFilter(event.number, true, event.fraction);
        return true;
    case ControllerEvent::kEncoderClick:
        hardware.ValidateFilter(event.pressed);
        // Subtypes are left out, matching the restore rule in SetFilteringModeFromString, and an
        // empty list has no row to read at the cursor.
        if (mMode != TypeSubtypes && !model.rows.empty() && !model.rows[model.cursor].text.empty())
            hardware.RememberFilterItem(model.rows[model.cursor].text);
        return true;
    case ControllerEvent::kBackButton:
        if (!event.pressed)
            return false;
        // With no rows there is no filter level to step back through, so the browser is put into
        // the presets state and its state undone.
        if (!mHasRows)
        {
            browser->SetState(DRV3Browser::BrowsingPresets, true);
            browser->UndoState();
            return true;
        }
        if (hardware.BrowseBack())
            return true;
        // Reached when BrowseBack had nothing to do: the preset list is filtered again, and the
        // press is still reported as not handled.
        RequireBrowserController(hardware).FilterPresetList({.refilter = true, .revealCurrent = true});
        return false;
    default:
        return false;
    }
}

void DRV3BrowseFiltersScreen::DisplayImpl()
{
    if (mHasRows)
    {
        model.FullRefresh();
        return;
    }
    // The first line's colour is black with the flag set, so it is sent as 01 01 01; the second
    // line has no flag and its 0 is never sent.
    SendToParent(
        DRV3::EmptyListMsg({"No presets found", 0xFF000000u, true}, {"CLEAR BROWSING FILTERS", 0, false}));
}

} // namespace Brenvik::WrapperLib
