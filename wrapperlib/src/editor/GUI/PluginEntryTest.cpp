/*
 * Checks the module entries and the factory together, through the interfaces a host uses: the
 * class records and their order, the lifetime of the one factory, the creation of instances and
 * the counting of bundle entries. The tests share the process-wide factory and bundle state, so
 * each one has to release all the references it took and balance its entries before it ends. Two
 * small create functions take the controller's place, one that makes an object and one that fails.
 */
#include "wrapperlib/src/editor/GUI/PluginEntry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "wrapperlib/src/core/GUI/ControllerConstants.h"
#include "wrapperlib/src/core/GUI/PluginCompatibility.h"

using namespace Brenvik::WrapperLib;
using Steinberg::IPluginFactory3;

namespace
{

// Counts the calls of CreateStandIn; the test that reads it sets it to 0 first, because other
// tests pass the same function.
int gCreated = 0;

// Stands in for the controller: any FUnknown with one reference will do.
Steinberg::FUnknown* CreateStandIn(void*)
{
    ++gCreated;
    return PluginCompatibility::CreateInstance(nullptr);
}

Steinberg::FUnknown* CreateNothing(void*)
{
    // A null answer is how a create function reports failure, which createInstance turns into an
    // error result.
    return nullptr;
}

IPluginFactory3* Factory3(Steinberg::IPluginFactory* factory)
{
    void* object = nullptr;
    // A successful query adds a reference, so the caller has to release the returned pointer as
    // well as the factory it came from.
    EXPECT_EQ(factory->queryInterface(IPluginFactory3::iid, &object), Steinberg::kResultOk);
    return static_cast<IPluginFactory3*>(object);
}

std::string Utf8(const Steinberg::char16* text)
{
    std::string out;
    // Narrows each 16-bit unit to one byte, which is right only for ASCII; the names and versions
    // compared here are ASCII.
    for (; *text != 0; ++text)
        out += static_cast<char>(*text);
    return out;
}

} // namespace

TEST(PluginEntryTest, OneFactoryWithTheTwoClassesInOrder)
{
    Steinberg::IPluginFactory* factory = GetPluginFactory(&CreateStandIn);
    // Takes a second reference to the same object; the releases at the end of the test account for
    // it.
    EXPECT_EQ(GetPluginFactory(&CreateStandIn), factory);
    ASSERT_EQ(factory->countClasses(), 2);

    Steinberg::PFactoryInfo factoryInfo;
    ASSERT_EQ(factory->getFactoryInfo(&factoryInfo), Steinberg::kResultOk);
    EXPECT_STREQ(factoryInfo.vendor, "Brenvik");
    EXPECT_EQ(factoryInfo.flags, 16);
    EXPECT_EQ(std::strncmp(factoryInfo.email, "mailto:", 7), 0);

    IPluginFactory3* factory3 = Factory3(factory);
    struct Expected
    {
        const char* cid;
        const char* category;
    };
    const Expected expected[] = {
        {"BrvkKvexMorvProc", "Audio Module Class"},
        {"\x4A\xFD\x4B\x6A\x35\xD7\xC2\x40\xA5\xC3\x14\x14\xFB\x7D\x15\xE6", "Plugin Compatibility Class"}};
    for (int index = 0; index < 2; ++index)
    {
        SCOPED_TRACE(index);
        Steinberg::PClassInfo2 info;
        ASSERT_EQ(factory3->getClassInfo2(index, &info), Steinberg::kResultOk);
        EXPECT_EQ(std::memcmp(info.cid, expected[index].cid, 16), 0);
        EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ(info.category, expected[index].category);
        EXPECT_STREQ(info.name, "Morv V");
        EXPECT_EQ(info.classFlags, 0u);
        EXPECT_STREQ(info.subCategories, "Instrument|Synth");
        EXPECT_STREQ(info.vendor, "");
        EXPECT_STREQ(info.version, "1.7.4.6366");
        EXPECT_STREQ(info.sdkVersion, "VST 3.7.5");

        Steinberg::PClassInfo basic;
        ASSERT_EQ(factory3->getClassInfo(index, &basic), Steinberg::kResultOk);
        EXPECT_EQ(std::memcmp(basic.cid, expected[index].cid, 16), 0);
        EXPECT_STREQ(basic.category, expected[index].category);

        Steinberg::PClassInfoW wide;
        ASSERT_EQ(factory3->getClassInfoUnicode(index, &wide), Steinberg::kResultOk);
        EXPECT_EQ(Utf8(wide.name), "Morv V");
        EXPECT_EQ(Utf8(wide.version), "1.7.4.6366");
        EXPECT_EQ(Utf8(wide.sdkVersion), "VST 3.7.5");
    }
    Steinberg::PClassInfo2 none;
    // Two classes make 0 and 1 the valid indices, so 2 and -1 probe just outside either end.
    EXPECT_EQ(factory3->getClassInfo2(2, &none), Steinberg::kInvalidArgument);
    EXPECT_EQ(factory3->getClassInfo2(-1, &none), Steinberg::kInvalidArgument);

    // Two calls of GetPluginFactory and one query hold three references, so the three releases
    // answer 2, 1 and 0.
    EXPECT_EQ(factory3->release(), 2u);
    EXPECT_EQ(factory->release(), 1u);
    EXPECT_EQ(factory->release(), 0u);
}

TEST(PluginEntryTest, ReleasingTheLastReferenceLetsTheNextCallBuildAFreshFactory)
{
    Steinberg::IPluginFactory* first = GetPluginFactory(&CreateStandIn);
    // The count falls from 1 to 0, which deletes the factory and clears the process-wide pointer;
    // first must not be used after this. The two addresses are not compared, since the allocator
    // may hand out the same one again.
    EXPECT_EQ(first->release(), 0u);
    Steinberg::IPluginFactory* second = GetPluginFactory(&CreateStandIn);
    EXPECT_EQ(second->countClasses(), 2);
    EXPECT_EQ(second->release(), 0u);
}

TEST(PluginEntryTest, CreatesInstancesOfRegisteredClassesOnly)
{
    Steinberg::IPluginFactory* factory = GetPluginFactory(&CreateStandIn);
    Steinberg::TUID module;
    AudioModuleClassId.toTUID(module);

    gCreated = 0;
    void* object = nullptr;
    ASSERT_EQ(factory->createInstance(module, Steinberg::IPluginCompatibility::iid, &object),
              Steinberg::kResultOk);
    EXPECT_EQ(gCreated, 1);
    // The factory's creation reference is gone: one release frees it.
    EXPECT_EQ(static_cast<Steinberg::FUnknown*>(object)->release(), 0u);

    ASSERT_EQ(
        factory->createInstance(Steinberg::IPluginCompatibility::iid, Steinberg::FUnknown::iid, &object),
        Steinberg::kResultOk);
    EXPECT_EQ(static_cast<Steinberg::FUnknown*>(object)->release(), 0u);

    // A non-null start value shows that the factory itself clears the pointer when no class has
    // the requested id.
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->createInstance(Steinberg::IPluginFactory::iid, Steinberg::FUnknown::iid, &object),
              Steinberg::kNoInterface);
    EXPECT_EQ(object, nullptr);

    // A class that answers no such interface gives nothing and leaks nothing.
    EXPECT_EQ(factory->createInstance(module, Steinberg::IPluginFactory::iid, &object),
              Steinberg::kNoInterface);
    EXPECT_EQ(object, nullptr);
    // An answer of 0 shows that no failed creation left a reference on the factory.
    EXPECT_EQ(factory->release(), 0u);
}

TEST(PluginEntryTest, AFailedCreationGivesNoObject)
{
    Steinberg::IPluginFactory* factory = GetPluginFactory(&CreateNothing);
    Steinberg::TUID module;
    AudioModuleClassId.toTUID(module);
    void* object = reinterpret_cast<void*>(1);
    EXPECT_NE(factory->createInstance(module, Steinberg::FUnknown::iid, &object), Steinberg::kResultOk);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(factory->release(), 0u);
}

TEST(PluginEntryTest, BundleEntriesAreCountedAndExitsBalanced)
{
    int handle = 0;
    ASSERT_EQ(GetBundleEntryCount(), 0);
    EXPECT_TRUE(BundleEntry(&handle));
    // The second entry passes another handle, here null, and only raises the count: the handle of
    // the first entry stays in force until the second exit.
    EXPECT_TRUE(BundleEntry(nullptr));
    EXPECT_EQ(GetModuleHandle(), &handle);
    EXPECT_EQ(GetBundleEntryCount(), 2);
    EXPECT_TRUE(BundleExit());
    EXPECT_EQ(GetModuleHandle(), &handle);
    EXPECT_TRUE(BundleExit());
    EXPECT_EQ(GetModuleHandle(), nullptr);
    EXPECT_EQ(GetBundlePath(), "");
    // An exit too many is refused and leaves the count at 0 instead of taking it to -1.
    EXPECT_FALSE(BundleExit());
    EXPECT_EQ(GetBundleEntryCount(), 0);
}
