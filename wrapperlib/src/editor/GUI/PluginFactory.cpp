/*
 * Implements a reference-counted plug-in factory over a list of class entries that are filled in
 * before a host sees the factory. The information calls look an entry up by index, while
 * createInstance searches by class id, runs the entry's create function and passes on the one
 * interface asked for. The host's context is held with a reference and shared with
 * HostThreadCalls, and the destructor undoes that sharing, the singleton user count and the
 * process-wide pointer.
 */
#include "wrapperlib/src/editor/GUI/PluginFactory.h"

#include <new>

#include "basictools/CSingleton.h"
#include "wrapperlib/src/core/GUI/HostThreadCalls.h"
#include "wrapperlib/src/editor/GUI/PluginEntry.h"

namespace Steinberg
{

// A user of the library's tables while hosts hold it: a host that keeps the
// module in a static object releases the factory while the process exits,
// after the library's own statics went, and the release still reaches them.
CPluginFactory::CPluginFactory(const PFactoryInfo& info) : mFactoryInfo(info)
{
    ++Brenvik::gSingletonUsers;
}

CPluginFactory::~CPluginFactory()
{
    // The next GetPluginFactory after the hosts let go builds a new factory.
    Brenvik::WrapperLib::ForgetPluginFactory(this);
    // The shared pointer is cleared before the release, so HostThreadCalls does not keep a context
    // whose last reference may go here.
    if (mHostContext != nullptr)
    {
        Brenvik::WrapperLib::HostThreadCalls::SetFactoryHostContext(nullptr);
        mHostContext->release();
    }
    --Brenvik::gSingletonUsers;
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunction create, void* context)
{
    if (info == nullptr || create == nullptr)
        return false;
    // Growing the vector can throw, and the exception becomes a false result here so that it does
    // not travel into the caller.
    try
    {
        mClasses.push_back(ClassEntry{*info, create, context});
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

bool CPluginFactory::isClassRegistered(const FUID& cid) const
{
    TUID wanted;
    cid.toTUID(wanted);
    for (const ClassEntry& entry : mClasses)
    {
        if (FUnknownPrivate::iidEqual(entry.info.cid, wanted))
            return true;
    }
    return false;
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, IPluginFactory3::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
        // The caller owns the reference added here and has to release it.
        addRef();
        *object = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef()
{
    return mReferences.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32 PLUGIN_API CPluginFactory::release()
{
    // fetch_sub returns the count before the subtraction, so a count of 1 gives 0 and deletes the
    // object. The result is kept in a local because no member may be read after the delete.
    const uint32 left = mReferences.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    *info = mFactoryInfo;
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses()
{
    return static_cast<int32>(mClasses.size());
}

const CPluginFactory::ClassEntry* CPluginFactory::entryAt(int32 index) const
{
    // The sign is tested before the cast, since -1 as size_t would be a huge number.
    if (index < 0 || static_cast<size_t>(index) >= mClasses.size())
        return nullptr;
    return &mClasses[static_cast<size_t>(index)];
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    const ClassEntry* entry = entryAt(index);
    if (info == nullptr || entry == nullptr)
        return kInvalidArgument;
    *info = PClassInfo(entry->info.cid, entry->info.cardinality, entry->info.category, entry->info.name);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    const ClassEntry* entry = entryAt(index);
    if (info == nullptr || entry == nullptr)
        return kInvalidArgument;
    *info = entry->info;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    const ClassEntry* entry = entryAt(index);
    if (info == nullptr || entry == nullptr)
        return kInvalidArgument;
    *info = PClassInfoW();
    // Widens the 8-bit record into the cleared Unicode one, so both describe the same class.
    info->fromAscii(entry->info);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;
    *object = nullptr;
    if (cid == nullptr || iid == nullptr)
        return kInvalidArgument;
    for (const ClassEntry& entry : mClasses)
    {
        if (!FUnknownPrivate::iidEqual(entry.info.cid, cid))
            continue;
        // The create function returns an object with one reference. The query adds the caller's,
        // and the release below drops the first one. If the query fails, that release frees the
        // object, so nothing is left behind.
        FUnknown* instance = entry.create(entry.context);
        if (instance == nullptr)
            return kOutOfMemory;
        const tresult result = instance->queryInterface(iid, object);
        instance->release();
        // Clears whatever a failed query may have written, so an error comes with a null pointer.
        if (result != kResultOk)
            *object = nullptr;
        return result;
    }
    return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* context)
{
    // The new context gains its reference before the old one loses its own, so setting the same
    // context twice cannot free it in between.
    if (context != nullptr)
        context->addRef();
    // Its run loop serves the instances while no editor is open.
    Brenvik::WrapperLib::HostThreadCalls::SetFactoryHostContext(context);
    if (mHostContext != nullptr)
        mHostContext->release();
    mHostContext = context;
    return kResultOk;
}

} // namespace Steinberg
