#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/BasicMultiPointEnvelopEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBoxControlled.h"
#include "wrapperlib/src/core/Macros/MappingViews.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/editor/Macros/ParamSelector.h"

namespace Brenvik::WrapperLib
{

// The editor's list of one macro's destinations ("Macro Edited" chooses the
// macro): per destination a toggle button with its name, the mapping's
// minimum and maximum knobs and its response curve; beside them the macro
// widgets of the editor, bound to the current slot's macros and enabled
// while a macro has a destination. Rows are selected by their buttons' state.
// The manager points back to the panel while it exists. Message thread only.
class MacroContentPanel : public JuceBrenvikLib::DeclarativeUI::SmartComponent,
                          public JuceBrenvikLib::DeclarativeUI::ISmartComponentListener,
                          public IMacroPanelView
{
public:
    template <typename T> using Ptr = juce::Component::SafePointer<T>;

    // The widgets of one destination, all found at build time.
    struct DestinationRow
    {
        Ptr<JuceBrenvikLib::Button> mButton;
        Ptr<JuceBrenvikLib::ISlider> mMinSlider;
        Ptr<JuceBrenvikLib::ISlider> mMaxSlider;
        Ptr<JuceBrenvikLib::ISlider> mMacroViewSlider;
        Ptr<JuceBrenvikLib::BasicMultiPointEnvelopEditor> mMacroEnv;
    };
    // The editor's widgets of one macro; each may be missing.
    struct MacroRow
    {
        Ptr<JuceBrenvikLib::ISlider> mMacroKnob;
        Ptr<JuceBrenvikLib::TextBoxControlled> mNameBox;
        Ptr<JuceBrenvikLib::ISlider> mToolbarSlider;
        Ptr<JuceBrenvikLib::ISlider> mInfoKnob;
    };

    MacroContentPanel(const std::string& name, ParamMappingMgr& mgr);
    ~MacroContentPanel() override;

    // The panel registered with the manager; null while there is none.
    static MacroContentPanel* Of(const ParamMappingMgr& mgr);

    // Finds the rows' widgets once the whole view is built. Throws
    // CException for a missing widget, leaving the panel unbuilt.
    void InitAfterAllGUILoaded(JuceBrenvikLib::DeclarativeUI::SShared& shared) override;
    void ShowingChanged(bool showing) override;
    // Envelope edits are one host gesture on the mapping's minimum.
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    // Cmd+A selects or deselects every row; Backspace and Delete remove the
    // selected destinations.
    bool keyPressed(const juce::KeyPress& key) override;

    void onSmartComponentClicked(JuceBrenvikLib::DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(JuceBrenvikLib::DeclarativeUI::SmartComponent* component) override;

    // The macro widgets' bindings and enabled states; the destinations too
    // while the panel shows.
    void RefreshMacroRows() override;
    // The rows of the edited macro's destinations.
    void RefreshDestinations() override;
    // The "QuitAssignMode" slot: assign mode off and no assign target.
    void QuitAssignMode() override;
    // QuitAssignMode without the refresh.
    void ResetAssignState();
    // The add-destination button is on exactly while assign mode is.
    void ShowAssignMode(bool on) override;
    // Before the manager forgets a part's mappings: the rows go back to the
    // main slot's macro.
    void OnSlotCleared(uint32_t slot) override;

    const std::vector<DestinationRow>& GetDestinationRows() const { return mDestinationRows; }
    const std::vector<MacroRow>& GetMacroRows() const { return mMacroRows; }
    JuceBrenvikLib::Button* GetAddDestination() const { return mAddDestination; }
    int32_t GetAnchorRow() const { return mAnchorRow; }
    bool IsBuilt() const { return mBuilt; }
    // The "Delete" menu of a row goes through this; tests put their own in.
    void SetMenuPresenter(ParamSelector::MenuPresenter presenter) { mMenuPresenter = std::move(presenter); }

    boost::signals2::signal<void()> mOpenMacroPanel;
    boost::signals2::signal<void()> mCloseMacroPanel;
    boost::signals2::signal<void(int)> mOpenEditViewPanel;

private:
    // Leaves the widgets found at the last build.
    void ForgetWidgets();
    void BuildRows(JuceBrenvikLib::DeclarativeUI::SShared& shared);
    void OnAddDestinationClicked();
    void OnRowPopupClick(size_t row);
    void DeleteRow(size_t row);
    void OnRowSelectionClick(size_t row, const juce::ModifierKeys& mods);
    // Removes the mappings of every selected row among the first count.
    void DeleteSelectedRows(const ParamMappingMgr::MappingEntry& entry, size_t count);
    void BindRow(const DestinationRow& row, const ParamMappingMgr::MappingEntry& entry, size_t k,
                 bool stepsFirst);
    void BindMacroRow(const MacroRow& row, const ParamMappingMgr::SlotMappingState& state, size_t i);
    void SetRowOn(size_t row, bool on);
    bool IsRowOn(size_t row) const;
    // The row whose button is component; none when it is no row's.
    std::optional<size_t> FindRow(const JuceBrenvikLib::DeclarativeUI::SmartComponent* component) const;
    void EditGesture(const juce::MouseEvent& event, bool begin);
    float ReadFloat(const ParamInterface* parameter) const;
    template <typename F> void Guard(const char* where, F&& body);

    ParamMappingMgr& mMappingMgr;
    bool mBuilt = false;
    bool mBusy = false;
    Ptr<JuceBrenvikLib::Button> mAddDestination;
    int32_t mAnchorRow = -1;
    std::vector<DestinationRow> mDestinationRows;
    std::vector<MacroRow> mMacroRows;
    // The envelope editors the panel listens to the mouse of.
    std::vector<Ptr<juce::Component>> mWatchedEditors;
    ParamSelector::MenuPresenter mMenuPresenter;
};

} // namespace Brenvik::WrapperLib
