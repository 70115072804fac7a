/*
 * Checks the byte format of sample records, the folder list, the choice of the samples root and
 * the manager that keeps sample and path parameters in step. The record, folder list and root
 * tests call the code directly. The others build a SamplesRig, whose controller holds two pairs of
 * sample and path parameters, and create the manager from an XML declaration inside the rig's Run.
 * Changes enter through SetData or the manager's own methods, results are read back as raw bytes
 * with Text or as records with Sample, and StatusTap keeps what listeners are told.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/core/actions/SamplesManager.h"
#include "wrapperlib/src/core/actions/fixtures/ActionRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ActionRig;
using AudioSample = ISamplesManager::AudioSample;

// Used both to build the parameters and to load them, so the two must stay the same id.
constexpr int32_t kSamplesInstrument = 5904;

void EnsureSamplesInstrument()
{
    // Several tests build a rig in one process. When the instrument already has its parameters the
    // function leaves, so that none is added twice.
    fixture::InstrumentBuilder builder(kSamplesInstrument);
    if (!builder.IsEmpty())
        return;
    for (const char* suffix : {"1", "2"})
    {
        // One zero byte reads back as the empty record without a log line. The size has to be
        // variable because a record's length depends on its numbers: 289 bytes in one test below,
        // 290 in another.
        builder.AddInternalData(std::string("S") + suffix, std::string(1, '\0'),
                                kDefaultStorageFlags | kVariableSizeData);
        // An untouched path parameter reads as 260 zero bytes, which a later test uses to prove
        // that nothing was written to it.
        builder.AddInternalData(std::string("P") + suffix, std::string(260, '\0'));
    }
}

// Adds to the action rig an instrument with the pairs S1/P1 and S2/P2, a preset manager, and a
// temporary folder for sample files.
class SamplesRig : public ActionRig
{
public:
    // The order matters: the parameters must exist before the controller loads the instrument, and
    // the preset manager must exist before it is given its browser controller.
    SamplesRig()
    {
        EnsureSamplesInstrument();
        controller.Load(1, kSamplesInstrument);
        controller.mPresetManager = std::make_unique<PresetManager>(&controller);
        // SamplesManager::Create throws while the browser controller is missing, so every test
        // that wants a manager depends on this call.
        controller.mPresetManager->SetBrowserController(
            std::make_unique<JuceBrenvikLib::PresetBrowserController>("", controller.mPresetManager.get(),
                                                                      std::vector<std::string>{}));
        // Only the first pair is registered here, so the write counts in the tests are taken on S1
        // or P1.
        for (const char* name : {"S1", "P1"})
            controller.GetParameters().RegisterParamListener(Id(name), &heard);
    }
    // Looks the name up under 1, the same number given to Load and Create, so that tests and
    // manager speak of the same parameters.
    uint32_t Id(const std::string& name) { return controller.GetParameters().GetFunParamNameToId(1)(name); }
    // Declares both pairs in a fixed order, S1 before S2, which is also the order in which
    // CheckAllSamples reports them.
    std::unique_ptr<SamplesManager> Make(const std::string& attributes = "")
    {
        auto action = Create(&SamplesManager::Create, "<samplesmanager " + attributes + R"(>
            <sample param="S1" processor_param="P1" export-subfolder="Kits"/><sample param="S2" processor_param="P2"/>
          </samplesmanager>)",
                             1);
        // Ownership passes from the interface pointer to the concrete one. The unchecked cast
        // holds because SamplesManager::Create made the object, and static_cast also adjusts the
        // address, as IParamAction is the second base class.
        return std::unique_ptr<SamplesManager>(static_cast<SamplesManager*>(action.release()));
    }
    std::string Text(const std::string& name)
    {
        // The size is passed on so that zero bytes survive: a path written with its terminator
        // differs from the same path without it.
        const ParamValue& value = controller.GetParameters().GetParamInterface(Id(name)).GetValue();
        return std::string(reinterpret_cast<const char*>(value.GetData()), value.GetDataSize());
    }
    AudioSample Sample(const std::string& name) { return DeserializeAudioSample(Text(name)); }
    // The default source is the host, which stands for a change from outside. The manager's own
    // writes carry GetBehaviourId() instead, and the tests tell the two apart by it.
    void SetData(const std::string& name, const std::string& bytes, ParamSource source = ParamSource::kHost)
    {
        ParamValue value;
        value.SetData(bytes.data(), bytes.size());
        controller.GetParameters().SetParamValueFromSource(source, Id(name), value);
    }

    ::Brenvik::testing::TempFolder folder;
};

// Turns each notice into one line of text, so that a test can compare content and order in a
// single check.
class StatusTap : public ISamplesManager::IListener
{
public:
    void OnSampleStatusChanged(int32_t id, unsigned int status, const std::string& path) override
    {
        // Only the low 16 bits of the id are kept, so expected texts must mask their ids the same
        // way.
        heard.push_back(std::to_string(id & 0xffff) + ":" + std::to_string(status) + ":" + path);
    }
    void OnSamplesManagerRemoved(ISamplesManager*) override { heard.push_back("removed"); }
    void OnSamplesManagerReplaced(ISamplesManager*, ISamplesManager*) override {}
    std::vector<std::string> heard;
};

TEST(SamplesManagerTest, RecordBytesRoundTripAndDamagedBytesGiveTheEmptyRecord)
{
    const std::string empty = SerializeAudioSample(AudioSample());
    // 29 bytes of header, 256 of path field, 1 for a zero length, then two numbers of 2 bytes
    // each: 290.
    ASSERT_EQ(empty.size(), 290u);
    EXPECT_EQ(empty.substr(0, 2), std::string("\x01\x16", 2));
    // A number is a size byte followed by its magnitude, and a negative size marks a negative
    // number. So ff 01 is -1, while zero is a lone 0 byte.
    EXPECT_EQ(empty.substr(286), std::string("\xff\x01\xff\x01", 4));
    const AudioSample sample("Kits/kick.wav", 0, 3);
    const std::string bytes = SerializeAudioSample(sample);
    // The middle 0 takes one byte and the root index 3 takes two, 01 03.
    EXPECT_EQ(bytes.substr(bytes.size() - 3), std::string("\x00\x01\x03", 3));
    EXPECT_EQ(DeserializeAudioSample(bytes), sample);
    // 300 characters are cut to 255, which leaves the last byte of the 256 byte field for the
    // terminator.
    EXPECT_EQ(AudioSample(std::string(300, 'a'), 0, -1).GetPath().size(), 255u);

    ::Brenvik::testing::LogCapture log({"parameters"});
    std::string wide = SerializeAudioSample(sample);
    wide[285] = 9; // pathLength with nine magnitude bytes
    // One text ends right after the path field, one opens with a wrong signature, and one has a
    // number too wide for its type.
    const std::string damaged[] = {bytes.substr(0, 285), "\x01\x05other", wide};
    for (const std::string& text : damaged)
        EXPECT_EQ(DeserializeAudioSample(text).GetPath(), "") << text.size();
    // All three faults give the general message. Only the wide number adds the second one.
    EXPECT_EQ(log.Matching("[AudioSample]: Unable to deserialize audio sample data").size(), 3u);
    EXPECT_EQ(log.Matching("integer cannot be represented").size(), 1u);
    // Nothing to read is no fault.
    log.Clear();
    EXPECT_EQ(DeserializeAudioSample(std::string(1, '\0')), AudioSample());
    EXPECT_EQ(DeserializeAudioSampleFromBuffer(nullptr, 0), AudioSample());
    EXPECT_TRUE(log.Lines().empty());
}

TEST(SamplesManagerTest, RecordBytesFollowTheArchiveLayoutAndDamageNeverReadsPastTheField)
{
    const AudioSample twenty(std::string(20, 'p'), 0, 0);
    const std::string bytes = SerializeAudioSample(twenty);
    // The length 20 takes two bytes, 01 14, and the two zeros one each: 285 + 4 = 289.
    ASSERT_EQ(bytes.size(), 289u);
    EXPECT_EQ(bytes.substr(0, 29), std::string("\x01\x16serialization::archive\x01\x0A\x00\x00\x00", 29));
    EXPECT_EQ(bytes.substr(285), std::string("\x01\x14\x00\x00", 4));

    ::Brenvik::testing::LogCapture log({"parameters"});
    // Every cut of a record is refused and logged; what was read is kept.
    for (size_t size = 1; size < bytes.size(); ++size)
        EXPECT_NE(DeserializeAudioSample(bytes.substr(0, size)), twenty) << size;
    // Sizes 1 to 288 give one line each. Size 0 is left out of the loop because empty input is no
    // fault and logs nothing.
    EXPECT_EQ(log.Matching("input stream error").size(), bytes.size() - 1);

    // A full field without its terminator, and a length over the field.
    std::string unterminated = SerializeAudioSample(AudioSample(std::string(255, 'q'), 0, 1));
    // Offset 284 is the last byte of the path field, where the terminator stood.
    unterminated[29 + 255] = 'q';
    // The length 255 was stored as 01 ff. The new bytes 02 2c 01 are a two byte magnitude, lowest
    // byte first: 0x012c, or 300.
    unterminated.replace(285, 2, std::string("\x02\x2C\x01", 3));
    const AudioSample clamped = DeserializeAudioSample(unterminated);
    EXPECT_EQ(clamped.pathLength, 255u);
    EXPECT_EQ(clamped.path[255], '\0');
    EXPECT_EQ(clamped.GetPath(), std::string(255, 'q'));
    // The root index is still right, so the reader took all three bytes of the longer number
    // before it limited the value to 255.
    EXPECT_EQ(clamped.rootIndex, 1);

    // A tracked record carries an object id before its data.
    std::string tracked = bytes;
    // One byte becomes four, the numbers 1 and 5, which moves the path three bytes on. The reader
    // must follow the stream and cannot rely on fixed offsets.
    tracked.replace(27, 1, std::string("\x01\x01\x01\x05", 4));
    EXPECT_EQ(DeserializeAudioSample(tracked), twenty);
    std::string newer = bytes;
    // The former zero is now a size byte, so the first 'p' of the path is taken as its magnitude
    // and the version reads as 112.
    newer[28] = 1;
    log.Clear();
    EXPECT_EQ(DeserializeAudioSample(newer).GetPath(), "");
    EXPECT_EQ(log.Matching("class version unsupported").size(), 1u);
}

TEST(SamplesManagerTest, FolderListAndNormalForm)
{
    FilePathIndexer indexer;
    int32_t index = 7;
    for (int32_t k = 0; k < FilePathIndexer::kCapacity; ++k)
    {
        ASSERT_TRUE(indexer.AddFolder("/f" + std::to_string(k), index));
        EXPECT_EQ(index, k);
        // Done before the list is full, since a full list refuses even a known folder.
        // "/x/../f3/." normalizes to "/f3" and gives back index 3, and the next round still
        // expects 4, so no second entry was made.
        if (k == 3)
        {
            EXPECT_TRUE(indexer.AddFolder("/x/../f3/.", index)); // present already
            EXPECT_EQ(index, 3);
        }
    }
    EXPECT_FALSE(indexer.AddFolder("/f16", index));
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(indexer.AddFolder("/f2", index)); // full: even a present one
    EXPECT_TRUE(indexer.SetFolder(5, ""));
    EXPECT_TRUE(indexer.SetFolder(5, "")); // twice: counted once
    EXPECT_EQ(indexer.GetCount(), 15);
    EXPECT_TRUE(indexer.AddFolder("/new", index));
    // Entry 5 is the only free one. The folders behind it did not move up when it was cleared, so
    // indexes stored in samples stay valid.
    EXPECT_EQ(index, 5);
    EXPECT_FALSE(indexer.SetFolder(16, "/a"));
    EXPECT_FALSE(indexer.SetFolder(-1, "/a"));
    EXPECT_FALSE(indexer.AddFolder(std::string(259, 'a'), index));
    std::string path;
    EXPECT_EQ(indexer.GetFolder(16, path), ISamplesManager::PathNotFoundInIndexer);

    // In "a/../../b" the first ".." cancels "a" and the second has nothing to cancel, so it stays.
    // After a leading "/" it is dropped instead. A lone "." stays as it is, while "a/.." becomes
    // empty.
    const std::pair<std::string, std::string> forms[] = {
        {"a/./b/../c", "a/c"},
        {"../x", "../x"},
        {"a/../../b", "../b"},
        {"/a/../../b", "/b"},
        {".", "."},
        {"a/b/", "a/b"},
        {"a/..", ""},
        {"./../../a/b/../c", "../../a/c"},
    };
    for (const auto& [input, normal] : forms)
        EXPECT_EQ(LexicalNormalForm(input), normal) << input;
}

TEST(SamplesManagerTest, TheInstrumentsSamplesRootIsTheSharedFolderWhenItHoldsSomething)
{
    ::Brenvik::testing::TempFolder data;
    // Has to be set before the first lookup, because the expected shared path is built from this
    // folder.
    const ::Brenvik::testing::ScopedEnvironment dirs("XDG_DATA_DIRS", data.Path().c_str());
    const std::string shared = data.Path() + "/Brenvik/Samples/";
    ::Brenvik::testing::LogCapture log({"description"});
    // Nowhere yet: the shared candidate all the same, and said so.
    EXPECT_EQ(GetSamplesRootFolder("Morv Test Instrument"), shared + "Morv Test Instrument");
    EXPECT_EQ(log.Matching("[CONF] No samples folder defined.").size(), 1u);
    data.Write("Brenvik/Samples/Morv Test Instrument/Kits/kick.wav", "RIFF");
    log.Clear();
    EXPECT_EQ(GetSamplesRootFolder("Morv Test Instrument"), shared + "Morv Test Instrument");
    // The returned path is the same before and after the file is written, so only the log tells
    // whether the folder was found to hold something.
    EXPECT_EQ(log.Matching("[CONF] Samples located on " + shared + "Morv Test Instrument").size(), 1u);
}

TEST(SamplesManagerTest, DeclarationErrorsLeaveNoListener)
{
    SamplesRig rig;
    rig.Run(
        [&]
        {
            struct Case
            {
                std::string xml;
                std::string error;
            };
            // An unknown child, a sample without its path parameter, and a name that resolves to
            // no parameter.
            const Case cases[] = {
                {R"(<samplesmanager><other/></samplesmanager>)", "[SAMPLES MANAGER] unknown tag name other"},
                {R"(<samplesmanager><sample param="S1"/></samplesmanager>)",
                 "[SAMPLES MANAGER] missing param id for sample and/or processor path sample"},
                {R"(<samplesmanager><sample param="S1" processor_param="Nope"/></samplesmanager>)",
                 "[SAMPLES MANAGER] unknown parameter Nope"},
            };
            for (const Case& test : cases)
                EXPECT_NE(rig.ErrorOf(&SamplesManager::Create, test.xml, 1).find(test.error),
                          std::string::npos)
                    << test.xml;

            // Refused for its instrument id alone: the element has no child that could be wrong.
            rig.context.mInstrumentId = [] { return 5; };
            EXPECT_NE(rig.ErrorOf(&SamplesManager::Create, "<samplesmanager/>", 1)
                          .find("add the current instrumentId"),
                      std::string::npos);
            // Without this reset the last case would fail on the instrument and never reach the
            // check it is meant for.
            rig.context.mInstrumentId = {};

            // Refused after registering: the sample parameter has no listener.
            rig.controller.mPresetManager->SetBrowserController(nullptr);
            EXPECT_NE(
                rig.ErrorOf(&SamplesManager::Create,
                            R"(<samplesmanager><sample param="S1" processor_param="P1"/></samplesmanager>)",
                            1)
                    .find("The preset Browser Controller hasn't been created yet"),
                std::string::npos);
            // x.wav does not exist, and a listening manager answers a missing file by emptying P1.
            // The 260 zeros still in place show that nobody listened.
            rig.SetData("S1", SerializeAudioSample(AudioSample(rig.folder / "x.wav", 0, -1)));
            EXPECT_EQ(rig.Text("P1"), std::string(260, '\0'));
        });
}

TEST(SamplesManagerTest, SamplesAreFoundInEveryFolderAndPathsBecomeReferences)
{
    SamplesRig rig;
    const std::string kick = rig.folder.Write("lib/kick.wav", "k");
    rig.folder.Write("lib/Loud.WAV", "k");
    rig.folder.Write("lib/notes.txt", "t");
    const std::string sibling = rig.folder.Write("lib2/snare.wav", "s");
    const std::string loose = rig.folder.Write("loose.aif", "a");
    rig.Run(
        [&]
        {
            auto manager = rig.Make();
            // The declaration names no extensions, so this is the default. Loud.WAV passes below,
            // so letter case does not count.
            EXPECT_EQ(manager->GetAcceptedExtensions(), std::vector<std::string>{".wav"});
            int32_t lib = -1;
            ASSERT_TRUE(manager->AddFolder(rig.folder / "lib", lib));
            // Index 0 is already taken when Create returns, so the first added folder gets 1.
            EXPECT_EQ(lib, 1);

            struct Case
            {
                AudioSample sample;
                unsigned int status;
                std::string path;
            };
            // The path is filled in on most failures too, so that a missing file can be named.
            // "../lib2/snare.wav" does exist seen from lib, but a reference may not climb out of
            // its folder, and it comes back as written.
            const Case cases[] = {
                {AudioSample("kick.wav", 0, 0), ISamplesManager::Success, kick}, // any folder counts
                {AudioSample("Loud.WAV", 0, 1), ISamplesManager::Success, rig.folder / "lib/Loud.WAV"},
                {AudioSample("notes.txt", 0, 1), ISamplesManager::InvalidFilename,
                 rig.folder / "lib/notes.txt"},
                {AudioSample(loose, 0, -1), ISamplesManager::Success, loose}, // absolute: no extension check
                {AudioSample("gone.wav", 0, 1), ISamplesManager::FileNotFound, rig.folder / "lib/gone.wav"},
                {AudioSample("../lib2/snare.wav", 0, 1), ISamplesManager::FileNotFound, "../lib2/snare.wav"},
                {AudioSample(), ISamplesManager::EmptySample, ""},
            };
            for (const Case& test : cases)
            {
                std::string path;
                EXPECT_EQ(manager->ReconstructPath(test.sample, path), test.status) << test.sample.GetPath();
                EXPECT_EQ(path, test.path);
            }

            EXPECT_EQ(manager->SetSample(kick, rig.Id("S1"), true), ISamplesManager::Success);
            // The sample parameter gets the path relative to folder 1, the processor parameter the
            // absolute path with its terminator.
            EXPECT_EQ(rig.Sample("S1"), AudioSample("kick.wav", 0, 1));
            EXPECT_EQ(rig.Text("P1"), kick + '\0');
            // A sibling whose name starts like the folder's is outside it.
            EXPECT_EQ(manager->SetSample(sibling, rig.Id("S1"), false), ISamplesManager::Success);
            // Root index -1 marks a path that belongs to no folder and is kept absolute.
            EXPECT_EQ(rig.Sample("S1"), AudioSample(sibling, 0, -1));
            const std::string longPath = "/" + std::string(299, 'p');
            EXPECT_EQ(manager->SetSample(longPath, rig.Id("S1"), true), ISamplesManager::PathTooLong);
            // P1 still held the kick, because the sibling was set without writing it. A refused
            // path empties it, so the engine does not keep the old file.
            EXPECT_EQ(rig.Text("P1"), "");
            // P1 is a path parameter. Only ids declared as samples are accepted here.
            EXPECT_EQ(manager->SetSample(kick, rig.Id("P1"), true), ISamplesManager::InternalError);
        });
}

TEST(SamplesManagerTest, AClearedFolderBeforeAUsedOneIsLoggedAndSearchedPast)
{
    SamplesRig rig;
    const std::string snare = rig.folder.Write("lib2/snare.wav", "s");
    rig.Run(
        [&]
        {
            auto manager = rig.Make();
            int32_t lib = -1;
            int32_t lib2 = -1;
            ASSERT_TRUE(manager->AddFolder(rig.folder / "lib", lib));
            ASSERT_TRUE(manager->AddFolder(rig.folder / "lib2", lib2));
            // Leaves a hole at index 1 with lib2 behind it at 2. A search that stopped at the hole
            // would miss lib2 and store the snare as an absolute path.
            ASSERT_TRUE(manager->SetFolder(lib, ""));
            ::Brenvik::testing::LogCapture log({"internal"}, kLogError);
            EXPECT_EQ(manager->SetSample(snare, rig.Id("S1"), false), ISamplesManager::Success);
            EXPECT_EQ(rig.Sample("S1"), AudioSample("snare.wav", 0, lib2));
            // Once, for the cleared entry only: not for the unused ones after it.
            const auto told =
                std::count_if(log.Lines().begin(), log.Lines().end(),
                              [](const std::string& line)
                              { return line.find("Unable to reconstruct path") != std::string::npos; });
            EXPECT_EQ(told, 1);
            EXPECT_TRUE(std::any_of(log.Lines().begin(), log.Lines().end(),
                                    [](const std::string& line) {
                                        return line.find("Unable to reconstruct path 1") != std::string::npos;
                                    }));
        });
}

TEST(SamplesManagerTest, ChangedParametersAreKeptConsistentAndListenersTold)
{
    SamplesRig rig;
    const std::string kick = rig.folder.Write("lib/kick.wav", "k");
    const std::string snare = rig.folder.Write("lib/snare.wav", "s");
    // Declared before the manager so that it outlives it: the manager still calls its listeners
    // while it is being destroyed.
    StatusTap tap;
    rig.Run(
        [&]
        {
            auto manager = rig.Make();
            int32_t lib = -1;
            manager->AddFolder(rig.folder / "lib", lib);
            manager->GetListeners().insert(&tap);
            ::Brenvik::testing::LogCapture log({"preset"});

            // A preset sets the reference: the engine gets the file.
            rig.SetData("S1", SerializeAudioSample(AudioSample("kick.wav", 0, 1)));
            EXPECT_EQ(rig.Text("P1"), kick);
            rig.SetData("S1", SerializeAudioSample(AudioSample("gone.wav", 0, 1)));
            // The path is emptied for a missing file, so the kick set just before does not stay
            // loaded under the wrong reference.
            EXPECT_EQ(rig.Text("P1"), "");
            EXPECT_EQ(log.Matching("Missing sample: " + rig.folder / "lib/gone.wav" +
                                   ": File not found on filesystem")
                          .size(),
                      1u);
            const std::string s1 = std::to_string(rig.Id("S1") & 0xffff);
            // Status 0 is a sample found and 6 a file not found, which still carries the path that
            // was tried.
            EXPECT_EQ(tap.heard, (std::vector<std::string>{s1 + ":0:" + kick,
                                                           s1 + ":6:" + rig.folder / "lib/gone.wav"}));

            // The engine or the user sets a file: the preset keeps a
            // reference, and the path is not handled twice.
            rig.TakeWrites();
            // The manager answers by writing S1, and a change of S1 normally makes it write P1.
            // The counts below show that this circle is cut: one write by the host, none by the
            // manager.
            rig.SetData("P1", snare + '\0');
            EXPECT_EQ(rig.Sample("S1"), AudioSample("snare.wav", 0, 1));
            EXPECT_EQ(rig.Text("P1"), snare + '\0');
            EXPECT_EQ(rig.Count(rig.Id("P1"), ParamSource::kHost), 1u);
            EXPECT_EQ(rig.Count(rig.Id("P1"), manager->GetBehaviourId()), 0u);

            tap.heard.clear();
            manager->CheckAllSamples();
            const std::string s2 = std::to_string(rig.Id("S2") & 0xffff);
            // S1 now refers to the snare. S2 was never set, so it reports 9, the empty sample,
            // with no path.
            EXPECT_EQ(tap.heard, (std::vector<std::string>{s1 + ":0:" + snare, s2 + ":9:"}));
            tap.heard.clear();
            manager.reset();
            EXPECT_EQ(tap.heard, std::vector<std::string>{"removed"});
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
