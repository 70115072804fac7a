#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/Midi/MidiAssignable.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class IParameterControllerGenerator;
class SShared;
} // namespace DeclarativeUI

class IMidiAssignmentManager;
class IParameterController;
struct ParametersAttributes;

// One line of a tooltip box.
struct TooltipLine
{
    int32_t paramId = -1;
    std::string title;
    std::string text;
    uint32_t colour = 0x00FFFFFFu;
    // Highlighted: sliders set it on the line of the parameter under the
    // pointer; the tooltip boxes' own users set it too.
    bool flag = false;
    std::string value;
    std::string name;
};

// One bound parameter of a binding.
struct ParamControllerEntry
{
    // Marked entries receive the broadcast writes and are the ones reported.
    bool notify = false;
    // Kept apart so that the controller's link to it survives the vector
    // growing; declared before the controller, which dies first.
    std::unique_ptr<MidiAssignable> midiAssignable;
    // Null when paramId is -1.
    std::unique_ptr<IParameterController> controller;
    int32_t paramId = -1;
};

// Binds a widget (or a non-visual editor action) to an ordered list of
// parameters: one parameter controller per bound id, made by the editor's
// generator, through which every read and write goes. It keeps the entry the
// widget shows, the marked entries that writes reach, the parameter tooltip
// settings and an optional macro parameter. With an owning component it
// offers that component the parameter signals and slots.
//
// A widget derives from SmartComponent first and from this second, so that
// the component exists while the binding is built and destroyed. Message
// thread only.
class IViewControlled : public DeclarativeUI::IRegisterSignalSlotListener
{
public:
    // paramIds may be empty (the list is then built by InitFromXML);
    // otherwise Init runs and its exceptions pass on. generator and
    // component are not owned.
    IViewControlled(DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& paramIds, DeclarativeUI::SmartComponent* component);
    // A binding without generator, list or component, for controllers' tests.
    IViewControlled();
    ~IViewControlled() override;
    IViewControlled(const IViewControlled&) = delete;
    IViewControlled& operator=(const IViewControlled&) = delete;

    bool onSmartComponentSignalRegistered(DeclarativeUI::SmartComponent* component,
                                          const std::string& name) override;
    bool onSmartComponentSlotRegistered(DeclarativeUI::SmartComponent* component,
                                        const std::string& name) override;

    // ---- Called by the parameter controllers ----
    // Updates the view from the model: paramId's value reached the view, or
    // the current entry changed; kNoParamId when no parameter is current.
    virtual void ParamChanged(uint32_t paramId) = 0;
    // Shows a value that is not stored (-1 clears a shown assignment).
    virtual void ShowDisplayValue(uint32_t paramId, float value);
    // The widget's own text of the value: the stored value with six
    // decimals unless the widget formats it.
    virtual std::string GetWidgetValueText(uint32_t paramId);
    // The macro parameter's controller; null without one.
    virtual IParameterController* GetCurrentListController();
    // The controllers of the marked entries, null for the other entries.
    virtual const std::vector<IParameterController*>& GetParamList();

    // The widget stores the value it shows.
    virtual void SetValue(double) {}

    // ---- The current parameter ----
    // paramId -1 asks for the current entry; with a current entry its
    // parameter answers whatever id is given (see GetParameterController).
    virtual int32_t GetParamNumber(int32_t paramId = -1);
    virtual std::string GetParamName(int32_t paramId = -1);
    virtual std::string GetParamDisplayName(int32_t paramId = -1);
    virtual std::string GetParamValueString(int32_t paramId = -1);
    virtual const std::string& GetParamDescription(int32_t paramId = -1);
    virtual const std::vector<std::string>& GetParamItemList(int32_t paramId = -1);
    virtual float GetParamDefaultValue(int32_t paramId = -1);
    virtual bool IsParamDiscrete(int32_t paramId = -1);
    virtual int32_t GetParamNbDiscreteValues(int32_t paramId = -1);

    // ---- The marked entries ----
    virtual std::vector<std::string> GetNotifiedParamNames();
    virtual std::vector<std::string> GetNotifiedParamValueTexts();
    virtual std::vector<float> GetNotifiedParamValues();

    // ---- Tooltips ----
    // The "param-tooltip-name" text, else the parameter's display name.
    virtual std::string GetTooltipName(int32_t paramId = -1);
    virtual int32_t GetTooltipParamId() { return -1; }
    // Name and value of the current parameter.
    virtual void GetTooltipLines(std::vector<TooltipLine>& lines);
    // Name and description, for the message bar.
    virtual void GetDescriptionTooltipLines(std::vector<TooltipLine>& lines);

    // The list entry at index now holds paramId.
    virtual void OnParamIdSetAtIdx(size_t index, int32_t paramId);

    // ---- Writes ----
    virtual void SetNotifiedParamsValue(bool notify, float value);
    virtual void SetNotifiedParamsData(const void* data, uint32_t size, bool notify);
    virtual void SetParamValue(int32_t paramId, bool notify, float value);
    virtual void SetParamData(int32_t paramId, const void* data, uint32_t size, bool notify);
    // The text cut or padded with zero bytes to the parameter's data size.
    virtual void SetParamString(int32_t paramId, const std::string& text, bool notify);
    virtual void SetParamDiscreteIndex(int32_t paramId, int32_t index, bool notify);
    // Every bound parameter, marked or not, back to its default.
    virtual void ResetAllParams(bool notify);

    // Builds the entries of paramIds after the existing ones; only the first
    // valid id is marked. Throws without generator or ids.
    void Init(const std::vector<uint32_t>& paramIds);
    // Reads the binding's attributes of node; with rebind and ids in
    // attributes, rebuilds the list from them, keeps the default parameter
    // current and tells the widget.
    void InitFromXML(const XmlNode* node, const std::string& componentName, DeclarativeUI::SShared& shared,
                     const ParametersAttributes& attributes, bool rebind);

    // The current parameter's controller (see the class comment); throws
    // when that entry has none.
    IParameterController& GetParameterController(int32_t paramId = -1);
    // The controller of entry index; throws when there is none.
    IParameterController& GetParameterControllerAt(size_t index);
    // Null, silently, for an index outside the list or an unbound entry:
    // for actions that must never fall back on another parameter.
    IParameterController* FindControllerAt(size_t index) const;
    // -1, logged, for an index outside the list.
    int32_t GetParamIdFromIdx(int32_t index) const;
    // The first entry with paramId; -1, logged, when none.
    int32_t GetParamIdxFromId(int32_t paramId) const;
    // The controller bound to paramId itself, whatever entry is current;
    // null, silently, when no entry binds it.
    IParameterController* FindBoundController(int32_t paramId) const;

    // Shows entry index and makes it the only marked one.
    void SwitchParamIdx(int32_t index);
    void SetNotifyAtIdx(int32_t index, bool on);
    // Binds entry index to paramId (-1 unbinds it); with notify the widget
    // is told.
    void SetParamIdAtIdx(size_t index, int32_t paramId, bool notify);
    // Moves every bound entry by delta (or by deltaOf(index)), as the
    // editor's parameter-block selection does.
    void OffsetParamIds(int32_t delta);
    void OffsetParamIds(const std::function<int32_t(size_t)>& deltaOf);
    // Tells the widget about every bound parameter, in ascending id order.
    void RefreshAllParameters();

    // Gives every entry's MIDI-learn state the assignment manager, as
    // InitFromXML does: a widget bound in code calls it itself, else it
    // shows no learn overlay.
    void SetMidiAssignmentManager(IMidiAssignmentManager* manager);
    // The MIDI-learn state of the first entry with paramId, else of the
    // first entry; throws on an empty list.
    MidiAssignable& GetMidiAssignable(int32_t paramId);
    // Throw when the current parameter is not discrete, or does not have
    // count values; factories of discrete widgets call them while building.
    void CheckParameterIsDiscrete(int32_t paramId);
    void CheckDiscreteValuesCount(int32_t paramId, int32_t count);

    const std::vector<ParamControllerEntry>& GetEntries() const { return mControllers; }
    int32_t GetCurrentIdx() const { return mCurrentIdx; }
    bool HasController() const { return mHasController; }
    IParameterController* GetMacroController() const { return mMacroController.get(); }
    DeclarativeUI::SmartComponent* GetComponent() const { return mComponent; }

    bool IsTooltipEnabled() const { return mTooltipEnabled; }
    void SetTooltipEnabled(bool enabled) { mTooltipEnabled = enabled; }
    bool IsTooltipPopup() const { return mTooltipPopup; }
    void SetTooltipPopup(bool popup) { mTooltipPopup = popup; }
    bool IsTooltipDesc() const { return mTooltipDesc; }
    void SetTooltipDesc(bool desc) { mTooltipDesc = desc; }
    uint32_t GetTooltipColour() const { return mTooltipColour; }

    // "No parameter is current", as the controllers' unsigned ids write -1.
    static constexpr uint32_t kNoParamId = 0xFFFFFFFFu;
    // The UI library's "no colour set".
    static constexpr uint32_t kDefaultTooltipColour = 0x00FFFFFFu;

protected:
    // Created on the first request by name; widgets emit them when they take
    // a new value from the model.
    std::unique_ptr<boost::signals2::signal<void(double)>> mParameterValueChangedSignal;
    std::unique_ptr<boost::signals2::signal<void(int, float)>> mParameterValueChangedWithParamIdSignal;
    std::unique_ptr<boost::signals2::signal<void(int)>> mDiscreteParameterValueChangedSignal;

    int32_t mCurrentIdx = -1;
    std::vector<ParamControllerEntry> mControllers;
    std::unique_ptr<IParameterController> mMacroController;
    std::string mTooltipName;
    bool mTooltipEnabled = true;
    bool mTooltipPopup = false;
    bool mTooltipDesc = true;
    bool mHasController = false;
    uint32_t mTooltipColour = kDefaultTooltipColour;
    DeclarativeUI::IParameterControllerGenerator* mGenerator = nullptr;
    DeclarativeUI::SmartComponent* mComponent = nullptr;

private:
    std::string ComponentName() const;
    void RecomputeHasController();
    // Gives entry its controller of paramId (moved when it has one) and
    // links the two for MIDI learn.
    void BindEntry(ParamControllerEntry& entry, int32_t paramId);
    void UnbindEntry(ParamControllerEntry& entry);
    // Tells the widget about the entry at mCurrentIdx, or about none.
    void ShowCurrentEntry();

    // GetParamList's answer, rebuilt on each call.
    std::vector<IParameterController*> mParamListView;
};

} // namespace Brenvik::JuceBrenvikLib
