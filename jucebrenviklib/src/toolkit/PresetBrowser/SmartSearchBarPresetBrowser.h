#pragma once

#include <memory>
#include <string>

#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartSearchBar.h"

namespace Brenvik::JuceBrenvikLib
{

class ActiveFiltersComponent;
class PresetBrowserController;
class SearchResultComponent;
class SearchResultDialog;

// The preset browser's search field: while the user types it shows under
// itself the result dialog's chips of the matching types, subtypes, styles
// and banks; a chosen chip becomes a filter, Return without one keeps the
// text as a name search. The arrow keys move between the text, the chips
// and the active-filters strip. Element "smartsearchbarpresetbrowser".
// Message thread only.
class SmartSearchBarPresetBrowser : public SmartSearchBar
{
public:
    SmartSearchBarPresetBrowser(const std::string& name, const STextBoxAttribute& attributes,
                                juce::Component* host, PresetBrowserController& controller);
    ~SmartSearchBarPresetBrowser() override;

    static SmartSearchBarPresetBrowser* Create(const XmlNode* node, const std::string& name,
                                               DeclarativeUI::SShared& shared,
                                               PresetBrowserController& controller);

    // Makes the chip an active filter and empties the text.
    void ApplyFilterResult(SearchResultComponent& chip);
    SearchResultDialog* GetResultDialog() const { return mResultDialog; }
    // "Currently no active filters." or the count and names.
    std::string GetActiveFiltersText() const;
    // The suggestions go, as after a pick in the result list.
    void CloseDialog();

    bool keyPressed(const juce::KeyPress& key) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    // A click beside the bar while its text is typed ends the typing, and the
    // suggestions go with it.
    void SetValidateOnFocusLost(bool validate) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void UpdateEditorTitle() override;

protected:
    void OnSearchRefresh() override;
    void OnValidate() override;

private:
    class EditorKeys;
    void EditorRemade() override;
    void ShowResultsForText();
    void EmitValidated();
    // Focuses the first (right) or last chip of the active-filters strip.
    void MoveToActiveFilters(bool right);
    static void Announce(const std::string& text);

    std::unique_ptr<VoidSignal> mFilterValidatedVoid;
    std::unique_ptr<IntSignal> mFilterValidated;
    std::unique_ptr<VoidSignal> mDeleteKeyPressed;
    std::unique_ptr<EditorKeys> mEditorKeys;
    SearchResultDialog* mResultDialog = nullptr;
    juce::Component* mHost = nullptr;
    PresetBrowserController& mController;
};

} // namespace Brenvik::JuceBrenvikLib
