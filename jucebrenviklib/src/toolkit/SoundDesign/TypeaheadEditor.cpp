/*
 * Suggests parameter names below a text field and writes the picked one into it. A click collects
 * the candidates from the preset manager, ShowMenu filters them by the typed text, and the matches
 * are copied into a popup that is its own desktop window. The popup reports a pick through a
 * callback, while keyboard focus is passed between field and list by keyPressed. Because the popup
 * does not belong to the field's window, a global mouse listener, a focus check and a timer decide
 * when it closes. When a task ends on tab 1, the editor also loads the first preset to process, so
 * that the names come from a matching instrument.
 */
#include "jucebrenviklib/src/toolkit/SoundDesign/TypeaheadEditor.h"

#include <algorithm>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/toolkit/graphics/WindowRepaintRest.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{

TypeaheadPopupMenu::TypeaheadPopupMenu(const std::string& hint) : hintText(hint)
{
    listBox.setModel(this);
    listBox.setColour(juce::ListBox::backgroundColourId, juce::Colour(0x00000000));
    setAlwaysOnTop(true);
    setOpaque(true);
    addAndMakeVisible(listBox);
}

// Nothing is drawn here although the window is opaque: ShowMenu makes it a whole number of rows
// high and paintListBoxItem fills each row.
void TypeaheadPopupMenu::paint(juce::Graphics& /*g*/)
{
}

void TypeaheadPopupMenu::resized()
{
    listBox.setBounds(getLocalBounds());
}

int TypeaheadPopupMenu::getNumRows()
{
    return static_cast<int>(entries.size());
}

void TypeaheadPopupMenu::listBoxItemClicked(int row, const juce::MouseEvent& /*event*/)
{
    if (row < 0 || static_cast<size_t>(row) >= entries.size() || !onPick)
        return;
    // The hint is no parameter name.
    if (entries[static_cast<size_t>(row)] != hintText)
        onPick(entries[static_cast<size_t>(row)]);
}

void TypeaheadPopupMenu::returnKeyPressed(int lastRowSelected)
{
    // The row is -1 when nothing is selected. Unlike a click, Return also hands over the hint
    // text.
    if (lastRowSelected >= 0 && static_cast<size_t>(lastRowSelected) < entries.size() && onPick)
        onPick(entries[static_cast<size_t>(lastRowSelected)]);
}

void TypeaheadPopupMenu::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || static_cast<size_t>(row) >= entries.size())
        return;
    g.fillAll(selected ? juce::Colours::white : juce::Colours::black);
    g.setColour(selected ? juce::Colours::black : juce::Colours::white);
    g.drawText(juce::String(entries[static_cast<size_t>(row)]), 0, 0, width, height,
               juce::Justification::centredLeft, true);
}

TypeaheadEditor::TypeaheadEditor(SoundDesignerModeController* owner) : controller(owner)
{
    // The controller may be null; the field then offers only the hint. A registration made here is
    // undone in the destructor.
    if (controller != nullptr)
        controller->AddObserver(this);
    addAndMakeVisible(textEditor);
    textEditor.addListener(this);
    // The text editor covers the whole component, so its clicks have to be forwarded for mouseDown
    // to see them.
    textEditor.addMouseListener(this, true);
    // JUCE asks key listeners before the component itself, which lets keyPressed take the Down key
    // before the text editor does.
    textEditor.addKeyListener(this);
    textEditor.setTextToShowWhenEmpty("Parameters", juce::Colour(0xFFFFFFFF));
}

TypeaheadEditor::~TypeaheadEditor()
{
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    textEditor.removeMouseListener(this);
    if (controller != nullptr)
        controller->RemoveObserver(this);
    popup.reset();
}

void TypeaheadEditor::ClosePopup()
{
    // Undoes what ShowMenu sets up with a new popup: the window, the timer and the global mouse
    // listener. It is also fine to call with no popup open.
    popup.reset();
    stopTimer();
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
}

// Receives clicks on this component, on the text editor inside it and, once a popup has been
// opened, clicks elsewhere in the application through the global listener. The event's original
// component tells them apart at the end.
void TypeaheadEditor::mouseDown(const juce::MouseEvent& event)
{
    if (controller != nullptr && controller->allSameInstrument)
    {
        controller->SetStatus("Retrieving parameters", MessageKind::Info);
        // The names are fetched anew on each click, so they follow the instrument that is loaded
        // now. If the manager throws midway, the names collected so far are kept and still shown.
        candidates.clear();
        IPresetManager& manager = controller->GetPresetManager();
        try
        {
            for (uint32_t id : manager.GetParameterIds(static_cast<uint32_t>(parameterListIndex), 0))
                candidates.push_back(manager.GetParameterName(id, 0));
        }
        catch (const std::exception& error)
        {
            // No instrument behind the manager: nothing to suggest.
            BRENVIK_LOG("sounddesign", kLogWarning, "no parameter names: ", error.what());
        }
        ShowMenu();
    }
    else
    {
        // No popup opens in this branch. Each click adds one more hint, and they appear only when
        // the text changes and matches them: two clicks and then "PRESS" give two rows.
        candidates.push_back(hintText);
        if (controller != nullptr)
        {
            controller->SetStatus(hintText, MessageKind::Error);
            controller->UpdateInfoBar();
        }
    }
    juce::Component* origin = event.originalComponent;
    // A click outside the field ends the suggestions, even if ShowMenu has just refreshed them.
    if (origin != this && !isParentOf(origin))
        ClosePopup();
}

void TypeaheadEditor::ShowMenu()
{
    matches.clear();
    // Both sides are lowered and the text may sit anywhere in a name: "cUt" finds "Cutoff" and
    // "Filter Cutoff" but not "Resonance". An empty field matches every candidate.
    const std::string needle = ToLowerAscii(textEditor.getText().toStdString());
    for (const std::string& candidate : candidates)
    {
        if (needle.empty() || ToLowerAscii(candidate).find(needle) != std::string::npos)
            matches.push_back(candidate);
    }
    if (matches.empty())
    {
        ClosePopup();
        return;
    }
    // The window is created once and reused while typing; later calls only move, resize and refill
    // it.
    if (popup == nullptr)
    {
        popup = std::make_unique<TypeaheadPopupMenu>(hintText);
        WindowRepaintRest::Wake();
        popup->addToDesktop(juce::ComponentPeer::windowIsTemporary, nullptr);
        popup->setVisible(true);
        // The callbacks may run after the editor has been destroyed, so they hold a SafePointer
        // that then becomes null.
        const juce::Component::SafePointer<TypeaheadEditor> self(this);
        TypeaheadPopupMenu* const made = popup.get();
        popup->onPick = [self, made](std::string picked)
        {
            if (self == nullptr)
                return;
            // Without notification, so the picked name is not taken for typing and does not filter
            // the list again.
            self->textEditor.setText(juce::String(picked), juce::dontSendNotification);
            // The pick comes from inside the popup's own mouse or key
            // handling: it goes once that has returned.
            made->setVisible(false);
            juce::MessageManager::callAsync(
                [self, made]()
                {
                    // The popup may have been closed or replaced before this runs. The raw pointer
                    // is only compared here, not dereferenced, and a newer popup is left alone.
                    if (self != nullptr && self->popup.get() == made)
                        self->popup.reset();
                });
        };
        popup->addKeyListener(this);
        juce::Desktop::getInstance().addGlobalMouseListener(this);
        startTimer(200);
    }
    // A desktop window is placed in screen coordinates, directly below the field. A 200 pixel wide
    // field gives a 500 pixel wide popup; with rows of 22 pixels, 3 matches make it 66 high and 20
    // matches stop at 15 rows, 330 high.
    const juce::Point<int> origin = localPointToGlobal(juce::Point<int>(0, 0));
    const int rows = std::min(static_cast<int>(matches.size()), kMaxRows);
    popup->setBounds(origin.x, origin.y + getHeight(), static_cast<int>(getWidth() * 2.5),
                     static_cast<int>(static_cast<double>(popup->listBox.getRowHeight()) * rows));
    // The entries must be in place before updateContent, which asks getNumRows for the new count.
    // The repaint covers a list whose texts changed but whose length did not.
    popup->entries = matches;
    popup->listBox.updateContent();
    popup->listBox.repaint();
}

void TypeaheadEditor::textEditorTextChanged(juce::TextEditor& /*editor*/)
{
    ShowMenu();
}

bool TypeaheadEditor::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    if (origin == &textEditor)
    {
        // Only a plain Down leaves the field; returning false lets the text editor handle the
        // rest. Down counts as handled even with no popup open.
        if (key.getKeyCode() != juce::KeyPress::downKey || key.getModifiers().isAnyModifierKeyDown())
            return false;
        if (popup != nullptr)
        {
            popup->toFront(true);
            popup->listBox.grabKeyboardFocus();
            popup->listBox.selectRow(0, false, true);
        }
        return true;
    }
    // Keys that the list did not use arrive here. Focus goes back to the field and the same key is
    // passed on, so typing continues without losing a character.
    if (popup != nullptr && origin == popup.get())
    {
        textEditor.toFront(true);
        textEditor.grabKeyboardFocus();
        return textEditor.keyPressed(key);
    }
    return false;
}

void TypeaheadEditor::focusLost(FocusChangeType /*cause*/)
{
    if (popup == nullptr)
        return;
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    // Focus that moved into the popup keeps it open; otherwise pressing Down would close the list
    // it had just entered.
    if (focused != popup.get() && !popup->isParentOf(focused))
        popup.reset();
}

void TypeaheadEditor::timerCallback()
{
    // The popup is always on top, so it would cover other applications once this one is in the
    // background.
    if (!juce::Process::isForegroundProcess())
    {
        ClosePopup();
        return;
    }
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && (focused == this || isParentOf(focused)))
        return;
    if (popup != nullptr && focused != nullptr && (focused == popup.get() || popup->isParentOf(focused)))
        return;
    // Reached when focus is neither in the field nor in the popup, including when no component has
    // it.
    ClosePopup();
}

void TypeaheadEditor::resized()
{
    textEditor.setBounds(getLocalBounds());
}

void TypeaheadEditor::OnTaskEnded(const int32_t& tab)
{
    if (tab != 1 || controller == nullptr || !controller->allSameInstrument)
        return;
    // Called from the information bar's timer: nothing may leave it.
    try
    {
        const std::vector<PresetDataId> presets = controller->GetPresetsToProcess();
        // With no presets the loaded instrument stays as it is.
        if (presets.empty())
            return;
        IPresetManager& manager = controller->GetPresetManager();
        if (!manager.BrowserHooks().HasPresetBrowser())
            throw std::runtime_error(SoundDesignerModeController::kNoBrowserController);
        PresetBrowserController& browser = manager.GetPresetBrowserController();
        // The suggestions come from the loaded instrument: it follows the
        // presets that Check compared.
        const std::string path = browser.FindPresetFilePath(presets.front());
        // Loading is skipped when no path was found or when that preset is already the current
        // one.
        if (!path.empty() && path != manager.GetCurrentPresetPath())
            browser.LoadPresetFromPath(PresetLoadOrigin::kImmediate, 0, path, PresetLoadFlags::kNone);
    }
    catch (const std::exception& error)
    {
        controller->SetStatus(error.what(), MessageKind::Error);
    }
}

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
