#pragma once

#include <atomic>
#include <vector>

#include <pluginterfaces/base/ipluginbase.h>

namespace Steinberg
{

// The plug-in factory of the module, in the shape of the SDK's helper of that
// name, which the SDK subset here lacks: a list of registered classes with
// their information records and create functions, served through the three
// factory interfaces (the Unicode records are converted from the 8-bit ones).
class CPluginFactory : public IPluginFactory3
{
public:
    // Builds an object of the class with one reference; null on failure.
    using CreateFunction = FUnknown* (*)(void* context);

    // The count starts at 1: the creator's reference.
    explicit CPluginFactory(const PFactoryInfo& info);
    virtual ~CPluginFactory();
    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;

    // False, with the class left out, when the list cannot grow.
    bool registerClass(const PClassInfo2* info, CreateFunction create, void* context = nullptr);
    bool isClassRegistered(const FUID& cid) const;

    tresult PLUGIN_API queryInterface(const TUID iid, void** object) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override;
    int32 PLUGIN_API countClasses() override;
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override;
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** object) override;
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override;
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    tresult PLUGIN_API setHostContext(FUnknown* context) override;

private:
    struct ClassEntry
    {
        PClassInfo2 info;
        CreateFunction create = nullptr;
        void* context = nullptr;
    };

    const ClassEntry* entryAt(int32 index) const;

    std::atomic<uint32> mReferences{1};
    PFactoryInfo mFactoryInfo;
    std::vector<ClassEntry> mClasses;
    FUnknown* mHostContext = nullptr;
};

} // namespace Steinberg
