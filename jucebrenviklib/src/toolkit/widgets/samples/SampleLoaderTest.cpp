/*
 * Drives SampleLoader through its slots and checks what reaches the samples manager, the signals,
 * the short-name parameter and the log. The fixture builds the loader from an XML fragment, with a
 * small in-memory manager that records paths and returns a status chosen by the test. Build
 * connects the three signals to one list, so their order can be compared as well as their content.
 * A loader is local to its test and therefore dies before the fixture's manager, from whose
 * listeners it removes itself.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/SampleLoader.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/fixtures/SampleMemoryRig.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Keeps the path set for each sample parameter (ids 1 and 2) and answers
// with status.
struct LoaderSamplesManager : WrapperLib::ISamplesManager
{
    std::vector<int32_t> GetSampleParamIds() const override { return {1, 2}; }
    std::vector<std::string> GetAcceptedExtensions() const override { return {".wav"}; }
    // Stores the path even when status reports a failure, so a test can tell "asked to load" from
    // "loaded without error".
    unsigned int SetSamplePath(const std::string& path, int32_t id, int32_t) override
    {
        paths[id] = path;
        return status;
    }
    AudioSample GetSampleRecord(int32_t id) const override
    {
        // Looks up with find because operator[] would insert an entry and cannot be used on a
        // const map. An id that was not set gives a default record.
        const auto found = paths.find(id);
        return found == paths.end() ? AudioSample() : AudioSample(found->second, 0, -1);
    }
    std::map<int32_t, std::string> paths;
    unsigned int status = Success;
};

class SampleLoaderTest : public ::testing::Test, public fixture::SampleMemoryRig
{
protected:
    SampleLoaderTest()
    {
        // S3 is an eight-byte text field here.
        generator.params[3].dataSize = 8;
        // Has to be in place before Build, since Create throws when it finds no manager.
        shared.mSamplesManager = &manager;
    }
    std::unique_ptr<SampleLoader> Build(const std::string& attributes = "")
    {
        // With the popup off, ShowError only records its text, which the tests read through
        // GetLastMessage.
        const XmlFixtures::Fragment fragment("<sampleloader param=\"S1\" show-message-popup=\"0\" " +
                                             attributes +
                                             "><multiple_params param=\"S3\" title=\"sample-short-name\"/>"
                                             "</sampleloader>");
        auto loader = std::unique_ptr<SampleLoader>(SampleLoader::Create(fragment.Node(), "loader", shared));
        testing::ConnectSignal<void()>(*loader, "SampleLoaded", [this] { signals.push_back("loaded"); });
        testing::ConnectSignal<void(const std::string&)>(
            *loader, "SampleNameLoaded", [this](const std::string& n) { signals.push_back("name " + n); });
        testing::ConnectSignal<void(const std::string&)>(*loader, "SampleNameLoadedNoExt",
                                                         [this](const std::string& n)
                                                         { signals.push_back("stem " + n); });
        return loader;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    LoaderSamplesManager manager;
    std::vector<std::string> signals;
};

TEST_F(SampleLoaderTest, CheckedFilesMustFitTheDurationLimits)
{
    auto loader = Build("max-duration=\"60000\" min-duration=\"500\"");
    struct Case
    {
        const char* name;
        size_t frames;
        const char* message;
    };
    // 8000 frames a second.
    const Case cases[] = {
        {"long.wav", 90 * 8000, "Sample is longer than 60 seconds "},
        {"short.wav", 1600, "Sample is shorter than 0.5 seconds "},
        {"min.wav", 4000, ""},
        {"max.wav", 60 * 8000, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that an empty map afterwards proves the rejected file did not
        // reach SetSamplePath.
        manager.paths.clear();
        const std::string path = Ramp(c.name, 1, c.frames, 8000);
        testing::CallSlot(*loader, "FileSelectedChecked", path);
        if (c.message[0] != '\0')
        {
            EXPECT_EQ(loader->GetLastMessage(), c.message);
            EXPECT_TRUE(manager.paths.empty());
        }
        else
        {
            EXPECT_EQ(manager.paths[1], path);
        }
    }
    EXPECT_FALSE(loader->LoadSample(link.Folder() / "missing.wav"));
    // Only the beginning is compared, because the rest of the message comes from the sound file's
    // own error text.
    EXPECT_EQ(loader->GetLastMessage().rfind("An error happened while opening the sample. ", 0), 0u);
}

TEST_F(SampleLoaderTest, LoadsPublishNamesAndTheShortName)
{
    auto loader = Build();
    testing::CallSlot(*loader, "FileSelected", std::string("/a/b/kick.wav"));
    // The list also fixes the order: full name, name without extension, then the plain
    // notification.
    EXPECT_EQ(signals, (std::vector<std::string>{"name kick.wav", "stem kick", "loaded"}));
    EXPECT_EQ(manager.paths[1], "/a/b/kick.wav");
    EXPECT_EQ(generator.params[3].data, (std::vector<uint8_t>{'k', 'i', 'c', 'k', 0, 0, 0, 0}));

    signals.clear();
    testing::CallSlot(*loader, "FileDeleted");
    // Deleting loads an empty path, so both names are sent as empty strings rather than left out.
    EXPECT_EQ(signals, (std::vector<std::string>{"name ", "stem ", "loaded"}));
    EXPECT_EQ(manager.paths[1], "");

    // "Empty sample" is no error; a missing file is.
    ::Brenvik::testing::LogCapture log({"internal"});
    manager.status = WrapperLib::ISamplesManager::EmptySample;
    testing::CallSlot(*loader, "FileSelected", std::string("/x.wav"));
    EXPECT_EQ(loader->GetErrorText(), "");
    EXPECT_TRUE(log.Lines().empty());
    // The load is still passed on to the manager; what changes is the error text and exactly one
    // log line.
    manager.status = WrapperLib::ISamplesManager::FileNotFound;
    testing::CallSlot(*loader, "FileSelected", std::string("/y.wav"));
    EXPECT_EQ(loader->GetErrorText(), "Error");
    EXPECT_EQ(log.Matching("[SAMPLE LOADER] Error loading sample: File not found on filesystem").size(), 1u);
}

TEST_F(SampleLoaderTest, ClearsOnlyParametersWhoseFileLiesInThePath)
{
    auto loader = Build();
    struct Case
    {
        const char* slot;
        const char* path;
        bool cleared;
    };
    // "/a" matches in folder mode because it contains "/a/b", the folder of the file. In the last
    // case the text of the file's path is a prefix of the given one, yet the final components
    // differ, so nothing is cleared.
    const Case cases[] = {
        {"ClearIfMatchCurrentFolder", "/a/b", true},
        {"ClearIfMatchCurrentFolder", "/a/b/", true},
        {"ClearIfMatchCurrentFolder", "/a", true},
        {"ClearIfMatchCurrent", "/a/c.wav", false},
        {"ClearIfMatchCurrent", "/a/b/kick.wav", true},
        // Not a folder of it, though its text starts the same.
        {"ClearIfMatchCurrent", "/a/bc", false},
        {"ClearIfMatchCurrent", "/a/b/kick.wav.bak", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.slot) + " " + c.path);
        // Restored before each case, since an earlier match has emptied it.
        manager.paths[1] = "/a/b/kick.wav";
        testing::CallSlot(*loader, c.slot, std::string(c.path));
        EXPECT_EQ(manager.paths[1].empty(), c.cleared);
    }
    // The loader is bound to parameter 1, but the "any" slots visit the ids the manager lists, so
    // parameter 2 is cleared and 1 is kept.
    manager.paths = {{1, "/a/b/kick.wav"}, {2, "/z/snare.wav"}};
    testing::CallSlot(*loader, "ClearIfMatchAnyFolder", std::string("/z"));
    EXPECT_EQ(manager.paths[1], "/a/b/kick.wav");
    EXPECT_EQ(manager.paths[2], "");
}

TEST_F(SampleLoaderTest, NeedsASamplesManager)
{
    shared.mSamplesManager = nullptr;
    EXPECT_NE(XmlFixtures::ErrorOf([&] { Build(); }).find("[SAMPLE LOADER] Unable to find samples manager"),
              std::string::npos);
    // A manager that goes leaves the loader inert.
    shared.mSamplesManager = &manager;
    auto loader = Build();
    // Called directly in place of a manager's destructor. The slot still runs afterwards, but
    // LoadIntoParam returns at its null check.
    loader->OnSamplesManagerRemoved(&manager);
    testing::CallSlot(*loader, "FileSelected", std::string("/a.wav"));
    EXPECT_TRUE(manager.paths.empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
