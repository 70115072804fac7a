// The built bundle's module as a VST 3 host meets it, through its exported
// entries only.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <public.sdk/source/common/memorystream.h>

#include "TestHome.h"

namespace
{

const std::string kModule = MORV_BUNDLE_MODULE;

// The compatibility interface as a host declares it.
class IPluginCompatibility : public Steinberg::FUnknown
{
public:
    virtual Steinberg::tresult PLUGIN_API getCompatibilityJSON(Steinberg::IBStream* stream) = 0;
};
const Steinberg::TUID kCompatibilityIid = {'\x4A', '\xFD', '\x4B', '\x6A', '\x35', '\xD7', '\xC2', '\x40',
                                           '\xA5', '\xC3', '\x14', '\x14', '\xFB', '\x7D', '\x15', '\xE6'};

class MorvModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mHandle = dlopen(kModule.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(mHandle, nullptr) << dlerror();
        auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(mHandle, "ModuleEntry"));
        auto getFactory =
            reinterpret_cast<Steinberg::IPluginFactory* (*)()>(dlsym(mHandle, "GetPluginFactory"));
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(getFactory, nullptr);
        ASSERT_TRUE(entry(mHandle));
        mFactory = getFactory();
        ASSERT_NE(mFactory, nullptr);
    }
    void TearDown() override
    {
        if (mFactory != nullptr)
        {
            EXPECT_EQ(mFactory->release(), 0u);
        }
        if (mHandle != nullptr)
        {
            auto exit = reinterpret_cast<bool (*)()>(dlsym(mHandle, "ModuleExit"));
            EXPECT_TRUE(exit != nullptr && exit());
            dlclose(mHandle);
        }
    }

    Brenvik::Morv::testing::TestHome mHome;
    void* mHandle = nullptr;
    Steinberg::IPluginFactory* mFactory = nullptr;
};

TEST_F(MorvModuleTest, FactoryListsTheAudioModuleAndTheCompatibilityClass)
{
    ASSERT_EQ(mFactory->countClasses(), 2);
    Steinberg::PClassInfo info;
    ASSERT_EQ(mFactory->getClassInfo(0, &info), Steinberg::kResultOk);
    EXPECT_EQ(std::memcmp(info.cid, "BrvkKvexMorvProc", 16), 0);
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_STREQ(info.name, "Morv V");
    ASSERT_EQ(mFactory->getClassInfo(1, &info), Steinberg::kResultOk);
    EXPECT_EQ(std::memcmp(info.cid, kCompatibilityIid, 16), 0);
    EXPECT_STREQ(info.category, "Plugin Compatibility Class");
    EXPECT_STREQ(info.name, "Morv V");
}

TEST_F(MorvModuleTest, CompatibilityObjectNamesTheVst2Plugin)
{
    void* object = nullptr;
    ASSERT_EQ(mFactory->createInstance(kCompatibilityIid, kCompatibilityIid, &object), Steinberg::kResultOk);
    auto* compatibility = static_cast<IPluginCompatibility*>(object);
    Steinberg::MemoryStream stream;
    EXPECT_EQ(compatibility->getCompatibilityJSON(&stream), Steinberg::kResultOk);
    EXPECT_EQ(std::string(stream.getData(), static_cast<size_t>(stream.getSize())),
              "[{\"New\": \"4272766B4B7665784D6F727650726F63\","
              "\"Old\": [\"5653544D6F72766D6F72762076000000\"],},]");
    EXPECT_EQ(compatibility->release(), 0u);
}

TEST_F(MorvModuleTest, AudioModuleClassCreatesTheSingleComponentController)
{
    void* object = nullptr;
    ASSERT_EQ(mFactory->createInstance("BrvkKvexMorvProc", Steinberg::Vst::IComponent::iid, &object),
              Steinberg::kResultOk);
    auto* component = static_cast<Steinberg::Vst::IComponent*>(object);
    // One object is component, processor and edit controller.
    void* controller = nullptr;
    void* processor = nullptr;
    EXPECT_EQ(component->queryInterface(Steinberg::Vst::IEditController::iid, &controller),
              Steinberg::kResultOk);
    EXPECT_EQ(component->queryInterface(Steinberg::Vst::IAudioProcessor::iid, &processor),
              Steinberg::kResultOk);
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(processor, nullptr);
    static_cast<Steinberg::FUnknown*>(controller)->release();
    static_cast<Steinberg::FUnknown*>(processor)->release();
    EXPECT_EQ(component->release(), 0u);
}

} // namespace
