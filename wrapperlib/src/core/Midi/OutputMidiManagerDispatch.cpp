#include <algorithm>
#include <chrono>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "wrapperlib/src/core/Midi/MidiOutputPorts.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{

namespace
{

// How long a control's own move holds back values sent to it.
constexpr std::chrono::nanoseconds kSendInterval = std::chrono::milliseconds(50);

// The takeover a control bound to a learned parameter uses: the knob's
// own position picks the value up.
constexpr int32_t kKnobTakeover = 4;

// The action types whose values are sent again on request.
bool IsResentType(OutputMessageType type)
{
    return type == OutputMessageType::kSetValue || type == OutputMessageType::kSetLed ||
           type == OutputMessageType::kSetValueWide || type == OutputMessageType::kSetProperty;
}

bool PortMatches(const ControllerDescription& description, const std::string& port,
                 const std::string& described)
{
    return port == described || (description.substr && port.find(described) != std::string::npos);
}

int IndexOf(const std::vector<std::string>& names, const std::string& name)
{
    const auto found = std::find(names.begin(), names.end(), name);
    return found != names.end() ? static_cast<int>(found - names.begin()) : -1;
}

} // namespace

ControllerDescription* OutputMidiManager::CurrentDescription()
{
    for (ControllerDescription& controller : mControllers)
    {
        if (controller.name == mCurrentControllerName)
            return &controller;
    }
    return nullptr;
}

bool OutputMidiManager::SelectController(const std::string& name)
{
    std::string inputName;
    std::string outputName;
    return SetCurrentController(FindController(name), mPortFactory->GetPortNames(), inputName, outputName) !=
           0;
}

int OutputMidiManager::SetCurrentController(const ControllerDescription& description,
                                            const std::vector<std::string>& portNames, std::string& inputName,
                                            std::string& outputName)
{
    BRENVIK_LOG("midi", kLogNotice, "OutputMidiManager::SetCurrentController ", description.name);
    // Selecting the current controller again keeps its port.
    if (mOutputPort != nullptr && description.name == mCurrentControllerName && inputName.empty() &&
        outputName.empty() && IndexOf(portNames, mOutputName) >= 0)
    {
        inputName = mInputName;
        outputName = mOutputName;
    }
    const ControllerDescription& target = description;
    RunCloseActions(FindController(mCurrentControllerName));
    // A keyboard that shows the plug-in's screens goes back to its own; the
    // tick below still sends that to it.
    if (mController != nullptr)
        if (OutputHWManager* hardware = mController->GetHardwareControls().GetOutputHWManager())
            hardware->GetParts().ResetSabrel3Display();
    TimerCallback();
    StopTimer();
    mPendingAsyncValues.clear();
    mLastSentValues.clear();
    mCurrentControllerName = target.name;
    mInputName.clear();
    mOutputName.clear();
    CloseOutputPort();
    mPatchIdSetValues = target.patchIdSetValues;
    mPatchIdGlobal = target.patchIdGlobal;

    int status = 2;
    if (target.openOutput && !target.outputNames.empty())
    {
        int index = -1;
        if (!outputName.empty())
            index = IndexOf(portNames, outputName);
        else
        {
            // The last matching port wins.
            for (const std::string& port : portNames)
            {
                BRENVIK_LOG("midi", kLogNotice,
                            "OutputMidiManager::SetCurrentController Device found: ", port);
                for (size_t k = 0; k < target.outputNames.size(); ++k)
                {
                    if (PortMatches(target, port, target.outputNames[k]))
                    {
                        outputName = port;
                        index = IndexOf(portNames, port);
                    }
                    if (k < target.inputNames.size() && PortMatches(target, port, target.inputNames[k]))
                        inputName = port;
                }
            }
        }
        mOpenedPortName = outputName;
        status = SetMidiOutput(target, inputName, outputName, index);
    }
    if (mControllerNameHandler)
        mControllerNameHandler(target.name);
    return status;
}

int OutputMidiManager::SetMidiOutput(const ControllerDescription& description, const std::string& inputName,
                                     const std::string& outputName, int index)
{
    if (index < 0)
    {
        if (mBrowserModeHandler)
            mBrowserModeHandler(0);
        return 2;
    }
    mInputName = inputName;
    mOutputName = outputName;
    if (!OpenOutputPort(index, outputName))
    {
        BRENVIK_LOG_AT("midi", kLogError, "OutputMidiManager::SetMidiOutput ", mOutputName,
                       " Failed to open device");
        return 0;
    }
    BRENVIK_LOG("midi", kLogNotice, "OutputMidiManager::SetMidiOutput ", mOutputName, " open device");
    RunInitActions(description);
    return 1;
}

bool OutputMidiManager::SelectControllerByMidiInput(const std::string& inputName)
{
    const std::vector<std::string> ports = mPortFactory->GetPortNames();
    for (const ControllerDescription& controller : mControllers)
    {
        for (size_t k = 0; k < controller.inputNames.size() && k < controller.outputNames.size(); ++k)
        {
            if (!PortMatches(controller, inputName, controller.inputNames[k]))
                continue;
            std::string outputName = controller.outputNames[k];
            if (controller.substr)
            {
                const auto port = std::find_if(ports.begin(), ports.end(),
                                               [&outputName](const std::string& name)
                                               { return name.find(outputName) != std::string::npos; });
                outputName = port != ports.end() ? *port : inputName;
            }
            std::string input = inputName;
            SetCurrentController(controller, ports, input, outputName);
            return true;
        }
    }
    return false;
}

void OutputMidiManager::CloseControllerByMidiInput(const std::string& inputName)
{
    for (const ControllerDescription& controller : mControllers)
    {
        const bool hasInput =
            std::any_of(controller.inputNames.begin(), controller.inputNames.end(),
                        [&](const std::string& name) { return PortMatches(controller, inputName, name); });
        if (hasInput && controller.name == mCurrentControllerName)
        {
            RunCloseActions(controller);
            return;
        }
    }
}

void OutputMidiManager::GetConnectedControllerNames(std::vector<std::string>& names)
{
    const std::vector<std::string> ports = mPortFactory->GetPortNames();
    for (const std::string& port : ports)
        BRENVIK_LOG("midi", kLogNotice, "Device found : ", port);
    for (const ControllerDescription& controller : mControllers)
    {
        for (const std::string& output : controller.outputNames)
        {
            for (const std::string& port : ports)
            {
                if (PortMatches(controller, port, output))
                    names.push_back(controller.name);
            }
        }
    }
}

std::string OutputMidiManager::GetMidiInputName() const
{
    if (!mInputName.empty())
        return mInputName;
    const ControllerDescription& current = FindController(mCurrentControllerName);
    return current.inputNames.empty() ? std::string() : current.inputNames.front();
}

std::string OutputMidiManager::GetMidiOutputName() const
{
    if (!mOutputName.empty())
        return mOutputName;
    const ControllerDescription& current = FindController(mCurrentControllerName);
    return current.outputNames.empty() ? std::string() : current.outputNames.front();
}

void OutputMidiManager::RegisterParamListeners(ParamListenerRegistry& registry)
{
    mListenedParams.clear();
    for (const ControllerDescription& controller : mControllers)
    {
        for (const auto& [id, action] : controller.paramActions)
            mListenedParams.insert(id);
    }
    for (const uint32_t id : mListenedParams)
        registry.AddListener(id, this);
    mListenerRegistry = &registry;
}

void OutputMidiManager::SendCurrentValues()
{
    ControllerDescription* current = CurrentDescription();
    if (current == nullptr || !mParamValueReader)
        return;
    auto resend = [this, current](const OutputAction& action)
    {
        if (action.mParamId == OutputAction::kNoParam || !IsResentType(action.mType))
            return;
        const std::optional<ParamValue> value = mParamValueReader(action.mParamId);
        if (!value)
            return;
        // Sent even when unchanged: the controller may have lost its state.
        if (current->sleepBetweenMessages)
            mPendingAsyncValues.emplace_back(action.mParamId, *value);
        else
            ExecuteAction(action, *value);
    };
    for (const auto& [id, action] : current->paramActions)
        resend(action);
    for (const auto& [cc, action] : current->ccActions)
        resend(action);
    if (current->sleepBetweenMessages)
    {
        StopTimer();
        StartTimer();
    }
}

void OutputMidiManager::BindAssignedParams(JuceBrenvikLib::IMidiAssignmentManager& manager, int32_t cc)
{
    const JuceBrenvikLib::MidiAssignmentConfig& config = manager.GetCurrentMidiConfig(false);
    ControllerDescription* current = CurrentDescription();
    if (current == nullptr)
        return;
    for (auto& [number, control] : current->ccActions)
    {
        if (cc != -1 && cc != number)
            continue;
        // The control's number on MIDI channel 1.
        const auto found =
            number >= 0 && number < JuceBrenvikLib::MidiAssignmentConfig::kNbControllersPerChannel
                ? config.GetCCAssignments().find(number)
                : config.GetCCAssignments().end();
        if (found == config.GetCCAssignments().end() || found->second.paramId < 0)
        {
            control.mParamId = OutputAction::kNoParam;
            manager.SetTakeoverForController(0, number);
            continue;
        }
        const auto id = static_cast<uint32_t>(found->second.paramId);
        control.mParamId = id;
        manager.SetTakeoverForController(kKnobTakeover, number);
        if (mListenedParams.insert(id).second && mListenerRegistry != nullptr)
            mListenerRegistry->AddListener(id, this);
    }
}

void OutputMidiManager::AddRpnFeedbackActions(JuceBrenvikLib::IMidiAssignmentManager& manager)
{
    const JuceBrenvikLib::MidiAssignmentConfig& config = manager.GetCurrentMidiConfig(true);
    ControllerDescription* target = nullptr;
    for (ControllerDescription& controller : mControllers)
    {
        if (controller.name == config.GetName())
            target = &controller;
    }
    if (target == nullptr)
        return;
    for (const bool nrpn : {false, true})
    {
        for (const auto& [key, assignment] : config.GetRpnAssignments(nrpn))
        {
            if (!assignment.sendRpnByAction || assignment.paramId < 0)
                continue;
            const auto id = static_cast<uint32_t>(assignment.paramId);
            if (target->paramActions.count(id) != 0)
                continue;
            OutputAction action;
            action.mType = nrpn ? OutputMessageType::kNrpn : OutputMessageType::kRpn;
            action.mVersion = 1;
            action.mParamId = id;
            action.mItemId = key;
            target->paramActions.emplace(id, std::move(action));
        }
    }
}

bool OutputMidiManager::IgnoresChangeOrigin(ParamSource origin) const
{
    if (origin == ParamSource::kHost || origin == ParamSource::kDisplayOnly)
        return true;
    // What a host automation change sets in turn (macro targets, links,
    // displays) is the host's too: the controller does not hear it.
    return mController != nullptr && mController->GetValueSetter().GetEditRecord().mParamIdAutomation != -1;
}

void OutputMidiManager::OnParamChanged(uint32_t id, const ParamValue& value, ParamSource origin)
{
    if (IgnoresChangeOrigin(origin) || mOutputPort == nullptr)
        return;
    ControllerDescription* current = CurrentDescription();
    if (current == nullptr)
        return;
    const auto action = current->paramActions.find(id);
    if (action != current->paramActions.end())
        HandleAction(action->second, id, value, origin);
    for (auto& [cc, control] : current->ccActions)
    {
        if (control.mParamId == id)
        {
            HandleAction(control, id, value, origin);
            break;
        }
    }
}

void OutputMidiManager::HandleAction(OutputAction& action, uint32_t id, const ParamValue& value,
                                     ParamSource origin)
{
    const bool fromCc = origin == ParamSource::kMidiLearned;
    const bool fromRpn = origin == ParamSource::kRpn;
    const bool transmits = (fromCc && action.mTransmitFromCc) || (fromRpn && action.mTransmitFromRpn) ||
                           (!fromCc && !fromRpn && action.mTransmitFromOther);
    const auto now = std::chrono::steady_clock::now();
    if (!transmits)
    {
        if (!fromCc && !fromRpn)
            return;
        // The controller shows this value already: it sent it.
        if (fromCc)
            action.mLastSendTime = now;
        mLastSentValues.insert_or_assign(id, value);
        if (action.mAsync)
            mPendingAsyncValues.erase(std::remove_if(mPendingAsyncValues.begin(), mPendingAsyncValues.end(),
                                                     [id](const auto& entry) { return entry.first == id; }),
                                      mPendingAsyncValues.end());
        return;
    }
    if (now - action.mLastSendTime <= kSendInterval)
        return;
    const auto pending = action.mAsync ? std::find_if(mPendingAsyncValues.begin(), mPendingAsyncValues.end(),
                                                      [id](const auto& entry) { return entry.first == id; })
                                       : mPendingAsyncValues.end();
    if (pending != mPendingAsyncValues.end())
        pending->second = value;
    else
        mPendingAsyncValues.emplace_back(id, value);
    if (!mTimerRunning)
        StartTimer();
}

void OutputMidiManager::TimerCallback()
{
    StopTimer();
    ControllerDescription* current = CurrentDescription();
    // By position: a "send_current_values" action sent here appends to the
    // list.
    for (size_t index = 0; current != nullptr && index < mPendingAsyncValues.size(); ++index)
    {
        const uint32_t id = mPendingAsyncValues[index].first;
        const ParamValue value = mPendingAsyncValues[index].second;
        bool sent = false;
        const auto action = current->paramActions.find(id);
        if (action != current->paramActions.end())
            sent = SendIfNeeded(action->second, value) && current->sleepBetweenMessages;
        for (const auto& [cc, control] : current->ccActions)
        {
            if (control.mParamId == id)
            {
                sent = (SendIfNeeded(control, value) && current->sleepBetweenMessages) || sent;
                break;
            }
        }
        if (sent)
        {
            BRENVIK_LOG("midi", kLogInfo, "[OutputMidi] Processing ASYNC param ", id, " with value ",
                        value.IsFloat() ? std::to_string(value.GetFloat()) : std::string("data"));
            mPendingAsyncValues.erase(mPendingAsyncValues.begin() + static_cast<std::ptrdiff_t>(index));
            StartTimer();
            return;
        }
    }
    mPendingAsyncValues.clear();
}

bool OutputMidiManager::SendIfNeeded(const OutputAction& action, const ParamValue& value)
{
    if (action.mOnlyIfChanged)
    {
        const auto last = mLastSentValues.find(action.mParamId);
        if (last != mLastSentValues.end() && last->second == value)
            return false;
    }
    ExecuteAction(action, value);
    return true;
}

void OutputMidiManager::RunInitActions(const ControllerDescription& description)
{
    for (const OutputAction& action : description.initActions)
        ExecuteAction(action, ParamValue(1.0f));
}

void OutputMidiManager::RunCloseActions(const ControllerDescription& description)
{
    TimerCallback();
    for (const OutputAction& action : description.closeActions)
        ExecuteAction(action, ParamValue(0.0f));
}

} // namespace Brenvik::WrapperLib
