/*
 * Carries out text commands on the editor by calling its components directly, and answers with
 * text. RunRemoteCommand takes the first word as the command and works on the builder of slot 0;
 * click passes its list forms to helpers, which end in SimulateClick or a playlist selection. The
 * signal command makes a short-lived PreActionSource, connects it to one named slot, emits once
 * and disconnects. Failures it detects come back as text starting with "Error", while an empty
 * command or debug_repaint gives an empty reply.
 */
#include <charconv>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PlaylistsMenu.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartFilledComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"
#include "wrapperlib/src/editor/GUI/ControllerEditor.h"
#include "wrapperlib/src/editor/GUI/JucedUIBuilder.h"
#include "wrapperlib/src/editor/GUI/JucedViewComp.h"

namespace Brenvik::WrapperLib
{

namespace
{

using JuceBrenvikLib::DeclarativeUI::SmartComponent;

constexpr const char* kPreActionSignal = "__Internal_PreAction";

// The source of one signal command: its parameterless signal lives as long
// as the one emission.
class PreActionSource : public JuceBrenvikLib::Signals
{
public:
    void Emit()
    {
        // Null until the signal has been registered, so emitting on an unconnected source does
        // nothing.
        if (mPreAction != nullptr)
            (*mPreAction)();
    }

protected:
    bool RegisterSignalImpl(const std::string& name) override
    {
        if (name != kPreActionSignal)
            return false;
        return EnsureSignal(mPreAction, name, JuceBrenvikLib::e_void_void);
    }

private:
    std::unique_ptr<boost::signals2::signal<void()>> mPreAction;
};

// A mouse event with every field zero, from the desktop's main mouse source.
juce::MouseEvent EmptyEvent(juce::Component* component)
{
    // There are no button flags, no click count and the position is 0,0: a handler that asks sees
    // its top left corner and no button held.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, component, component, juce::Time(), {}, juce::Time(), 0, false);
}

// Hovers, presses and releases the component as one click.
std::string SimulateClick(SmartComponent* component)
{
    // Null is an accepted argument, so callers can pass a failed lookup or cast straight in and
    // return the answer.
    if (component == nullptr)
        return "Error: Component doesn't exists ";
    component->SetSimulatedHover(true);
    const juce::MouseEvent event = EmptyEvent(component);
    component->mouseDown(event);
    component->mouseUp(event);
    component->SetSimulatedHover(false);
    return "MouseClick " + component->getName().toStdString();
}

// A whole decimal number, nothing else.
std::optional<int> ParseIndex(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading space or plus sign and reports overflow as an error. "7" gives 7
    // and "7a" stops early and gives nothing, but "-3" gives -3, so callers have to limit the
    // range.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::string ClickPlaylist(JucedUIBuilder& builder, const std::vector<std::string>& tokens)
{
    if (tokens.size() != 3)
        return "Error: incorrect number of arguments in command 'playlist'";
    // One character at most, so "10" is refused here, while "x" or an empty word passes and fails
    // in ParseIndex. An index that gets through is 0 to 9.
    if (tokens[2].size() > 1)
        return "Error, should be a number between 0-9";
    const std::optional<int> index = ParseIndex(tokens[2]);
    if (!index)
        return "Error: Wrong index";
    auto* menu = dynamic_cast<JuceBrenvikLib::PlaylistsMenu*>(builder.FindComponent("Playlist Titles"));
    if (menu == nullptr)
        return "Error: Couldn't get [Playlist Titles] (playlistsmenu) component ";
    try
    {
        // An exception from the menu is turned into the same reply as an unreadable index.
        menu->SelectPlaylistAt(*index);
    }
    catch (const std::exception&)
    {
        return "Error: Wrong index";
    }
    return "Selected playlist " + std::to_string(*index);
}

// Clicks the item at the index of a list, or the item's first child.
std::string ClickSmartFilledItem(JucedUIBuilder& builder, const std::vector<std::string>& tokens, bool child)
{
    if (tokens.size() != 4)
        return "Error: incorrect number of arguments in command '" + tokens[1] + "'.\n";
    auto* list = dynamic_cast<JuceBrenvikLib::SmartFilledComponent*>(builder.FindComponent(tokens[2]));
    if (list == nullptr)
        return "Error: Component " + tokens[2] + " doesn't exists";
    const std::optional<int> index = ParseIndex(tokens[3]);
    if (!index)
        return child ? "Error: Wrong index " + tokens[3] : "Error: Wrong index" + tokens[3];
    const auto& items = list->GetItemButtons();
    // The sign is tested before the cast, as -1 would become a huge size_t. With three items, 2 is
    // inside and 3 is not; an index outside leaves item null.
    const bool inside = *index >= 0 && static_cast<size_t>(*index) < items.size();
    SmartComponent* item = inside ? items[static_cast<size_t>(*index)].get() : nullptr;
    if (!child)
        return SimulateClick(item);
    if (item == nullptr)
        return "Error: Component not found";
    // Just the first child is tried. No child, or one that is not a SmartComponent, becomes null
    // and so the error reply of SimulateClick.
    return SimulateClick(item->getNumChildComponents() > 0
                             ? dynamic_cast<SmartComponent*>(item->getChildComponent(0))
                             : nullptr);
}

} // namespace

std::string ControllerEditor::RunRemoteCommand(const std::vector<std::string>& tokens)
{
    if (tokens.empty())
        return {};
    const std::string& command = tokens[0];
    JucedUIBuilder* builder = GetUIBuilder(0);
    if (command == "debug_repaint")
    {
        if (JucedViewComp* root = GetViewComponent())
        {
            // Just the word "1" turns debug repaints on; another word, or none, turns them off.
            const bool on = tokens.size() > 1 && tokens[1] == "1";
            const bool was = root->GetDebugRepaints();
            root->SetDebugRepaints(on);
            // The zone marks go with one whole repaint.
            if (was && !on)
                root->repaint();
        }
        return {};
    }
    if (command == "mouse")
    {
        // The words are action, hover state and name, as in "mouse hover true Play". Down and up
        // leave the hover word unread and send half a click each.
        const std::string& action = tokens[1];
        const std::string& name = tokens[3];
        SmartComponent* component = builder != nullptr ? builder->FindComponent(name) : nullptr;
        if (component == nullptr)
            return "Error: Component doesn't exist " + name;
        if (action == "down")
            component->mouseDown(EmptyEvent(component));
        else if (action == "up")
            component->mouseUp(EmptyEvent(component));
        else if (action == "hover")
            component->SetSimulatedHover(tokens[2] == "true");
        else
            return "Error:  Action not found " + action;
        return "Simulated " + action;
    }
    if (command == "click")
    {
        if (builder == nullptr)
            return "Error: UIBuilder not ready yet";
        // Either a keyword or the component's own name, so a component named "textbox" cannot be
        // clicked in the two-word form. A bare click gives an empty form and fails the count check
        // below.
        const std::string form = tokens.size() > 1 ? tokens[1] : std::string();
        if (form == "playlist")
            return ClickPlaylist(*builder, tokens);
        if (form == "smartfilled" || form == "smartfilledchild")
            return ClickSmartFilledItem(*builder, tokens, form == "smartfilledchild");
        if (form == "textbox")
        {
            if (tokens.size() != 4)
                return "Error: incorrect number of arguments in command 'textbox'.\n";
            auto* box = dynamic_cast<JuceBrenvikLib::TextBox*>(builder->FindComponent(tokens[2]));
            if (box == nullptr)
                return "Error: Component " + tokens[2] + " doesn't exists";
            box->SetText(tokens[3]);
            return tokens[2];
        }
        if (tokens.size() != 2)
            return "Error: incorrect number of arguments in command 'click'.\n";
        return SimulateClick(builder->FindComponent(form));
    }
    if (command == "signal")
    {
        if (builder == nullptr)
            return "Error: BaseController or UIBuilder not ready yet";
        const std::string& slot = tokens[1];
        const std::string& name = tokens[2];
        const std::string failure = "Error while sending signal : " + name;
        JuceBrenvikLib::Slots* slots = nullptr;
        try
        {
            // A CException and a null result give the same reply; the exception's reason goes to
            // standard output alone.
            slots = builder->GetShared().GetSlots(name);
        }
        catch (const CException& error)
        {
            std::cout << failure << " - " << error.what() << std::endl;
            return failure;
        }
        if (slots == nullptr)
            return failure;
        // The order matters: Emit reaches the slot only once Connect has succeeded, and Disconnect
        // takes the link off before the source goes out of scope.
        PreActionSource source;
        JuceBrenvikLib::DeclarativeUI::SignalConnector connector(source, *slots);
        if (!connector.Connect(kPreActionSignal, slot))
        {
            BRENVIK_LOG("gui", kLogError, "RemoteController - Couldn't connect signal ", kPreActionSignal,
                        "void");
            BRENVIK_LOG("gui", kLogError, "RemoteController - Couldn't send signal to : ", name);
            return "Error";
        }
        source.Emit();
        connector.Disconnect(kPreActionSignal, slot);
        return slot + name;
    }
    return "Error: Command '" + command + "' not implemented.";
}

} // namespace Brenvik::WrapperLib
