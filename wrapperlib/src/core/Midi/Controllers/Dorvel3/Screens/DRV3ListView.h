#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/DRV3Format.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexScreen.h"

namespace Brenvik::WrapperLib
{

// A list screen of the third model: a title and a seven-row window scrolled
// by the encoder; its release chooses the cursor row.
template <typename Payload> class DRV3ListView : public SysexScreen
{
public:
    using Model = DRV3ListModel<Payload>;
    using Row = typename Model::Row;

    DRV3ListView(const std::string& screenName, OutputHWManager& hw, std::string_view title)
        : SysexScreen(screenName, hw), hardware(hw)
    {
        model.title = std::string(title);
        model.sink = [this](const std::string& bytes) { SendToParent(bytes); };
        RegisterSignal("CloseRequested", JuceBrenvikLib::e_void_void, &closeRequested);
        RegisterSlot<void(const std::string&)>("SetScreenTitle", JuceBrenvikLib::e_void_string,
                                               [this](const std::string& value)
                                               {
                                                   model.title = value;
                                                   Display(false);
                                               });
    }

    void DisplayImpl() override { model.FullRefresh(); }
    void UpdateScreenContent(bool) override {}
    // Acts on the chosen row; true when it did something.
    virtual bool SelectElement(size_t) { return false; }

    bool HandleEvent(const ControllerEvent& event) override
    {
        if (event.kind == ControllerEvent::kEncoderClick)
        {
            if (!event.pressed)
                SelectElement(model.cursor);
            return true;
        }
        if (event.kind != ControllerEvent::kEncoderTurn)
            return false;
        const size_t count = model.rows.size();
        if (count == 0 || event.number == 0)
            return true;
        const size_t old = model.cursor;
        size_t target = 0;
        if (event.number < 0)
        {
            const auto back = static_cast<size_t>(-static_cast<int64_t>(event.number));
            target = back > old ? 0 : old - back;
        }
        else
        {
            target = std::min(old + static_cast<size_t>(event.number), count - 1);
        }
        MoveCursor(old, target);
        return true;
    }

    // The cursor goes to target with the scroll messages and the signal.
    void MoveCursor(size_t old, size_t target)
    {
        if (target == old)
            return;
        model.cursor = target;
        model.ScrollMsg(old, target);
        selectionChanged(old, target);
    }

    // Empties the list without drawing; the next display sends it whole.
    void ClearRows()
    {
        model.shown = false;
        model.rows.clear();
        model.cursor = 0;
        model.rowIcons = false;
        model.FullRefresh();
    }

    Model model;
    boost::signals2::signal<void(size_t, size_t)> selectionChanged;
    boost::signals2::signal<void()> closeRequested;

protected:
    OutputHWManager& hardware;
};

// The user's playlists, as they were when the screen was built.
class DRV3PlaylistView : public DRV3ListView<std::monostate>
{
public:
    DRV3PlaylistView(const std::string& name, OutputHWManager& hw);
    // Choosing a playlist from the controller is not available: logged.
    bool SelectElement(size_t index) override;
};

// The actions on the current sound: edit, add, replace or remove parts, the
// keyboard settings.
class DRV3MoreMenu : public DRV3ListView<std::function<bool()>>
{
public:
    DRV3MoreMenu(const std::string& name, OutputHWManager& hw, bool twoParts);
    ~DRV3MoreMenu() override;

    void UpdateScreenContent(bool) override { ResetListState(twoParts); }
    bool SelectElement(size_t index) override;
    // The rows of a one-part or a two-part sound under the preset's name.
    void ResetListState(bool twoPartSound);
    // The current preset's name in capitals.
    void SetTitleFromPreset();

    bool twoParts = false;

private:
    boost::signals2::scoped_connection mPresetChanged;
    boost::signals2::scoped_connection mShown;
};

} // namespace Brenvik::WrapperLib
