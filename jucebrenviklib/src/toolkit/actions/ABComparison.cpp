/*
 * Keeps two snapshots of the compared parameters, values and data blocks, and swaps them through
 * the parameter controllers. Create works out which ids take part, the constructor sorts them into
 * value and data maps, and onAllGUILoaded reads the live sound and copies it into B. From then on
 * ParamChanged keeps the A maps level with the controllers, except while SwitchStates is writing
 * to them. SwitchStates and DuplicateCurrentState also put lambdas into the undo history, and
 * these reach the object through a shared token instead of a plain pointer.
 */
#include "jucebrenviklib/src/toolkit/actions/ABComparison.h"

#include <algorithm>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Ids from here up form a second range that Create probes on its own, so the gap between the two
// ranges is not walked.
constexpr uint32_t kFirstInternalParamId = 0x80000000u;
// More compared parameters than this is taken as a fault of the view.
constexpr size_t kMaxComparedParams = 65536;

} // namespace

ABComparison::ABComparison(const std::string& name, IPresetUndoHooks* undoHooks,
                           DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name), mUndoHooks(undoHooks),
      mSelf(std::make_shared<ABComparison*>(this))
{
    if (mControllers.empty())
        BRENVIK_THROW("[AB Comparison] " + name + ": no A/B view parameter");
    // The view parameter must stand last: the loop below stops one entry short of it, so
    // ParamChanged finds no entry for it and a switch leaves it alone.
    mViewParamId = static_cast<uint32_t>(mControllers.back().paramId);
    for (size_t i = 0; i + 1 < mControllers.size(); ++i)
    {
        const auto id = static_cast<uint32_t>(mControllers[i].paramId);
        IParameterController* controller = mControllers[i].controller.get();
        if (controller == nullptr)
            continue;
        mEntryOfId.emplace(id, i);
        if (controller->IsDataParam())
        {
            // The three data maps get the same keys here, so the later lookups with [] find an
            // entry instead of adding one.
            mAData.emplace(id, Data());
            mASavedData.emplace(id, Data());
            mBData.emplace(id, Data());
        }
        else
        {
            // Placeholders until onAllGUILoaded reads the controllers and copies A over B.
            mAValues.emplace(id, 0.0f);
            mBValues.emplace(id, controller->GetDefaultValue());
        }
    }
    RegisterSlot<void()>(
        "SwitchStates", e_void_void,
        std::function<void()>([this]
                              { DeclarativeUI::GuardCallback("SwitchStates", [this] { SwitchStates(); }); }));
    RegisterSlot<void()>(
        "DuplicateState", e_void_void,
        std::function<void()>(
            [this] { DeclarativeUI::GuardCallback("DuplicateState", [this] { DuplicateCurrentState(); }); }));
    // The signal is handed out by address, so a receiver must not use that pointer once this
    // object is gone.
    RegisterSignal<void(int)>("StartSwitchingStates", e_void_int, &mStartSwitchingStatesSignal);
}

// A step that has already locked the token keeps it alive past this object, so the pointer inside
// is cleared as well; the steps test for both cases.
ABComparison::~ABComparison()
{
    *mSelf = nullptr;
}

ABComparison* ABComparison::Create(const XmlNode* node, const std::string& name,
                                   IPresetManager* presetManager, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    // Ids are carried in 64 bits so that -1 can mean a missing title while ids from 0x80000000 up
    // stay positive.
    const auto titled = [&](const std::string& title) -> int64_t
    {
        const auto found = std::find(parameters.names.begin(), parameters.names.end(), title);
        if (found == parameters.names.end())
            return -1;
        return parameters.ids.at(static_cast<size_t>(found - parameters.names.begin()));
    };
    const int64_t lastVst = titled("LastVSTParam");
    const int64_t lastInternal = titled("LastInternalParam");
    const int64_t view = titled("ABView");
    if (lastVst < 0 || lastInternal < 0 || view < 0 || shared.mGenerator == nullptr)
        throw CException(
            "[AB Comparison] last VST, last Internal, AB View, and preset loading params must be defined.",
            "Create", 208);

    std::vector<uint32_t> ids;
    const auto probe = [&](uint64_t first, uint64_t last)
    {
        // The counter is 64 bits wide because a 32-bit one would wrap to 0 after 0xFFFFFFFF and
        // the loop would not end.
        for (uint64_t id = first; id <= last; ++id)
        {
            if (ids.size() >= kMaxComparedParams)
            {
                BRENVIK_LOG("gui", kLogError, "[AB Comparison] ", name, ": more than ", kMaxComparedParams,
                            " parameters, the rest is not compared");
                return;
            }
            const auto paramId = static_cast<uint32_t>(id);
            if (paramId == static_cast<uint32_t>(view))
                continue;
            // A throwaway controller without a binding, made just to ask about the parameter; an
            // id that yields none is skipped.
            const std::unique_ptr<IParameterController> controller =
                shared.mGenerator->CreateParameterController(paramId, nullptr, nullptr);
            // Only what a saved sound holds is compared.
            if (controller != nullptr && controller->MarksPresetModified())
                ids.push_back(paramId);
        }
    };
    // The first range is cut at 0x7FFFFFFF, so the two probes cannot list an id twice. A last
    // internal id below 0x80000000, such as 1, leaves the second range out.
    probe(0, static_cast<uint32_t>(lastVst) < kFirstInternalParamId ? static_cast<uint64_t>(lastVst)
                                                                    : kFirstInternalParamId - 1);
    if (static_cast<uint32_t>(lastInternal) >= kFirstInternalParamId)
        probe(kFirstInternalParamId, static_cast<uint64_t>(static_cast<uint32_t>(lastInternal)));
    // Added after the probes, which skip it, because the constructor takes the last id as the
    // view.
    ids.push_back(static_cast<uint32_t>(view));
    return new ABComparison(name, presetManager, shared.mGenerator, ids);
}

IUndoSystem* ABComparison::UndoSystem() const
{
    return mUndoHooks != nullptr ? mUndoHooks->GetUndoSystem() : nullptr;
}

IParameterController* ABComparison::ControllerOf(uint32_t paramId)
{
    const auto found = mEntryOfId.find(paramId);
    return found != mEntryOfId.end() ? mControllers[found->second].controller.get() : nullptr;
}

ABComparison::Data ABComparison::ReadData(IParameterController& controller) const
{
    const auto [bytes, size] = controller.GetData();
    if (bytes == nullptr)
        return {};
    if (size > kDataBlockSize)
        BRENVIK_LOG("gui", kLogError, "[AB Comparison] ", GetListenerName(), ": data of ",
                    controller.GetName(), " has ", size, " bytes, only ", kDataBlockSize, " are compared");
    return Data(bytes, bytes + std::min<uint64_t>(size, kDataBlockSize));
}

void ABComparison::FlipView()
{
    IParameterController& view = GetParameterControllerAt(mControllers.size() - 1);
    // Turns 0 into 1 and 1 into 0.
    view.SetValue(false, 1.0f - view.GetValue());
}

void ABComparison::onAllGUILoaded()
{
    // ParamChanged assigns to existing entries and inserts none, so calling it while walking these
    // maps keeps the iterators valid.
    for (const auto& [id, value] : mAValues)
        ParamChanged(id);
    for (const auto& [id, data] : mAData)
        ParamChanged(id);
    DuplicateCurrentState();
}

void ABComparison::ParamChanged(uint32_t paramId)
{
    // The controllers' reports of a switch's own writes must not get in here: an incoming data
    // block would replace mASavedData before the exchange had moved the outgoing one into B, and
    // that sound would be lost.
    if (mSwitching)
        return;
    IParameterController* controller = ControllerOf(paramId);
    if (controller == nullptr)
        return;
    if (const auto value = mAValues.find(paramId); value != mAValues.end())
    {
        value->second = controller->GetValue();
    }
    else if (const auto data = mAData.find(paramId); data != mAData.end())
    {
        data->second = ReadData(*controller);
        mASavedData[paramId] = data->second;
    }
}

void ABComparison::SwitchStates()
{
    IUndoSystem* undo = UndoSystem();
    bool stopped = false;
    // While the history is undoing or redoing it is busy, so the switch made by a step does not
    // record another step.
    if (undo != nullptr && undo->IsEnabled() && !undo->IsBusy())
    {
        const std::weak_ptr<ABComparison*> token = mSelf;
        // Undone and redone alike: a second switch, with the view flipped.
        const auto step = [token]
        {
            const std::shared_ptr<ABComparison*> self = token.lock();
            if (self != nullptr && *self != nullptr)
            {
                (*self)->SwitchStates();
                (*self)->FlipView();
            }
            // True also when the editor is gone: false would be retried.
            return true;
        };
        // Recorded before recording is turned off below. One lambda serves both directions because
        // exchanging twice gives back the first state.
        undo->AddLambdaChange(step, step, "Switch A / B");
        // The switch's own parameter changes are not steps of their own.
        undo->SetEnabled(false);
        stopped = true;
    }
    // Turns recording back on when the function is left, also by an exception, but not if this
    // call did not turn it off. It is destroyed last, so changes made by slots of either signal
    // stay out of the history too.
    struct Resume
    {
        IUndoSystem* undo;
        bool stopped;
        ~Resume()
        {
            if (stopped)
                undo->SetEnabled(true);
        }
    } resume{undo, stopped};

    mStartSwitchingStatesSignal(1);
    mSwitching = true;
    struct Switched
    {
        bool& flag;
        ~Switched() { flag = false; }
    } switched{mSwitching};
    // The other sound arrives whole, as a preset does.
    const auto exchange = [this]
    {
        // A copy of the outgoing values, needed because mAValues is overwritten before B receives
        // them.
        const std::map<uint32_t, float> previous = mAValues;
        for (const auto& [id, b] : mBValues)
        {
            float& a = mAValues[id];
            // Parameters that are equal in both sounds are not written again.
            if (b == a)
                continue;
            if (IParameterController* controller = ControllerOf(id))
                controller->SetValue(false, b);
        }
        mAValues = mBValues;
        mBValues = previous;
        for (auto& [id, block] : mBData)
        {
            if (IParameterController* controller = ControllerOf(id))
                controller->SetData(block.data(), static_cast<uint32_t>(block.size()), false);
            // The block rotates through three maps: B goes live, the saved A bytes become B, and
            // the saved copy then takes the new live bytes. Changing this order would lose one of
            // the two blocks.
            mAData[id] = block;
            block = mASavedData[id];
            mASavedData[id] = mAData[id];
        }
    };
    // mSwitching is cleared right after this, so the hook has to run the exchange before it
    // returns.
    if (mUndoHooks != nullptr)
        mUndoHooks->ApplySoundChange(exchange);
    else
        exchange();
    // Cleared ahead of the closing signal so that changes made by its slots are tracked again; the
    // guard above covers an exception.
    mSwitching = false;
    mStartSwitchingStatesSignal(0);
}

void ABComparison::DuplicateCurrentState()
{
    IUndoSystem* undo = UndoSystem();
    if (undo != nullptr && !undo->IsBusy())
    {
        const std::weak_ptr<ABComparison*> token = mSelf;
        // Redo copies the A that is live at that moment instead of a stored one.
        const auto redo = [token]
        {
            if (const std::shared_ptr<ABComparison*> self = token.lock(); self != nullptr && *self != nullptr)
                (*self)->DuplicateCurrentState();
            return true;
        };
        // Captures B by value, so it has to be built before B is overwritten below.
        const auto undoStep = [token, values = mBValues, data = mBData]
        {
            if (const std::shared_ptr<ABComparison*> self = token.lock(); self != nullptr && *self != nullptr)
            {
                (*self)->mBValues = values;
                for (const auto& [id, block] : data)
                    (*self)->mBData[id] = block;
            }
            return true;
        };
        undo->AddLambdaChange(redo, undoStep, "Duplicate A / B");
    }
    mBValues = mAValues;
    for (auto& [id, block] : mBData)
        block = mASavedData[id];
}

} // namespace Brenvik::JuceBrenvikLib
