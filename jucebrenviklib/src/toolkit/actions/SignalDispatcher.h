#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
}

// An editor action between senders and the slots of its targets: a call of
// one of its slots is passed on to the targets, routed by index, broadcast,
// combined by a logic gate, re-indexed or stripped of its arguments,
// according to its mode. Message thread only.
class SignalDispatcher : public DeclarativeUI::ISmartComponentListener, public Slots, public Signals
{
public:
    struct DispatchTarget
    {
        // Not owned; null for an empty target, which only takes an index.
        Slots* slots = nullptr;
        std::string componentName;
        std::string slotDescription;
        // A boost signal of the mode's target signature; null until the
        // targets are connected, and again when this one could not be.
        std::shared_ptr<void> signal;
    };

    SignalDispatcher(const std::string& name, const std::string& mode, unsigned int nbGeneratedSlots,
                     const std::vector<std::string>& arguments);
    ~SignalDispatcher() override = default;

    // Builds a dispatcher from its "signal_dispatcher" element (a const
    // XmlNode*); throws CException on any fault of the description. The
    // caller owns the result.
    static SignalDispatcher* Create(const void* node, const std::string& name,
                                    DeclarativeUI::SShared& shared);

    void AddDispatchTarget(Slots* slots, const std::string& componentName,
                           const std::string& slotDescription);
    // Checks the mode's constraints, creates and connects the target signals
    // and registers the mode's slots.
    void CheckAndRecordSlots();

    void SetAlwaysEvaluateAndSignal(bool always) { mAlwaysEvaluateAndSignal = always; }
    const std::string& GetMode() const { return mType; }
    const std::vector<DispatchTarget>& GetTargets() const { return mTargets; }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

private:
    template <typename Sig> void ConnectChildrenSignals(SignalType tag);
    template <typename Sig, typename... Args> void EmitOn(DispatchTarget& target, const Args&... args);
    template <typename Sig, typename... Args> void EmitOnAll(const Args&... args);
    void RegisterGeneratedSlots();
    void RegisterSignalAllSlots();
    void RegisterLogicSlots();
    void RegisterReindexSlots();
    void RegisterDropSlots();
    void SetLogicInput(size_t input, int32_t value);
    // The re-indexed value of index; empty when nothing is to be emitted.
    std::optional<int32_t> ReindexValue(int index, const char* modeText);
    void CheckArgumentsValid();

    std::string mType;
    unsigned int mNbGeneratedSlots = 0;
    bool mEnabled = true;
    std::vector<std::string> mArguments;
    std::vector<DispatchTarget> mTargets;
    std::vector<int32_t> mLogicInputs;
    bool mAlwaysEvaluateAndSignal = false;
    int32_t mLastInt = 0;
    std::string mLastString;
    std::string mLastStringIntText;
    int32_t mLastStringIntValue = 0;
    double mLastDoubleA = 0.0;
    double mLastDoubleB = 0.0;
    double mLastDouble = 0.0;
    bool mHasLastValue = false;
    // The Reindex arguments read once at creation; empty for "_".
    std::vector<std::optional<int32_t>> mReindexValues;
};

} // namespace Brenvik::JuceBrenvikLib
