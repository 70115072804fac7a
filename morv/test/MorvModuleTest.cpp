// The built bundle's module as a VST 3 host meets it, through its exported
// entries only.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <public.sdk/source/common/memorystream.h>

#include "TestHome.h"
#include "basictools/testing/WaitFor.h"

// The compatibility interface as a host declares it. Outside the anonymous
// namespace: there GCC sees that no class of this file derives from it and
// turns the call on the module's object into a pure virtual one.
namespace Brenvik::Morv::testing
{
// Calls go through the vtable, so getCompatibilityJSON has to stay the first method after
// FUnknown's own three: a method added before it would make the call land in another slot of the
// module's object.
class IPluginCompatibility : public Steinberg::FUnknown
{
public:
    virtual Steinberg::tresult PLUGIN_API getCompatibilityJSON(Steinberg::IBStream* stream) = 0;
};
} // namespace Brenvik::Morv::testing

namespace
{

using Brenvik::Morv::testing::IPluginCompatibility;

const std::string kModule = MORV_BUNDLE_MODULE;
// Raw bytes in memory order, compared with memcmp. The same value serves as class id and as
// interface id when the object is created.
const Steinberg::TUID kCompatibilityIid = {'\x4A', '\xFD', '\x4B', '\x6A', '\x35', '\xD7', '\xC2', '\x40',
                                           '\xA5', '\xC3', '\x14', '\x14', '\xFB', '\x7D', '\x15', '\xE6'};

class MorvModuleTest : public ::testing::Test
{
protected:
    // A failed ASSERT returns from here at once, but TearDown still runs, so both members stay
    // null until their step has succeeded.
    void SetUp() override
    {
        // RTLD_NOW resolves every function at load, so an undefined symbol fails here with a
        // dlerror text and not at some later call.
        mHandle = dlopen(kModule.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(mHandle, nullptr) << dlerror();
        auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(mHandle, "ModuleEntry"));
        auto getFactory =
            reinterpret_cast<Steinberg::IPluginFactory* (*)()>(dlsym(mHandle, "GetPluginFactory"));
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(getFactory, nullptr);
        // The module's entry runs before the factory is asked for, and takes the dlopen handle.
        ASSERT_TRUE(entry(mHandle));
        mFactory = getFactory();
        ASSERT_NE(mFactory, nullptr);
    }
    void TearDown() override
    {
        if (mFactory != nullptr)
        {
            // A count above 0 means that something still holds the factory just before the module
            // is unloaded.
            EXPECT_EQ(mFactory->release(), 0u);
        }
        if (mHandle != nullptr)
        {
            auto exit = reinterpret_cast<bool (*)()>(dlsym(mHandle, "ModuleExit"));
            // ModuleExit is code of the module and so must run before dlclose. EXPECT lets the
            // unloading go on if it is absent or returns false.
            EXPECT_TRUE(exit != nullptr && exit());
            dlclose(mHandle);
        }
    }

    // Constructed before SetUp loads the module and destroyed after TearDown has unloaded it.
    Brenvik::Morv::testing::TestHome mHome;
    void* mHandle = nullptr;
    Steinberg::IPluginFactory* mFactory = nullptr;
};

TEST_F(MorvModuleTest, FactoryListsTheAudioModuleAndTheCompatibilityClass)
{
    ASSERT_EQ(mFactory->countClasses(), 2);
    Steinberg::PClassInfo info;
    ASSERT_EQ(mFactory->getClassInfo(0, &info), Steinberg::kResultOk);
    // A class id is 16 bytes with no terminator, hence memcmp here and string comparison only for
    // the category and name.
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
    // The text is built with its size, as the stream adds no terminator. "New" is the audio class
    // id in hex, two digits a byte: "Brvk" gives 4272766B.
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
    // Each successful queryInterface adds a reference, so both pointers must be released before
    // the component's own release can return 0.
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

// What the host keeps, and how many user presets the library holds: with
// hundreds the instance's first population still runs when the process
// exits, reading the module's tables as they go.
struct KeptByTheHost
{
    const char* kept;
    int userPresets;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// without it a failing case would be shown as raw bytes.
void PrintTo(const KeptByTheHost& kept, std::ostream* out)
{
    *out << kept.kept << ", " << kept.userPresets << " user presets";
}

// A host that keeps the module in a static object releases it while the
// process exits, after the module's own statics went: the process must
// still end, whether the factory alone or an active instance too was kept.
class MorvStaticHostTest : public ::testing::TestWithParam<KeptByTheHost>
{
};

// Copies of the bundle's factory presets in a user bank, count in all.
void WriteUserPresets(const std::string& home, int count)
{
    // The module lies two levels below the folder that holds Resources, hence the two parent_path
    // calls.
    const std::filesystem::path factory =
        std::filesystem::path(kModule).parent_path().parent_path() / "Resources/Presets/Morv V/Factory";
    std::vector<std::filesystem::path> presets;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(factory))
    {
        if (entry.is_regular_file())
            presets.push_back(entry.path());
    }
    // Also keeps the modulo below from dividing by zero. With 3 presets, index 4 copies presets[1]
    // as "Copy 4"; the index in the name keeps copy_file from meeting an existing file, which it
    // would refuse.
    ASSERT_FALSE(presets.empty()) << factory;
    const std::filesystem::path bank = home + "/share/Brenvik/preset/Morv V/User/Library";
    std::filesystem::create_directories(bank);
    for (int index = 0; index < count; ++index)
        std::filesystem::copy_file(presets[static_cast<size_t>(index) % presets.size()],
                                   bank / ("Copy " + std::to_string(index)));
}

TEST_P(MorvStaticHostTest, AProcessHoldingTheModuleInAStaticExits)
{
    Brenvik::Morv::testing::TestHome home;
    ASSERT_NO_FATAL_FAILURE(WriteUserPresets(home.Path(), GetParam().userPresets));
    const std::string output = home.Path() + "/host.txt";
    std::vector<std::string> command = {MORV_STATIC_HOST, kModule, GetParam().kept};
    // These pointers lead into the strings of command, which must not change until the spawn is
    // done.
    std::vector<char*> argv;
    for (std::string& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // The actions run in the order added: standard error can join the file only once standard
    // output has been opened on it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs and its pid once, when it is reaped.
    // After that the pid is no longer ours, so only the timeout branch may kill and wait again.
    const bool ended = Brenvik::testing::WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; },
                                                 std::chrono::seconds(60));
    if (!ended)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    std::string printed;
    if (FILE* file = std::fopen(output.c_str(), "r"))
    {
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
            printed.append(buffer, got);
        std::fclose(file);
    }
    // Checked only after the output was read, so that a hang still shows how far the host came.
    ASSERT_TRUE(ended) << "the host did not exit within 60 s of starting; it printed:\n" << printed;
    // A crash in the exit handlers ends the process by a signal, which WIFEXITED tells from a
    // normal exit even if both expected lines were printed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ":\n" << printed;
    EXPECT_NE(printed.find("main returns"), std::string::npos) << printed;
    EXPECT_NE(printed.find("module released"), std::string::npos) << printed;
}

INSTANTIATE_TEST_SUITE_P(KeptObjects, MorvStaticHostTest,
                         ::testing::Values(KeptByTheHost{"factory", 0}, KeptByTheHost{"instance", 0},
                                           KeptByTheHost{"instance", 320}));

} // namespace
