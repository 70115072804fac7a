#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ISRows.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ResultList.h"
#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{

class Button;
class IUndoSystemGetter;
namespace DeclarativeUI
{
class SShared;
class UIBuilder;
} // namespace DeclarativeUI

// The tooltip cut to keep bytes on a character boundary, with the ellipsis
// appended, once it reaches maximum bytes; a maximum below 4 keeps it whole.
std::string ShortenUndoTooltip(const std::string& text, size_t maximum, size_t keep,
                               const std::string& ellipsis);

// The view XML's "undosystemdisplay": its child buttons "Undo" and "Redo"
// move the undo history one step and name that step in their tooltips;
// "ShowHistory" is wired by the view. Without an undo history it does
// nothing. Message thread only.
class UndoSystemDisplay : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public IUndoSystem::Listener
{
public:
    UndoSystemDisplay(const std::string& name, IUndoSystemGetter* getter);
    ~UndoSystemDisplay() override;

    // Throws CException for a bad "tooltip-max-length".
    static UndoSystemDisplay* Create(const XmlNode* element, const std::string& name,
                                     DeclarativeUI::SShared& shared, DeclarativeUI::UIBuilder& builder);

    void SetTooltipMaxLength(int maximum);

    // Throws CException when a child button is missing.
    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent& e) override;
    void OnUndoSystemChanged() override;

private:
    IUndoSystemGetter* mGetter;
    bool mRegistered = false;
    Button* mUndoButton = nullptr;
    Button* mRedoButton = nullptr;
    Button* mHistoryButton = nullptr;
    size_t mTooltipMaxLength = 150;
    size_t mKeptLength = 147;
    std::string mEllipsis = "...";
};

// The view XML's "undosystemdisplaylist": one row per state of the undo
// history, from "Initial State" to the last step, the current one selected;
// choosing a single row moves the history to it. Message thread only.
class UndoSystemDisplayList : public ResultList, public ISRows, public IUndoSystem::Listener
{
public:
    UndoSystemDisplayList(const std::string& name, IUndoSystemGetter* getter, const SResultListInfos& infos);
    ~UndoSystemDisplayList() override;

    static UndoSystemDisplayList* Create(const XmlNode* element, const std::string& name,
                                         DeclarativeUI::SShared& shared, DeclarativeUI::UIBuilder& builder);

    void SetTextGradient(bool on) { mTextGradient = on; }

    int GetRowCount() const override { return static_cast<int>(mRows.size()); }
    std::string GetCellText(int row, int column) const override;
    void OnRowsChanged() override;

    void NotifySelectionChanged(const std::vector<int>& selection) override;
    void AdjustRowColours(int row, juce::Colour& primary, juce::Colour& secondary) const override;
    void OnUndoSystemChanged() override;

private:
    void EmitListChanged();

    IUndoSystemGetter* mGetter;
    std::vector<std::string> mRows;
    bool mTextGradient = true;
};

} // namespace Brenvik::JuceBrenvikLib
