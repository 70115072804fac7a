/*
 * Counts the plug-in's edit and restart calls and answers them with success without acting on
 * them. Each such call takes the mutex, has its thread checked and is then recorded, so a faulty
 * call is both reported and counted. References are counted apart from that, in an atomic without
 * the lock.
 */
#include "EditIgnoringHandler.h"

namespace Brenvik::vst3host
{

// Files a call under one fault at most, the wrong thread first. The reporter runs with mMutex
// held, so it must not call Counts() on this handler: the mutex is not recursive.
void EditIgnoringHandler::CheckThread(const char* call)
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        mCounts.offUiThread.emplace_back(call);
        ReportHostCallFault(std::string(call) + " off the host's UI thread");
    }
    else if (const char* inside = CurrentHostCall())
    {
        mCounts.insideHostCalls.push_back(std::string(call) + " inside " + inside);
        ReportHostCallFault(std::string(call) + " inside the host's call " + inside);
    }
}

Steinberg::tresult PLUGIN_API EditIgnoringHandler::beginEdit(Steinberg::Vst::ParamID)
{
    const std::lock_guard lock(mMutex);
    CheckThread("beginEdit");
    ++mCounts.beginEdits;
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API EditIgnoringHandler::performEdit(Steinberg::Vst::ParamID,
                                                               Steinberg::Vst::ParamValue)
{
    const std::lock_guard lock(mMutex);
    CheckThread("performEdit");
    ++mCounts.performEdits;
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API EditIgnoringHandler::endEdit(Steinberg::Vst::ParamID)
{
    const std::lock_guard lock(mMutex);
    CheckThread("endEdit");
    ++mCounts.endEdits;
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API EditIgnoringHandler::restartComponent(Steinberg::int32 flags)
{
    const std::lock_guard lock(mMutex);
    CheckThread("restartComponent");
    mCounts.restarts.push_back(flags);
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API EditIgnoringHandler::queryInterface(const Steinberg::TUID iid, void** object)
{
    if (object == nullptr)
        return Steinberg::kInvalidArgument;
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IComponentHandler::iid))
    {
        // The caller gets a reference of its own and has to release it.
        addRef();
        *object = static_cast<Steinberg::Vst::IComponentHandler*>(this);
        return Steinberg::kResultOk;
    }
    *object = nullptr;
    return Steinberg::kNoInterface;
}

Steinberg::uint32 PLUGIN_API EditIgnoringHandler::addRef()
{
    return ++mReferences;
}

Steinberg::uint32 PLUGIN_API EditIgnoringHandler::release()
{
    // The result is kept in a local because the member is gone after the delete. The count starts
    // at 1, the creator's reference.
    const Steinberg::uint32 left = --mReferences;
    if (left == 0)
        delete this;
    return left;
}

HostCallCounts EditIgnoringHandler::Counts() const
{
    const std::lock_guard lock(mMutex);
    // The copy is made before the lock is released, so the caller reads a consistent set.
    return mCounts;
}

} // namespace Brenvik::vst3host
