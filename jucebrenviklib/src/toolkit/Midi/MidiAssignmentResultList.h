#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ISRows.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ResultList.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ResultListHeader.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
class IParameterControllerGenerator;
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI

namespace Brenvik::JuceBrenvikLib
{

class IMidiAssignmentManager;
class IParameterController;
class MidiAssignementCC;
class MidiAssignementChannel;
class MidiMinMaxSlider;

// One listed assignment: a parameter and the controller it is learned on.
// A placeholder (cc -1, not pending) is a parameter waiting to be learned.
struct MidiAssignmentRow
{
    MidiAssignmentRow();
    MidiAssignmentRow(MidiAssignmentRow&&) noexcept;
    MidiAssignmentRow& operator=(MidiAssignmentRow&&) noexcept;
    ~MidiAssignmentRow();

    std::unique_ptr<IParameterController> controller;
    int32_t paramId = -1;
    int32_t channel = -1;
    int32_t cc = -1;
    float min = -1.0f;
    float max = -1.0f;
    // The assignment went while one of the row's editors was committing.
    bool pending = false;
    std::unique_ptr<MidiMinMaxSlider> minSlider;
    std::unique_ptr<MidiMinMaxSlider> maxSlider;
    std::unique_ptr<MidiAssignementChannel> channelSelector;
    std::unique_ptr<MidiAssignementCC> ccBox;
};

struct MidiAssignmentListStyle
{
    int sliderMargin = 0;
    juce::Colour sliderTextColour{0xFFFFFFFFu};
    bool controllerEditMode = false;
};

// The learned controller assignments of the current (or, in controller-edit
// mode, the controller's editable) configuration, ordered by channel then
// controller: each row edits its channel, controller and range in place, and
// its menu makes rows absolute or relative, deletes them or gives a row
// another parameter. It follows every change the manager announces; the
// button "Midi Assign From List" starts learning a parameter chosen from a
// menu. A preset load refreshes the view. Menus answer asynchronously.
// Message thread only.
class MidiAssignmentResultList : public ResultList,
                                 public ISRows,
                                 public MidiConfigManager::IListener,
                                 public DeclarativeUI::ISmartComponentListener,
                                 public IPresetManager::IListener
{
public:
    enum RowMenuItem : int
    {
        kAbsoluteItem = 1,
        kRelativeItem,
        kDeleteItem,
        kChangeParameterItem,
    };
    static constexpr int kDeferredUpdateTimer = 2;
    static constexpr int kDeferredUpdateMs = 50;

    // parameterIds lists the parameters the parameter menu offers, in its
    // order, those that are MIDI-assignable. The list listens to
    // presetManager (may be null) while both live, whichever goes first.
    MidiAssignmentResultList(const std::string& name, const SResultListInfos& infos,
                             const MidiAssignmentListStyle& style, IPresetManager* presetManager,
                             IMidiAssignmentManager* manager,
                             DeclarativeUI::IParameterControllerGenerator* generator,
                             std::function<std::vector<uint32_t>()> parameterIds);
    ~MidiAssignmentResultList() override;
    MidiAssignmentResultList(const MidiAssignmentResultList&) = delete;
    MidiAssignmentResultList& operator=(const MidiAssignmentResultList&) = delete;

    // The widget factory's creator for "midiassignmentresultlist".
    static DeclarativeUI::SmartComponent* Create(const XmlNode* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared,
                                                 IPresetManager* presetManager,
                                                 std::function<std::vector<uint32_t>()> parameterIds);

    const std::vector<MidiAssignmentRow>& GetRows() const { return mRows; }
    bool IsControllerEditMode() const { return mStyle.controllerEditMode; }

    // ISRows.
    int GetRowCount() const override { return static_cast<int>(mRows.size()); }
    // Throws CException for a column above 4.
    std::string GetCellText(int row, int column) const override;
    void OnRowsChanged() override { repaint(); }

    // Every assignment of the shown configuration, one row each.
    void Rebuild();
    // The row menu of row as it stands, and what its items do.
    juce::PopupMenu BuildRowMenu(int row) const;
    void RunRowMenuItem(int item, int row);
    void DeleteSelectedRows();
    // The parameter menu: item k is the k-th assignable parameter.
    juce::PopupMenu BuildParameterMenu(std::vector<int32_t>& ids) const;
    void ChangeRowParameter(int row, int32_t paramId);
    void AssignFromList(int32_t paramId);
    // The deferred update of a row told while its own editor committed.
    void RunPendingUpdate();

    // ---- Toolkit, builder and base-list hooks ----
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void UpdateChildrenBounds() override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;
    // Hidden (itself or an ancestor) after being shown: ends learning.
    void visibilityChanged() override;
    void HandleRowClick(int kind, int row, int x, const juce::ModifierKeys& mods) override;
    void timerCallback(int timerId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    // MidiConfigManager::IListener.
    void OnMidiConfigChanged() override { Rebuild(); }
    void OnFallbackConfigLoaded() override
    {
        if (mStyle.controllerEditMode)
            Rebuild();
    }
    void OnMidiLearnParamSelected(int32_t paramId, bool fallback) override;
    void OnMidiAssignmentChanged(int32_t paramId, int32_t cc, int32_t channel, bool fallback, float min,
                                 float max) override;
    void OnMidiAssignmentRangeChanged(int32_t cc, int32_t channel, bool fallback, float min,
                                      float max) override;
    void OnMidiAssignmentRelativeChanged(int32_t, bool) override {}
    void OnMidiConfigReserved() override {}

    // IPresetManager::IListener.
    void OnPresetListChanged() override {}
    void OnPresetLoaded() override;
    void OnPresetManagerDestroyed() override { mPresetManager = nullptr; }

private:
    struct PendingUpdate
    {
        bool set = false;
        int32_t paramId = -1;
        int32_t channel = -1;
        int32_t cc = -1;
        int rowIndex = -1;
    };

    MidiAssignmentRow BuildRow(int32_t paramId, int32_t channel, int32_t cc);
    MidiAssignmentRow BuildPlaceholder(int32_t paramId);
    void PlaceRowEditors(MidiAssignmentRow& row, int index);
    int FindRow(int32_t cc, int32_t channel) const;
    int FindParamRow(int32_t paramId) const;
    void ShowRow(int row);
    void RemoveRow(int row);
    void DropPlaceholders();
    void OpenRowMenu(int row);
    void OpenParameterMenu(std::function<void(int32_t)> chosen);
    // No row hovered, rows laid out where the user scrolled them, and the
    // "ListChanged" signal.
    void RefreshView();

    MidiAssignmentListStyle mStyle;
    IPresetManager* mPresetManager;
    IMidiAssignmentManager* mManager;
    DeclarativeUI::IParameterControllerGenerator* mGenerator;
    std::function<std::vector<uint32_t>()> mParameterIds;
    std::vector<MidiAssignmentRow> mRows;
    DeclarativeUI::SmartComponent* mAssignButton = nullptr;
    PendingUpdate mPending;
    bool mInsideRowClick = false;
    bool mShown = false;
};

// The list's column band: its five titles, no title text.
class MidiAssignmentResultListHeader : public ResultListHeader
{
public:
    MidiAssignmentResultListHeader(const std::string& name, const SResultListInfos& infos);
    static DeclarativeUI::SmartComponent* Create(const XmlNode* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared);
};

} // namespace Brenvik::JuceBrenvikLib
