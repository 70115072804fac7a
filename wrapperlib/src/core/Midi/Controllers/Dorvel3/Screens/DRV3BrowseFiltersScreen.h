#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/Screens/DRV3ListView.h"

namespace Brenvik::JuceBrenvikLib
{
class SmartFilledController;
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::WrapperLib
{

struct BrowserItemText;

// The values of one preset-browser filter as a list: the encoder moves the
// browser's filter selection and the cursor follows its notifications.
class DRV3BrowseFiltersScreen : public DRV3ListView<std::monostate>
{
public:
    enum FilteringMode : int32_t
    {
        Types = 0,
        TypeSubtypes = 1,
        Instruments = 2,
        Genres = 3,
        SoundBanks = 4,
    };

    DRV3BrowseFiltersScreen(const std::string& name, OutputHWManager& hw);
    ~DRV3BrowseFiltersScreen() override;

    // "No presets found" while the filter has no values.
    void DisplayImpl() override;
    bool HandleEvent(const ControllerEvent& event) override;
    // Lists the mode's values again; the value under the cursor keeps it.
    // Throws std::runtime_error without a preset browser controller.
    void UpdateScreenContent(bool display) override;
    bool SelectElement(size_t) override { return true; }

    // The cursor goes to the first row of that text; a missing one is logged.
    void SetSelected(const std::string& name);
    // A filter category (or, listing types, a type) chooses the mode.
    void SetFilteringModeFromString(const std::string& category);
    void OnFilterInfo(const BrowserItemText& item);

    FilteringMode GetFilteringMode() const { return mMode; }
    const std::string& GetSelectedType() const { return mSelectedType; }
    bool HasRows() const { return mHasRows; }

private:
    // The mode's list; null outside the five modes. Throws std::runtime_error
    // without a preset browser controller.
    JuceBrenvikLib::SmartFilledController* ModeList() const;
    void AddFilterRow(const std::string& name, const std::string& remembered, bool hadRows);

    FilteringMode mMode = Types;
    std::string mSelectedType;
    bool mHasRows = false;
    boost::signals2::scoped_connection mShown;
    boost::signals2::scoped_connection mFilterInfo;
};

} // namespace Brenvik::WrapperLib
