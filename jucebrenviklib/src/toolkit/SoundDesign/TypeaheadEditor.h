#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/core/SoundDesign/SoundDesignerModeController.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{

// The suggestions of a typeahead field: a temporary desktop window with a
// list of texts.
class TypeaheadPopupMenu : public juce::Component, public juce::ListBoxModel
{
public:
    explicit TypeaheadPopupMenu(const std::string& hint);

    void paint(juce::Graphics& g) override;
    void resized() override;
    int getNumRows() override;
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override;
    void returnKeyPressed(int lastRowSelected) override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;

    std::function<void(std::string)> onPick;
    juce::ListBox listBox;
    std::vector<std::string> entries;
    std::string hintText;
};

// A one-line field that suggests the loaded instrument's parameter names
// while they are typed, once Check found one instrument in the presets.
class TypeaheadEditor : public juce::Component,
                        public juce::TextEditor::Listener,
                        public juce::KeyListener,
                        public juce::Timer,
                        public ObserverSoundDesigner
{
public:
    static constexpr const char* kHint = "Press Check ! The instrument must be the same for all presets";
    static constexpr int kMaxRows = 15;

    explicit TypeaheadEditor(SoundDesignerModeController* controller);
    ~TypeaheadEditor() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void timerCallback() override;
    using juce::Component::keyPressed;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    void OnTaskEnded(const int32_t& tab) override;
    void Notify() override {}

    // Filters the candidates by the field's text and opens, moves or closes
    // the popup.
    void ShowMenu();

    juce::TextEditor& GetTextEditor() { return textEditor; }
    TypeaheadPopupMenu* GetPopup() const { return popup.get(); }
    const std::vector<std::string>& GetMatches() const { return matches; }
    const std::vector<std::string>& GetCandidates() const { return candidates; }
    void SetParameterListIndex(int32_t index) { parameterListIndex = index; }

private:
    void ClosePopup();

    std::vector<std::string> matches;
    std::unique_ptr<TypeaheadPopupMenu> popup;
    std::vector<std::string> candidates;
    juce::TextEditor textEditor;
    SoundDesignerModeController* controller;
    std::string hintText = kHint;
    int32_t parameterListIndex = 1;
};

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
