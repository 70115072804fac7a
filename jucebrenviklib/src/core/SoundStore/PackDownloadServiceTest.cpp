/*
 * Exercises pack downloads from the digest of a few bytes up to a preview played by a product,
 * against a local HTTP server, temporary folders and a real database file. The helpers build an
 * archive in memory, and ServePack publishes it beside a manifest describing it. InstallRig and
 * PreviewProduct join the service and the store both ways: the store's starter calls
 * StartPackDownload, and the outcome returns through DownloadPackContent. Those reports reach the
 * message thread, so a test pumps messages, or waits through PreviewProduct, before it looks at
 * the result. The service's callbacks use the store, so teardown ends the service first.
 */
#include "jucebrenviklib/src/core/SoundStore/PackDownloadService.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/NoFileGrowth.h"
#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetFolders.h"
#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"
#include "jucebrenviklib/src/core/SoundStore/fixtures/LocalHttpServer.h"
#include "jucebrenviklib/src/core/SoundStore/fixtures/MessagePump.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"
#include "jucebrenviklib/src/model/UserPresets/fixtures/ArchiveWriter.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "ziptool/src/ZipFile.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;
using testing::LocalHttpServer;
using testing::LogCapture;
using testing::PumpMessagesUntil;
using testing::RunSqliteShell;
using testing::SystemSqliteLibrary;
using testing::TempFolder;

using Members = std::vector<std::pair<std::string, std::string>>;

// Binary mode keeps the bytes as they lie on disk, which the digests and exact comparisons need. A
// file that cannot be opened gives an empty string and no exception, so a missing file shows up as
// a failed comparison in the caller.
std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The archive goes through a file in folder, which is removed again: the refusal test lists that
// whole folder and expects nothing of the fixture in it. The file has a fixed name, so two calls
// on one folder must not overlap.
std::string ZipBytes(const TempFolder& folder, const Members& members)
{
    const std::string path = folder / "archive.zip";
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(testing::WriteArchive(path, members));
    const std::string bytes = ReadBytes(path);
    fs::remove(path);
    return bytes;
}

// Gives the bytes of a factory preset file written by the product's own writer, so the store reads
// what it would read from a real pack. The instrument id 51 is also the one under which the
// preview tests look up "Osc1Level"; values given here are what such a preview is recognised by.
// Like ZipBytes it uses a fixed file name in folder and removes it.
std::string PresetBytes(const TempFolder& folder, const std::string& name, const std::string& pack,
                        std::map<std::string, float> values = {})
{
    PresetData preset;
    preset.paramValues = std::move(values);
    preset.id.instrumentId = 51;
    preset.id.name = name;
    preset.id.pack = pack;
    preset.id.soundDesigner = "Ann";
    preset.id.type = "Keys";
    preset.id.isFactory = true;
    const std::string path = folder / "preset.tmp";
    EXPECT_TRUE(PresetData::WritePresetFile(path, preset));
    const std::string bytes = ReadBytes(path);
    fs::remove(path);
    return bytes;
}

// Serves the manifest of product id (size and digest of archive unless
// given) and sent as its archive.
void ServePack(LocalHttpServer& server, int32_t productId, const std::string& archive,
               const std::string& sent, int64_t announcedLength = -1, const std::string& md5 = {})
{
    // The server's path starts with a slash, the manifest's url does not. For product 5 the
    // archive lies at "/pack-5.zip", the manifest at "/5.json", and the manifest says
    // "pack-5.zip", so the service has to resolve it against its base address.
    const std::string name = "/pack-" + std::to_string(productId) + ".zip";
    server.Set("/" + std::to_string(productId) + ".json",
               {"{\"url\": \"" + name.substr(1) + "\", \"size\": " + std::to_string(archive.size()) +
                ", \"md5\": \"" + (md5.empty() ? PackDownloadService::Md5Hex(archive) : md5) + "\"}"});
    // The announced length belongs to the server's reply alone, while the manifest's size comes
    // from archive. A test can therefore make the body, the reply's length and the manifest
    // disagree one at a time.
    server.Set(name, {sent, announcedLength});
}

// The plain case: the body is the very archive the manifest describes, so its size and digest
// agree and a refusal can come only from what the archive contains.
void ServePack(LocalHttpServer& server, int32_t productId, const std::string& archive)
{
    ServePack(server, productId, archive, archive);
}

// Names what is left in folder, recursively.
std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // The overloads taking an error code do not throw for a missing folder: the constructor sets
    // error, the body is not entered and the list stays empty. A failing step ends the walk the
    // same way, with the names found so far.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(fs::relative(it->path(), folder).string());
    // Directory iteration has no defined order, and the tests compare with fixed lists. Sorted, a
    // folder comes before its content: "Pack", "Pack/Presets", "Pack/Presets/Pack.json".
    std::sort(names.begin(), names.end());
    return names;
}

// ServePack computes its digests with this same function, so the download tests would agree with
// themselves even if it were not MD5. Known digests from outside pin the algorithm and the written
// form, 32 lowercase hexadecimal digits, which a manifest made by another tool also relies on.
TEST(PackDownloadServiceTest, DigestsAreThoseOfMd5)
{
    EXPECT_EQ(PackDownloadService::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(PackDownloadService::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

// Calls Download directly, so the work is done on this thread and its result can be read at once
// without pumping. After each refusal the whole temporary folder must hold just "tmp", which
// covers the destination, the staging folder beside it and members that escaped upwards in one
// check. The good pack comes last, to show that the refusals left the destination usable.
TEST(PackDownloadServiceTest, BrokenOrUnsafePacksAreRefusedAndLeaveNothing)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TempFolder folder;
    LocalHttpServer server;
    PackDownloadService service(server.BaseUrl(), {}, {});
    const std::string good = ZipBytes(folder, {{"Presets/Pack.json", "{\"version\":\"1\"}"}});
    // A harmless member stands before the escaping one. A service that wrote members while it was
    // still checking them would leave a.txt behind, and the listing would show it.
    const std::string escaping = ZipBytes(folder, {{"Presets/a.txt", "a"}, {"../escaped.txt", "x"}});
    // The absolute path points into the test's own folder, so a member written by mistake is found
    // there and does not land elsewhere on the machine.
    const std::string absolute = ZipBytes(folder, {{folder / "absolute-member.txt", "x"}});
    // Served with its own size and digest, this passes the checks on the transfer; it is the
    // unpacking that has to refuse it.
    const std::string garbage(200, 'z');
    // A member thousands of levels deep (the toolkit's own check of it
    // recursed per level until the stack ran out).
    std::string deepName;
    // Each round adds the two characters "a/", so the name is 8000 characters long before its
    // final "x" and 4000 folders deep.
    for (int level = 0; level < 4000; ++level)
        deepName += "a/";
    const std::string deep = ZipBytes(folder, {{deepName + "x", "x"}});
    // A member named in bytes that are not UTF-8 (the toolkit's tidying of
    // such a path never ended), written by the project's own writer.
    const std::string notUtf8 = []
    {
        // The bytes FF and FE occur nowhere in UTF-8, and C3 would need a continuation byte where
        // the slash stands. The doubled slash gives a path-tidying step something to work on.
        ZipFile zip;
        std::istringstream content("x");
        zip.AddFile("Presets/\xFF\xFE//\xC3/b.txt", content);
        std::ostringstream out;
        ZipFile::Write(out, zip);
        return out.str();
    }();
    // Some kilobytes that unpack to 8 MiB.
    const std::string bomb =
        ZipBytes(folder, {{"Presets/a.txt", "a"}, {"Samples/zeros.wav", std::string(8 << 20, '\0')}});
    // The first three cases break the agreement between transfer and manifest: two by length, one
    // by digest. The other six are sent whole, with the right size and digest, so they get past
    // those checks and must be refused for what the archive holds. A new case on the content
    // should keep sent equal to archive, or it would be refused for the wrong reason.
    const struct
    {
        const char* label;
        // What the manifest describes; the body actually transferred is in sent.
        std::string archive;
        std::string sent;
        int64_t announcedLength;
        // Left empty, ServePack puts in the archive's own digest.
        std::string md5;
    } cases[] = {
        {"cut short", good, good.substr(0, good.size() - 10), static_cast<int64_t>(good.size()), {}},
        {"longer than announced", good, good + "padding", -1, {}},
        {"digest mismatch", good, good, -1, std::string(32, '0')},
        {"member leaving the folder", escaping, escaping, -1, {}},
        {"absolute member", absolute, absolute, -1, {}},
        {"not an archive", garbage, garbage, -1, {}},
        {"unpacking far larger than itself", bomb, bomb, -1, {}},
        {"a member thousands of levels deep", deep, deep, -1, {}},
        {"a member named in bytes that are not UTF-8", notUtf8, notUtf8, -1, {}},
    };
    // The destination lies two levels below the listed folder. From "tmp/Pack", or a staging
    // folder beside it, "../escaped.txt" would land in "tmp", and one step further up in the
    // folder itself; both places are within the listing.
    const std::string downloads = folder / "tmp";
    fs::create_directories(downloads);
    int32_t id = 1;
    for (const auto& [label, archive, sent, announced, md5] : cases)
    {
        // The id grows with each case, from 1 to 9, so a case has a manifest and an archive
        // address of its own and cannot be answered with what an earlier one served.
        ServePack(server, id, archive, sent, announced, md5);
        EXPECT_FALSE(service.Download(id, downloads + "/Pack", "")) << label;
        EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"tmp"}) << label;
        ++id;
    }
    EXPECT_FALSE(fs::exists(folder / "absolute-member.txt"));
    // An unknown pack is no download either.
    EXPECT_FALSE(service.Download(99, downloads + "/Pack", ""));

    // The destination is the one the nine refused packs were aimed at, so this also shows that
    // none of them left something in the way.
    ServePack(server, 50, good);
    EXPECT_TRUE(service.Download(50, downloads + "/Pack", ""));
    // The exact list also proves that neither the downloaded archive nor the staging folder stays
    // beside the pack after a success.
    EXPECT_EQ(Listing(downloads),
              (std::vector<std::string>{"Pack", "Pack/Presets", "Pack/Presets/Pack.json"}));
}

// A server that trickles must neither hold a shutdown nor a fetch for ever.
// A pack asked for again while its download runs (the user back on its page)
// follows that download: a second transfer would race it for the folder.
TEST(PackDownloadServiceTest, APackAskedForWhileItDownloadsIsFetchedOnce)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TempFolder folder;
    LocalHttpServer server;
    std::vector<int32_t> completed;
    // The completion is posted to the message thread, and this thread is the one that pumps it, so
    // the vector needs no lock.
    PackDownloadService service(server.BaseUrl(), {},
                                [&completed](int32_t id, bool, const std::string&)
                                { completed.push_back(id); });
    const std::string archive = ZipBytes(folder, {{"Presets/Pack.json", "{\"version\":\"1\"}"}});
    // ServePack sets both the manifest and an archive sent at full speed; the next call replaces
    // the archive's reply alone. At ten times its own size per second the body takes about a tenth
    // of a second.
    ServePack(server, 5, archive);
    // The transfer lasts long enough for the second request to find it running.
    server.Set("/pack-5.zip", {archive, -1, static_cast<int>(archive.size()) * 10});
    const std::string destination = folder / "Pack";
    EXPECT_TRUE(service.StartPackDownload(5, destination, ""));
    // The second request also answers true although it starts no transfer: true tells the caller
    // that a completion will come, here the one of the running download.
    EXPECT_TRUE(service.StartPackDownload(5, destination, ""));
    ASSERT_TRUE(PumpMessagesUntil([&completed] { return !completed.empty(); }));
    EXPECT_EQ(completed, std::vector<int32_t>{5});
    // One request for the manifest and one for the archive. The single completion alone would not
    // prove this, since a second transfer might still be running; the count would show its
    // requests.
    EXPECT_EQ(server.Requests(), 2);
    EXPECT_TRUE(fs::exists(destination + "/Presets/Pack.json"));
}

// Covers the two ways a trickling reply must end: by destroying the service while the transfer
// runs, and by the catalogue's own time limit while the caller waits for the result.
TEST(PackDownloadServiceTest, SlowServersNeverHoldTheServiceLongerThanItsLimits)
{
    juce::ScopedJuceInitialiser_GUI juce;
    LocalHttpServer server;
    // An 8 MB catalogue at 200 bytes a second would take 11 hours.
    server.Set("/catalogue.json", {std::string(8 << 20, ' '), -1, 200});
    // Held by pointer so that the destructor can be run, and timed, in the middle of the fetch.
    auto service = std::make_unique<PackDownloadService>(server.BaseUrl(), nullptr, nullptr);
    ASSERT_TRUE(service->StartCatalogueFetch([](std::optional<std::vector<PackRecord>>) {}));
    // Waits until the request has reached the server. Without this the service could be destroyed
    // before its thread had begun a transfer, and the test would pass without having interrupted
    // one.
    ASSERT_TRUE(testing::WaitFor([&] { return server.Requests() == 1; }));
    testing::ReturnsInTime([&] { service.reset(); }, "destroying the service during a fetch");

    PackDownloadService::TimeLimits times;
    // Lowers the catalogue's whole time from its default of 120000 ms to 1500 ms and leaves the
    // other limits alone, so that the limit, and not the end of the body, finishes the fetch.
    times.catalogueTimeoutMs = 1500;
    PackDownloadService limited(server.BaseUrl(), nullptr, nullptr, times);
    LogCapture log({"soundstore"});
    EXPECT_FALSE(
        testing::ReturnsInTime([&] { return limited.FetchCatalogue().has_value(); }, "a slow fetch"));
    // The caller merely sees an absent catalogue. The log line tells the time limit from other
    // failures, and it must come once, not once for each chunk received.
    EXPECT_EQ(log.Matching("took too long").size(), 1u);
}

// The catalogue's record of a pack.
PackRecord MakeStorePack(int32_t id, const std::string& name)
{
    PackRecord pack;
    pack.productId = id;
    pack.name = name;
    // The hash is set by hand and marked as computed. Taking the id keeps it different from pack
    // to pack, as the tests with several packs need.
    pack.hash = id;
    pack.hashComputed = true;
    return pack;
}

// A store and a real download service joined over temporary folders, without a playing product.
// The order of the members matters: juce comes first so that messaging exists before, and
// outlives, what posts to it; folder precedes the paths initialised from it; and the server
// outlives the service that talks to it.
struct InstallRig
{
    juce::ScopedJuceInitialiser_GUI juce;
    TempFolder folder;
    std::string library = folder / "preset";
    std::string samples = folder / "samples";
    LocalHttpServer server;
    std::unique_ptr<SoundStoreController> store;
    std::unique_ptr<PackDownloadService> service;

    InstallRig()
    {
        fs::create_directories(library);
        // The null pointer stands where PreviewProduct passes its preset manager: nothing can be
        // played here, and a test that needs loads sets a loader itself. The last argument is the
        // working folder, apart from the library, so a downloaded copy and an installed pack can
        // be told apart by their paths.
        store = std::make_unique<SoundStoreController>(library + "/db.db3", nullptr,
                                                       std::vector<std::string>{"Morv V"},
                                                       SystemSqliteLibrary(), folder / "tmp");
        // The second flag is the asynchronous one: false makes the store ready when this returns,
        // and a test can use it at once without pumping.
        store->Initialize(false, false, false);
        store->SetSamplesRootFolder(samples);
        // The callbacks hold this rig's address and reach the store through it, so the rig must
        // stay where it was built. The completion is what moves the store on from downloading to
        // installing.
        service = std::make_unique<PackDownloadService>(
            server.BaseUrl(), [this](int32_t id, float fraction) { store->NotifyPackProgress(id, fraction); },
            [this](int32_t id, bool ok, const std::string& part)
            { store->DownloadPackContent(id, ok, part); });
        // Set last, once there is a service to call. Many tests replace this starter with one that
        // accepts or refuses without sending anything and then report the completion themselves;
        // the service is idle in them.
        store->SetDownloadStarter([this](int32_t id, const std::string& destination, const std::string& part)
                                  { return service->StartPackDownload(id, destination, part); });
    }
    ~InstallRig()
    {
        // The service's threads end before the store they report to.
        service.reset();
    }
    // The catalogue of these packs, and the store shown.
    void AddPacks(const std::vector<std::pair<int32_t, std::string>>& packs)
    {
        std::vector<PackRecord> records;
        for (const auto& [id, name] : packs)
            records.push_back(MakeStorePack(id, name));
        // The catalogue is given before the store is shown, so the packs are known by the time it
        // becomes visible. A test that wants a view sets it before calling this.
        store->UpdateCatalogue(records);
        store->SetStoreVisible(true);
    }
    void AddPack(int32_t id, const std::string& name) { AddPacks({{id, name}}); }
    // A complete pack with something for each place an installation writes to: presets and the
    // descriptor go to the library, "Samples" to the samples folder, "Shared" to a folder beside
    // the library. The key "extra" is there to be dropped when the descriptor is rewritten. Two
    // presets give the count of 2 that the database checks expect.
    Members PackMembers(const std::string& name)
    {
        return {{"Presets/Morv V/Factory/" + name + "/Lead.preset", PresetBytes(folder, "Lead", name)},
                {"Presets/Morv V/Factory/" + name + "/Pad.preset", PresetBytes(folder, "Pad", name)},
                {"Presets/" + name + ".json", "{\"version\":\"1.2\",\"is_preview\":false,\"extra\":1}"},
                {"Samples/Morv V/" + name + "/kick.wav", "RIFF"},
                {"Shared/" + name + "/info.txt", "shared"}};
    }
    // Reads the database file by a way other than the store, so a test sees what was really
    // written. The answer is text with one line for each row: a count of two reads "2\n", two rows
    // of 1 read "1\n1\n".
    std::string Query(const std::string& sql) const { return RunSqliteShell(library + "/db.db3", sql); }
};

// Follows a pack the whole way: the request, the transfer, the installation after it, then the
// files in all their places, the rows in the database, and the cleared queue and working copy.
TEST(PackDownloadServiceTest, ADownloadedPackIsInstalledIntoTheLibraryAndTheDatabase)
{
    InstallRig rig;
    rig.AddPack(5, "Pack A");
    ServePack(rig.server, 5, ZipBytes(rig.folder, rig.PackMembers("Pack A")));

    EXPECT_FALSE(rig.store->IsPackInstalled("Pack A"));
    LogCapture log({"timing"});
    // False means not installed yet: there is no working copy, so the call starts a download, and
    // the installation follows by itself when the completion arrives. The next line holds at once
    // because the mark is set during this call, before messages are pumped.
    EXPECT_FALSE(rig.store->InstallPack(5, "Pack A"));
    EXPECT_TRUE(rig.store->IsPackDownloading(5));
    ASSERT_TRUE(PumpMessagesUntil([&rig] { return rig.store->IsPackInstalled("Pack A"); }))
        << "the pack never installed";
    // Every run of the installation and of its import is timed.
    for (const char* label : {"[SoundStore] InstallPack : ", "[SoundStore] AddPackPresetsToDB 5 : ",
                              "[SoundStore] Processing Files 5 : "})
        EXPECT_FALSE(log.Matching(label).empty()) << label;

    EXPECT_TRUE(fs::is_regular_file(rig.library + "/Morv V/Factory/Pack A/Lead.preset"));
    EXPECT_TRUE(fs::is_regular_file(rig.library + "/Pack A.json"));
    // The descriptor is not copied byte for byte. It is written anew with the two known keys in
    // alphabetical order, and "extra" is gone.
    EXPECT_EQ(ReadBytes(rig.library + "/Pack A.json"), "{\"is_preview\":false,\"version\":\"1.2\"}");
    EXPECT_TRUE(fs::is_regular_file(rig.samples + "/Morv V/Pack A/kick.wav"));
    // Shared content goes to the folder above the library, which is where this rig's temporary
    // folder lies.
    EXPECT_TRUE(fs::is_regular_file(rig.folder / "Shared/Pack A/info.txt"));
    // The join counts the rows filed under this pack's name: Lead and Pad. Rows of the working
    // copy that had stayed next to the installed ones would make it 4.
    EXPECT_EQ(
        rig.Query(
            "SELECT COUNT(*) FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name = 'Pack A'"),
        "2\n");
    EXPECT_EQ(rig.store->GetPresetPackShortInfo("Pack A").installedPresetCount, 2);
    EXPECT_FALSE(rig.store->IsPackDownloading(5));
    EXPECT_TRUE(rig.store->GetInstallQueue().empty());
    // The working copy is gone.
    EXPECT_FALSE(fs::exists(rig.store->GetTemporaryDirectoryPath() + "/Pack A/Presets"));
}

// A musician keeps the instrument's presets on another drive through a link:
// the pack goes into the linked folder, its presets are listed from there,
// and the pack counts as installed, now and on the next look.
TEST(PackDownloadServiceTest, APackInstalledIntoAUsersLinkedFolderCountsAsInstalled)
{
    InstallRig rig;
    rig.AddPack(5, "Pack A");
    ServePack(rig.server, 5, ZipBytes(rig.folder, rig.PackMembers("Pack A")));
    const std::string drive = rig.folder / "drive/Morv V";
    fs::create_directories(drive);
    // The link has to exist before the installation, which must write through it. Its target is
    // outside the library folder, so a path resolved through the link no longer begins with the
    // library's path.
    fs::create_directory_symlink(drive, rig.library + "/Morv V");

    LogCapture log({"timing"});
    EXPECT_FALSE(rig.store->InstallPack(5, "Pack A"));
    // Waits for the log line because IsPackInstalled is the answer in question here. It is asked
    // once the installation has ended, and not used to find that end.
    ASSERT_TRUE(PumpMessagesUntil([&log] { return !log.Matching("Install pack Pack A OK").empty(); }))
        << "the pack never installed";
    // The link must still be a link: an installation that replaced it with a plain folder would
    // show the presets in the library but leave the user's drive empty.
    EXPECT_TRUE(fs::is_symlink(rig.library + "/Morv V"));
    EXPECT_TRUE(fs::is_regular_file(drive + "/Factory/Pack A/Lead.preset"));
    EXPECT_EQ(
        rig.Query(
            "SELECT COUNT(*) FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name = 'Pack A'"),
        "2\n");
    // Makes the store look at the packs afresh, so the answer on the next line comes from disk and
    // database and not from what the installation had just noted.
    rig.store->RefreshPacks(false);
    EXPECT_TRUE(rig.store->IsPackInstalled("Pack A"));
    EXPECT_TRUE(fs::is_regular_file(rig.library + "/Pack A.json"));
}

// A descriptor whose pack has no preset in the database is left from an
// installation that did not finish: it goes the first time it is asked
// about, and the pack installs again. One whose presets are there stays.
TEST(PackDownloadServiceTest, AStaleDescriptorGoesAndThePackInstallsAgain)
{
    InstallRig rig;
    rig.AddPack(5, "Pack A");
    ServePack(rig.server, 5, ZipBytes(rig.folder, rig.PackMembers("Pack A")));
    const std::string descriptor = rig.library + "/Pack A.json";
    // The stream is a temporary, closed at the end of the statement, so the descriptor is complete
    // on disk before the store reads it. Its version 1.0 differs from the pack's 1.2, which shows
    // later whose descriptor is there.
    std::ofstream(descriptor) << "{\"version\":\"1.0\",\"is_preview\":false}";
    // Asking has an effect: this call is what removes the stale file, so the check that it is gone
    // has to come after it.
    EXPECT_FALSE(rig.store->IsPackInstalled("Pack A"));
    EXPECT_FALSE(fs::exists(descriptor));

    EXPECT_FALSE(rig.store->InstallPack(5, "Pack A"));
    ASSERT_TRUE(PumpMessagesUntil([&rig] { return rig.store->IsPackInstalled("Pack A"); }))
        << "the pack never installed";
    // The same question as at the start, asked after a fresh look: now the pack has rows in the
    // database, so its descriptor must survive.
    rig.store->RefreshPacks(false);
    EXPECT_TRUE(rig.store->IsPackInstalled("Pack A"));
    EXPECT_EQ(ReadBytes(descriptor), "{\"is_preview\":false,\"version\":\"1.2\"}");
}

// An installation that fails leaves the downloaded copy whole: once the
// user has cleared the way, the pack installs from it at once, without a
// second download. Its presets filed under a former product name have moved
// to the current one: the listed rows follow them.
TEST(PackDownloadServiceTest, AFailedInstallationIsRetriedFromItsWorkingCopy)
{
    // Each case pairs an obstacle with the step that clears it. The first puts a folder that is
    // not empty where a preset file belongs, so the file cannot take its place; the second asks
    // for a samples folder below a plain file, where no folder can be made. One fails among the
    // presets and the other among the samples, so the retry is tried from two stages.
    const struct
    {
        const char* name;
        size_t copyFailures; // its "Failed to copy " lines
        std::function<void(InstallRig&)> block;
        std::function<void(InstallRig&)> clear;
    } cases[] = {
        {"a user's folder where the pack has a file", 1,
         [](InstallRig& rig)
         { fs::create_directories(rig.library + "/Morv V/Factory/Pack A/Lead.preset/mine"); },
         [](InstallRig& rig) { fs::remove_all(rig.library + "/Morv V/Factory/Pack A/Lead.preset"); }},
        {"a samples folder that cannot be made", 1,
         [](InstallRig& rig)
         {
             std::ofstream(rig.folder / "drive") << "not a folder";
             rig.store->SetSamplesRootFolder(rig.folder / "drive/samples");
         },
         [](InstallRig& rig) { rig.store->SetSamplesRootFolder(rig.samples); }},
    };
    for (const auto& c : cases)
    {
        // A new rig for each case, so no installed file or working copy of the first can help the
        // second.
        InstallRig rig;
        rig.AddPack(5, "Pack A");
        Members members = rig.PackMembers("Pack A");
        // A third preset, filed under a former name. It is moved within the working copy before
        // the failure, so its database row must already point to the new place.
        members.emplace_back("Presets/Morv Synth/Factory/Pack A/Old.preset",
                             PresetBytes(rig.folder, "Old", "Pack A"));
        ServePack(rig.server, 5, ZipBytes(rig.folder, members));
        c.block(rig);
        LogCapture log({"soundstore"});
        EXPECT_FALSE(rig.store->InstallPack(5, "Pack A")) << c.name;
        ASSERT_TRUE(
            PumpMessagesUntil([&log] { return !log.Matching("Error when installing downloaded").empty(); }))
            << c.name << ": the installation never ended";
        // The exact count shows that one obstacle is reported as one failed copy, not as a failure
        // for each of the pack's files.
        EXPECT_EQ(log.Matching("Failed to copy ").size(), c.copyFailures) << c.name;
        EXPECT_FALSE(rig.store->IsPackInstalled("Pack A")) << c.name;
        // The descriptor is what marks a pack as installed, so it must be missing from the library
        // after a failure while the working copy keeps its own. Were it written too early, a
        // half-installed pack would count as complete.
        EXPECT_FALSE(fs::exists(rig.library + "/Pack A.json")) << c.name;
        EXPECT_TRUE(
            fs::is_regular_file(rig.store->GetTemporaryDirectoryPath() + "/Pack A/Presets/Pack A.json"))
            << c.name;
        std::istringstream rows(rig.Query("SELECT pi.file_path FROM Preset_Id pi JOIN Packs p ON p.key_id = "
                                          "pi.pack WHERE p.name = 'Pack A'"));
        size_t listed = 0;
        // Each row has to name a file that exists, wherever the failed run left it. The text ends
        // in a newline, after which getline finds nothing more, so no empty path is counted; Lead,
        // Pad and Old make 3.
        for (std::string path; std::getline(rows, path); ++listed)
            EXPECT_TRUE(fs::is_regular_file(path)) << c.name << ": " << path;
        EXPECT_EQ(listed, 3u) << c.name;

        c.clear(rig);
        // True, where the first call gave false: the working copy is complete, so the pack is
        // installed within this call and nothing is pumped. The next line confirms that no
        // download was started.
        EXPECT_TRUE(rig.store->InstallPack(5, "Pack A")) << c.name;
        EXPECT_FALSE(rig.store->IsPackDownloading(5)) << c.name;
        EXPECT_TRUE(rig.store->IsPackInstalled("Pack A")) << c.name;
        EXPECT_TRUE(fs::is_regular_file(rig.library + "/Morv V/Factory/Pack A/Lead.preset")) << c.name;
        EXPECT_TRUE(fs::is_regular_file(rig.library + "/Morv V/Factory/Pack A/Old.preset")) << c.name;
        EXPECT_TRUE(fs::is_regular_file(rig.samples + "/Morv V/Pack A/kick.wav")) << c.name;
    }
}

// Presets a pack still files under a product's former name are installed
// under its current one; an older version of an instrument keeps its own
// folder, and so does a current name.
TEST(PackDownloadServiceTest, PresetsUnderAFormerProductNameAreInstalledUnderItsCurrentName)
{
    InstallRig rig;
    rig.AddPack(7, "Pack R");
    const std::string older = GetInstrumentName(4, /*withVersion=*/true);
    // A fatal check, because an empty name would put the preset at "Presets//Factory/..." and the
    // later checks would then speak of a path that means something else.
    ASSERT_FALSE(older.empty());
    Members members = {{"Presets/Pack R.json", "{\"version\":\"1.2\",\"is_preview\":false}"}};
    // Each preset is named after the folder it was filed under, so its origin can still be read
    // after a move. This also keeps "Morv Synth" and "Morv V" apart, which both end in the folder
    // "Morv V": the files there are "Morv Synth.preset" and "Morv V.preset".
    for (const std::string& folder : {std::string("Morv Synth"), std::string("Rimeline Chorus"),
                                      std::string("Halvec 4"), older, std::string("Morv V")})
        members.emplace_back("Presets/" + folder + "/Factory/Pack R/" + folder + ".preset",
                             PresetBytes(rig.folder, folder, "Pack R"));
    ServePack(rig.server, 7, ZipBytes(rig.folder, members));

    LogCapture log({"soundstore"}, kLogWarning);
    EXPECT_FALSE(rig.store->InstallPack(7, "Pack R"));
    ASSERT_TRUE(PumpMessagesUntil([&rig] { return rig.store->IsPackInstalled("Pack R"); }))
        << "the pack never installed";
    const struct
    {
        const char* former;
        const char* current;
    } renames[] = {{"Morv Synth", "Morv V"}, {"Rimeline Chorus", "Rime Chorus"}, {"Halvec 4", "Halvec V"}};
    for (const auto& r : renames)
    {
        EXPECT_TRUE(
            fs::is_regular_file(rig.library + "/" + r.current + "/Factory/Pack R/" + r.former + ".preset"))
            << r.former;
        // The former folder must not appear in the library at all, not even empty: it would stand
        // there as an instrument of its own.
        EXPECT_FALSE(fs::exists(rig.library + "/" + r.former)) << r.former;
        EXPECT_EQ(log.Matching(std::string("Deprecated instrument ") + r.former + ", move presets into " +
                               r.current)
                      .size(),
                  1u)
            << r.former;
    }
    EXPECT_TRUE(fs::is_regular_file(rig.library + "/" + older + "/Factory/Pack R/" + older + ".preset"));
    EXPECT_TRUE(fs::is_regular_file(rig.library + "/Morv V/Factory/Pack R/Morv V.preset"));
    // Three in all, one for each renamed folder. The older version and the current name must not
    // be reported, so they were not mistaken for former names.
    EXPECT_EQ(log.Matching("Deprecated instrument ").size(), 3u);
}

// The pack is complete except for one member that would leave its folder. The whole pack has to be
// refused, not just that member, or the presets beside it would be installed.
TEST(PackDownloadServiceTest, AFailedDownloadInstallsNothingAndOffersTheDownloadAgain)
{
    InstallRig rig;
    rig.AddPack(6, "Pack B");
    Members members = rig.PackMembers("Pack B");
    members.emplace_back("../outside.txt", "x");
    ServePack(rig.server, 6, ZipBytes(rig.folder, members));
    LogCapture log({"timing"});
    rig.store->InstallPack(6, "Pack B");
    // Waits for the end of the download, since the pack is not going to be installed and a wait
    // for that would run until it timed out.
    ASSERT_TRUE(PumpMessagesUntil([&rig] { return !rig.store->IsPackDownloading(6); }))
        << "the download never ended";
    EXPECT_EQ(log.Matching("[SoundStore] Download full for pack Pack B NOK").size(), 1u);
    EXPECT_FALSE(rig.store->IsPackInstalled("Pack B"));
    EXPECT_FALSE(fs::exists(rig.library + "/Morv V"));
    EXPECT_FALSE(fs::exists(rig.library + "/Pack B.json"));
    EXPECT_FALSE(fs::exists(rig.folder / "outside.txt"));
    // No partial working copy may stay: InstallPack would take one for downloaded content and
    // install from it, where a failed download has to be asked for again.
    EXPECT_FALSE(fs::exists(rig.store->GetTemporaryDirectoryPath() + "/Pack B"));
}

TEST(PackDownloadServiceTest, BadRequestsAreLoggedAndNeverSent)
{
    InstallRig rig;
    LogCapture log({"soundstore"});
    // Both arguments are bad, and the one log line names both reasons: the checks are gathered
    // before the request is given up, not ended at the first.
    rig.store->DownloadPack(0, "", 1);
    // The name becomes part of the working copy's path, and "../x" would lead out of the working
    // folder.
    rig.store->DownloadPack(3, "../x", 1);
    EXPECT_EQ(log.Matching("Can't download pack \"\" product id 0 : - bad product id - bad name").size(), 1u);
    EXPECT_EQ(log.Matching("Can't download pack \"../x\" product id 3 : - unsafe name").size(), 1u);
    EXPECT_EQ(rig.server.Requests(), 0);
    // A completion the store never asked for changes nothing.
    rig.store->DownloadPackContent(8, true, "");
    EXPECT_TRUE(rig.store->GetInstallQueue().empty());
    // Without a working folder (no user folder) nothing is sent to be
    // written wherever the host happens to run.
    SoundStoreController homeless(rig.folder / "homeless.db3", nullptr, std::vector<std::string>{"Morv V"},
                                  SystemSqliteLibrary(), std::string());
    bool sent = false;
    // The starter notes the call and accepts it in one expression. It would therefore let the
    // download go ahead, and the refusal must come from the store before the starter is reached.
    homeless.SetDownloadStarter([&sent](int32_t, const std::string&, const std::string&)
                                { return sent = true; });
    homeless.DownloadPack(3, "Pack", 1);
    EXPECT_FALSE(sent);
    EXPECT_EQ(log.Matching("Can't download pack \"Pack\" product id 3 : - no working folder").size(), 1u);
}

// Stands in for the store's window: it writes down, in order, what the store tells it and gives
// back just enough of a list for the store to move its selection. Nothing is drawn, and calls the
// tests do not look at are dropped.
class StateRecordingView : public IStoreView
{
public:
    void EmitStoreSignal(const std::string& name, int32_t value) override
    {
        // One string for each signal, so a test compares order and value together, as in
        // "PackDownloading=1".
        signals.push_back(name + "=" + std::to_string(value));
    }
    void EmitStoreTextSignal(const std::string&, const std::string&) override {}
    void SetNoResults(bool, const std::string&) override {}
    void UpdateNewPackCounts() override {}
    bool IsShowing() const override { return true; }
    void SetResultRows(std::vector<StoreResultListRow> list) override { rows = std::move(list); }
    void SelectResultRow(int32_t row) override { selected.push_back(row); }
    // A list whose selection is the last row selected.
    std::optional<ResultListPosition> GetResultListPosition() const override
    {
        ResultListPosition position;
        position.count = static_cast<int32_t>(rows.size());
        // The last recorded selection counts as the current row, and -1 stands for none.
        position.current = selected.empty() ? -1 : selected.back();
        // The rows can be replaced by a shorter list while selected keeps its old entries, so the
        // index is checked before use. A row that no longer exists gives a position without a
        // path.
        if (position.current >= 0 && position.current < position.count)
            position.currentPath = rows[static_cast<size_t>(position.current)].filePath;
        return position;
    }
    // What the tiles are told of a pack's download.
    void SetPackProgress(const std::string& pack, float fraction) override
    {
        // A fraction of exactly zero is the sign that a ring is to be cleared; other values are
        // written as "running", so tests do not depend on how many steps a transfer reports.
        tiles.push_back("progress " + pack + (fraction == 0.0f ? " 0" : " running"));
    }
    void PackDownloadChanged(const std::string& pack) override { tiles.push_back("download " + pack); }
    std::vector<std::string> signals;
    std::vector<StoreResultListRow> rows;
    std::vector<int32_t> selected;
    std::vector<std::string> tiles;
};

// A download that fails tells the tiles, and the pack page's bar, that it is
// over, and gives the pack back its status: nothing is left looking busy.
TEST(SoundStorePackStateTest, AFailedDownloadEndsOnItsTilesAndGivesBackTheStatus)
{
    InstallRig rig;
    StateRecordingView view;
    rig.store->SetStoreView(&view);
    rig.AddPacks({{5, "Pack A"}, {6, "Pack B"}});
    // Accepts each request and sends nothing. The downloads then stay open until the test reports
    // their end by hand, which makes the order of events exact and needs no pumping.
    rig.store->SetDownloadStarter([](int32_t, const std::string&, const std::string&) { return true; });
    // Choosing a pack with notification starts its download and ties the page's state to it. Pack
    // B, asked for next, runs in the background beside it.
    rig.store->GetBankList().SelectItem("Pack A", {.notify = true});
    ASSERT_EQ(rig.store->GetPackState(), SoundStoreController::kDownloading);
    rig.store->DownloadPack(6, "Pack B", 1);
    // The background pack fails first, while the chosen one is still running, so the loop also
    // shows that the end of one leaves the other's mark in place. The page's state is checked
    // after both.
    const std::vector<std::pair<int32_t, std::string>> packs{{6, "Pack B"}, {5, "Pack A"}};
    for (const auto& [id, name] : packs)
    {
        SCOPED_TRACE(name);
        rig.store->NotifyPackProgress(id, 0.5f);
        // Drops what the request and the progress had reported, so the comparison below holds
        // exactly the two calls that the failure makes.
        view.tiles.clear();
        rig.store->DownloadPackContent(id, /*success=*/false, "");
        EXPECT_FALSE(rig.store->IsPackDownloading(id));
        EXPECT_EQ(view.tiles, (std::vector<std::string>{"progress " + name + " 0", "download " + name}));
        EXPECT_EQ(rig.store->GetTileStatuses().at(id), kTileStatusNotInstalled);
    }
    // The page goes back to checking and not to a finished state: the pack is neither here nor on
    // its way.
    EXPECT_EQ(rig.store->GetPackState(), SoundStoreController::kChecking);
    EXPECT_FALSE(rig.store->IsPackDownloading(SoundStoreController::kAnyPack));
}

// A background pack's download ends full on its tiles until it installs: an
// installation that fails then ends it there too, instead of a full ring and
// a held download button.
TEST(SoundStorePackStateTest, AQueuedPackWhoseInstallationFailsEndsOnItsTiles)
{
    InstallRig rig;
    StateRecordingView view;
    rig.store->SetStoreView(&view);
    rig.AddPack(6, "Pack B");
    rig.store->SetDownloadStarter([](int32_t, const std::string&, const std::string&) { return true; });
    // The working copy is laid out by hand where a download would have put it, since the starter
    // of this test transfers nothing.
    const fs::path copy = fs::path(rig.store->GetTemporaryDirectoryPath()) / "Pack B";
    for (const auto& [member, bytes] : rig.PackMembers("Pack B"))
    {
        fs::create_directories((copy / member).parent_path());
        std::ofstream(copy / member, std::ios::binary) << bytes;
    }
    // The user's own samples are never written: the installation fails.
    fs::create_directories(copy / "Samples" / "User");
    rig.store->DownloadPack(6, "Pack B", 1);
    rig.store->DownloadPackContent(6, /*success=*/true, "");
    // The timer runs while packs wait to be installed, so its stopping is the sign that the queue
    // has been worked off, whether the installation succeeded or not.
    ASSERT_TRUE(PumpMessagesUntil(
        [&rig] { return !rig.store->IsTimerRunning(SoundStoreController::kInstallTimer); }));
    ASSERT_FALSE(rig.store->IsPackInstalled("Pack B"));
    // Guards the iterator arithmetic below: stepping back two from the end of a shorter vector
    // would be undefined. The last two entries are compared because the request and its completion
    // have reported to the tiles before.
    ASSERT_GE(view.tiles.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(view.tiles.end() - 2, view.tiles.end()),
              (std::vector<std::string>{"progress Pack B 0", "download Pack B"}));
    EXPECT_EQ(rig.store->GetTileStatuses().at(6), kTileStatusNotInstalled);
}

// Walks through a pack as a user does: choosing it downloads it, the page's button installs it,
// moving through its presets plays the one stayed on, and choosing it again later finds it
// installed without a request.
TEST(SoundStorePackStateTest, AChosenPackDownloadsInstallsFromItsPageAndPreviewsTheRowStayedOn)
{
    InstallRig rig;
    StateRecordingView view;
    rig.store->SetStoreView(&view);
    rig.AddPack(5, "Pack A");
    ServePack(rig.server, 5, ZipBytes(rig.folder, rig.PackMembers("Pack A")));
    std::vector<std::pair<std::string, PresetLoadFlags>> loads;
    // Takes the place of the preset manager this rig lacks. Returning true tells the store that
    // the load was accepted, and the list keeps what would have been played.
    rig.store->SetPresetLoader(
        [&loads](PresetLoadOrigin, int32_t, const std::string& path, PresetLoadFlags flags)
        {
            loads.emplace_back(path, flags);
            return true;
        });

    rig.store->GetBankList().SelectItem("Pack A", {.notify = true});
    EXPECT_EQ(rig.store->GetCurrentPack().productId, 5);
    EXPECT_EQ(rig.store->GetPackState(), SoundStoreController::kDownloading);
    EXPECT_EQ(view.signals.back(), "PackDownloading=1");
    // A chosen pack stops at ready: unlike one downloaded in the background, it waits for the
    // user's press of the button, which the two checks after this confirm.
    ASSERT_TRUE(
        PumpMessagesUntil([&rig] { return rig.store->GetPackState() == SoundStoreController::kReady; }))
        << "the download never ended";
    EXPECT_FALSE(rig.store->IsPackInstalled("Pack A"));
    EXPECT_EQ(rig.store->GetTileStatuses().at(5), kTileStatusNotInstalled);

    rig.store->HandlePackPageAction();
    EXPECT_EQ(rig.store->GetPackState(), SoundStoreController::kInstalled);
    EXPECT_TRUE(rig.store->IsPackInstalled("Pack A"));
    EXPECT_EQ(rig.store->GetTileStatuses().at(5), kTileStatusInstalled);

    // The pack page lists the pack's presets; the row stayed on loads.
    ASSERT_EQ(view.rows.size(), 2u);
    // Three steps over two rows: the first selects row 0, the second row 1, and the third finds no
    // further row and selects nothing. Hence the recorded 0, 1.
    for (int i = 0; i < 3; ++i)
        rig.store->SelectNext(true);
    EXPECT_EQ(view.selected, (std::vector<int32_t>{0, 1}));
    ASSERT_TRUE(PumpMessagesUntil([&loads] { return !loads.empty(); }))
        << "the previewed preset never loaded";
    // One load, of the row stopped at. Row 0 was passed before the preview's wait ran out, so it
    // must not have been loaded.
    EXPECT_EQ(loads, (std::vector<std::pair<std::string, PresetLoadFlags>>{
                         {view.rows[1].filePath, PresetLoadFlags::kEditor}}));
    // Again one step more than the list has. From row 1 the first goes to row 0 and the second has
    // nowhere to go.
    rig.store->SelectPrevious(true);
    rig.store->SelectPrevious(true);
    // The load selected its row again.
    EXPECT_EQ(view.selected, (std::vector<int32_t>{0, 1, 1, 0}));

    // Chosen again once installed, it reaches its installed state at once.
    int requests = 0;
    rig.store->SetDownloadStarter(
        [&requests](int32_t, const std::string&, const std::string&)
        {
            ++requests;
            return true;
        });
    // The selection has to be cleared first, so that choosing the same pack again is a change the
    // store is told of.
    rig.store->GetBankList().ClearSelection(true);
    EXPECT_EQ(rig.store->GetPackState(), SoundStoreController::kNoPack);
    rig.store->GetBankList().SelectItem("Pack A", {.notify = true});
    EXPECT_EQ(rig.store->GetPackState(), SoundStoreController::kInstalled);
    EXPECT_EQ(requests, 0);
}

// The page's Install button stays offered after a failed installation: once
// the user has cleared the way, pressing it again installs the pack.
TEST(SoundStorePackStateTest, AnInstallationThatFailsFromThePackPageCanBeTriedAgainFromIt)
{
    InstallRig rig;
    rig.AddPack(5, "Pack A");
    ServePack(rig.server, 5, ZipBytes(rig.folder, rig.PackMembers("Pack A")));
    rig.store->GetBankList().SelectItem("Pack A", {.notify = true});
    ASSERT_TRUE(
        PumpMessagesUntil([&rig] { return rig.store->GetPackState() == SoundStoreController::kReady; }))
        << "the download never ended";
    // Made after the download and before the button is pressed, so the copy is whole and the
    // installation alone meets the obstacle.
    const std::string mine = rig.library + "/Morv V/Factory/Pack A/Lead.preset/mine";
    fs::create_directories(mine);

    rig.store->HandlePackPageAction();
    EXPECT_FALSE(rig.store->IsPackInstalled("Pack A"));
    // Back to ready, not to checking: the working copy is still complete, so the button can offer
    // the installation again without another download.
    EXPECT_EQ(rig.store->GetPackState(), SoundStoreController::kReady);
    EXPECT_EQ(rig.store->GetTileStatuses().at(5), kTileStatusNotInstalled);

    fs::remove_all(fs::path(mine).parent_path());
    rig.store->HandlePackPageAction();
    EXPECT_EQ(rig.store->GetPackState(), SoundStoreController::kInstalled);
    EXPECT_TRUE(rig.store->IsPackInstalled("Pack A"));
    EXPECT_EQ(rig.store->GetTileStatuses().at(5), kTileStatusInstalled);
}

// A refusal by the starter is followed by one more attempt from a timer. Meanwhile the pack keeps
// its downloading mark, and an installation asked for waits with it; the second refusal clears
// both.
TEST(SoundStorePackStateTest, ARefusedRequestIsRetriedOnce)
{
    InstallRig rig;
    rig.AddPack(5, "Pack A");
    int requests = 0;
    rig.store->SetDownloadStarter(
        [&requests](int32_t, const std::string&, const std::string&)
        {
            ++requests;
            return false;
        });
    rig.store->GetBankList().SelectItem("Pack A", {.notify = true});
    EXPECT_EQ(requests, 1);
    // The mark stays although nothing is being transferred: during the wait for the retry the pack
    // must not look free to be asked for again.
    EXPECT_TRUE(rig.store->IsPackDownloading(5));
    // An installation asked for while the retry waits waits for the download.
    rig.store->InstallCurrentPack();
    EXPECT_TRUE(rig.store->IsInstallPending());
    ASSERT_TRUE(PumpMessagesUntil([&rig] { return !rig.store->IsPackDownloading(5); }))
        << "the retry never gave up";
    EXPECT_EQ(requests, 2);
    EXPECT_FALSE(rig.store->IsTimerRunning(SoundStoreController::kRetryTimer));
    EXPECT_EQ(rig.store->GetPackState(), SoundStoreController::kChecking);
    // Given up, the pack is as it was: the page's Install button asks again.
    EXPECT_FALSE(rig.store->IsInstallPending());
    EXPECT_EQ(rig.store->GetTileStatuses().at(5), kTileStatusNotInstalled);
    rig.store->HandlePackPageAction();
    // A press after giving up is a new request with a wait of its own, so the third refusal leaves
    // the pack busy again and does not end it at once.
    EXPECT_EQ(requests, 3);
    EXPECT_EQ(rig.store->GetTileStatuses().at(5), kTileStatusBusy);
}

// The retry is for the chosen pack. One refused in the background gets no second request, but its
// mark must still go when the timer runs out, or the store would look busy for good.
TEST(SoundStorePackStateTest, ARefusedBackgroundRequestEndsItsDownloadAtTheRetry)
{
    InstallRig rig;
    rig.AddPacks({{5, "Pack A"}, {7, "Pack B"}});
    int requests = 0;
    rig.store->SetDownloadStarter(
        [&requests](int32_t, const std::string&, const std::string&)
        {
            ++requests;
            return false;
        });
    rig.store->DownloadPack(7, "Pack B", 1);
    EXPECT_TRUE(rig.store->IsPackDownloading(7));
    // Not the chosen pack: no retry, and no mark left to hold the browser.
    ASSERT_TRUE(
        PumpMessagesUntil([&rig] { return !rig.store->IsTimerRunning(SoundStoreController::kRetryTimer); }));
    EXPECT_FALSE(rig.store->IsPackDownloading(SoundStoreController::kAnyPack));
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(rig.store->GetTileStatuses().at(7), kTileStatusNotInstalled);
}

// One refusal waits for the retry: a second one ends the first at once, and
// a request accepted meanwhile is no longer ended by the retry.
TEST(SoundStorePackStateTest, ARefusalOvertakenBeforeItsRetryEndsOrRunsOn)
{
    InstallRig rig;
    rig.AddPacks({{7, "Pack B"}, {8, "Pack C"}});
    bool accepted = false;
    rig.store->SetDownloadStarter([&accepted](int32_t, const std::string&, const std::string&)
                                  { return accepted; });
    // Both are background requests and both are refused. There is one place to wait for the retry:
    // Pack B takes it first, and the refusal of Pack C displaces it, so B ends at once.
    rig.store->DownloadPack(7, "Pack B", 1);
    rig.store->DownloadPack(8, "Pack C", 1);
    EXPECT_FALSE(rig.store->IsPackDownloading(7));
    EXPECT_EQ(rig.store->GetTileStatuses().at(7), kTileStatusNotInstalled);
    accepted = true;
    // Accepted while its earlier refusal still waits. When the timer runs out it must find that
    // the pack has a real download by now and leave its mark alone.
    rig.store->DownloadPack(8, "Pack C", 1);
    ASSERT_TRUE(
        PumpMessagesUntil([&rig] { return !rig.store->IsTimerRunning(SoundStoreController::kRetryTimer); }));
    EXPECT_TRUE(rig.store->IsPackDownloading(8));
    rig.store->DownloadPackContent(8, /*success=*/true, "");
    // The completion still counts as asked for, so the pack joins the queue; had the retry dropped
    // its mark, this report would have changed nothing.
    EXPECT_EQ(rig.store->GetInstallQueue(), (std::deque<int32_t>{8}));
    EXPECT_FALSE(rig.store->IsPackDownloading(SoundStoreController::kAnyPack));
}

// A background refusal while the checking pack waits for its retry must not
// push that pack out of the wait: left behind by another choice, its mark
// would otherwise stay set for ever.
TEST(SoundStorePackStateTest, ARefusalBesideTheRetriedPackLeavesItInTheWait)
{
    InstallRig rig;
    rig.AddPacks({{5, "Pack A"}, {7, "Pack B"}, {8, "Pack C"}});
    bool accepted = false;
    rig.store->SetDownloadStarter([&accepted](int32_t, const std::string&, const std::string&)
                                  { return accepted; });
    rig.store->GetBankList().SelectItem("Pack A", {.notify = true});
    ASSERT_TRUE(rig.store->IsPackDownloading(5));
    // The wait is taken by the chosen Pack A. Here the newcomer has to end at once, the reverse of
    // what happens between two background packs.
    rig.store->DownloadPack(7, "Pack B", 1);
    EXPECT_FALSE(rig.store->IsPackDownloading(7));
    accepted = true;
    // Choosing Pack C leaves A no longer the chosen pack, so the timer has no reason to ask for it
    // again. It must still clear A's mark, and must not touch C, whose request was accepted.
    rig.store->GetBankList().SelectItem("Pack C", {.notify = true});
    ASSERT_TRUE(
        PumpMessagesUntil([&rig] { return !rig.store->IsTimerRunning(SoundStoreController::kRetryTimer); }));
    EXPECT_FALSE(rig.store->IsPackDownloading(5));
    EXPECT_TRUE(rig.store->IsPackDownloading(8));
}

// A refusal the retry does not take up (the pack is past checking, its
// samples asked for) ends the download as a second refusal does.
TEST(SoundStorePackStateTest, ARefusedRequestForAPackPastCheckingEndsAtTheRetry)
{
    InstallRig rig;
    rig.AddPack(5, "Pack A");
    const std::string presets = rig.store->GetTemporaryDirectoryPath() + "/Pack A/Presets";
    fs::create_directories(presets);
    // The working copy holds presets alone, which "is_preview" true records. On selection the
    // store finds them, skips the checking stage and shows incomplete content, with no request
    // made.
    std::ofstream(presets + "/Pack A.json") << "{\"version\":\"1.2\",\"is_preview\":true}";
    std::vector<std::string> parts;
    rig.store->SetDownloadStarter(
        [&parts](int32_t, const std::string&, const std::string& part)
        {
            parts.push_back(part);
            return false;
        });
    rig.store->GetBankList().SelectItem("Pack A", {.notify = true});
    EXPECT_EQ(rig.store->GetPackState(), SoundStoreController::kIncompleteContent);
    rig.store->InstallCurrentPack();
    EXPECT_TRUE(rig.store->IsInstallPending());
    ASSERT_TRUE(
        PumpMessagesUntil([&rig] { return !rig.store->IsTimerRunning(SoundStoreController::kRetryTimer); }));
    // One request, for the missing part alone: the presets are already here and the refused
    // request was not repeated.
    EXPECT_EQ(parts, (std::vector<std::string>{"samples"}));
    EXPECT_FALSE(rig.store->IsPackDownloading(5));
    EXPECT_FALSE(rig.store->IsInstallPending());
    EXPECT_EQ(rig.store->GetTileStatuses().at(5), kTileStatusNotInstalled);
    rig.store->HandlePackPageAction();
    // With the pending installation cleared, the button asks anew, and still for the samples.
    EXPECT_EQ(parts, (std::vector<std::string>{"samples", "samples"}));
}

// Three background packs end in another order than they were asked for, each with a different
// part. Whole packs, and those whose samples have arrived, go into the queue; one with presets
// alone stays a preview.
TEST(SoundStorePackStateTest, BackgroundDownloadsAreQueuedAndInstalledInTurn)
{
    InstallRig rig;
    rig.AddPacks({{1, "One"}, {2, "Two"}, {3, "Three"}});
    rig.store->SetDownloadStarter([](int32_t, const std::string&, const std::string&) { return true; });
    const std::string temporary = rig.store->GetTemporaryDirectoryPath();
    for (const std::string name : {"One", "Two", "Three"})
    {
        for (const auto& [member, bytes] : rig.PackMembers(name))
        {
            fs::create_directories(fs::path(temporary + "/" + name + "/" + member).parent_path());
            std::ofstream(temporary + "/" + name + "/" + member, std::ios::binary) << bytes;
        }
    }
    rig.store->DownloadPack(1, "One", 1);
    rig.store->DownloadPack(2, "Two", 1);
    rig.store->DownloadPack(3, "Three", 1);
    // The part decides what follows: "samples" completes Pack Two, an empty part means the whole
    // of One, and "presets" leaves Three without its samples. The queue takes the order of the
    // completions, 2 before 1, and leaves out 3.
    rig.store->DownloadPackContent(2, true, "samples");
    rig.store->DownloadPackContent(1, true, "");
    rig.store->DownloadPackContent(3, true, "presets");
    EXPECT_EQ(rig.store->GetInstallQueue(), (std::deque<int32_t>{2, 1}));
    // Every request has ended, the one that left a part out too.
    EXPECT_FALSE(rig.store->IsPackDownloading(SoundStoreController::kAnyPack));
    // The descriptors of the working copies all said false at first. The completion rewrites them,
    // so that Three is marked as a preview even after a restart of the store.
    EXPECT_EQ(ReadBytes(temporary + "/Three/Presets/Three.json"),
              "{\"is_preview\":true,\"version\":\"1.2\"}");
    EXPECT_EQ(ReadBytes(temporary + "/Two/Presets/Two.json"), "{\"is_preview\":false,\"version\":\"1.2\"}");

    // One pack a tick, in the order their downloads ended. A loaded machine
    // may run two ticks in one dispatch, so the order is read from the
    // packs' descriptor files, not from the pumping.
    ASSERT_TRUE(PumpMessagesUntil([&rig] { return rig.store->IsPackInstalled("One"); }))
        << "One never installed";
    // Two was queued first, so it has to be there by the time One is.
    EXPECT_TRUE(rig.store->IsPackInstalled("Two"));
    const std::string library = rig.store->GetPresetLibraryFolder();
    // Less or equal, because two installations close together can get the same file time where the
    // file system's clock is coarse.
    EXPECT_LE(fs::last_write_time(library + "/Two.json"), fs::last_write_time(library + "/One.json"));
    EXPECT_FALSE(rig.store->IsTimerRunning(SoundStoreController::kInstallTimer));
    EXPECT_FALSE(rig.store->IsPackInstalled("Three"));
    // A downloaded pack's presets are hidden outside the store until the
    // pack is installed.
    EXPECT_EQ(rig.Query("SELECT hide_in_browser FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack "
                        "WHERE p.name = 'Three'"),
              "1\n1\n");
    EXPECT_EQ(rig.Query("SELECT hide_in_browser FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack "
                        "WHERE p.name = 'One'"),
              "0\n0\n");
}

// A descriptor the disk refuses to rewrite (here no file may grow) keeps
// what it said; the download goes on to its installation.
TEST(SoundStorePackStateTest, ADescriptorThatCannotBeRewrittenStaysWhole)
{
    InstallRig rig;
    rig.AddPack(1, "One");
    rig.store->SetDownloadStarter([](int32_t, const std::string&, const std::string&) { return true; });
    const std::string presets = rig.store->GetTemporaryDirectoryPath() + "/One/Presets";
    const std::string descriptor = presets + "/One.json";
    // The completion of the samples has to change true to false here, so a rewrite is really
    // attempted. A descriptor that already said false might hide a failure.
    const std::string before = "{\"version\":\"1.2\",\"is_preview\":true}";
    fs::create_directories(presets);
    std::ofstream(descriptor, std::ios::binary) << before;
    rig.store->DownloadPack(1, "One", 1);
    LogCapture log({"preset"});
    {
        // The limit holds for this block alone: the reading and the comparisons after it must work
        // normally. The fatal check keeps the test from passing on a system where the limit could
        // not be set.
        const testing::NoFileGrowth full;
        ASSERT_TRUE(full.IsLimited());
        rig.store->DownloadPackContent(1, /*success=*/true, "samples");
    }
    EXPECT_EQ(ReadBytes(descriptor), before);
    // The folder holds just the descriptor, so the failed rewrite left no half-written file next
    // to it.
    EXPECT_EQ(Listing(presets), (std::vector<std::string>{"One.json"}));
    EXPECT_EQ(
        log.Matching("[INVALID JSON] The json data is not valid " + descriptor + "File too large").size(),
        1u);
    EXPECT_EQ(rig.store->GetInstallQueue(), (std::deque<int32_t>{1}));
}

// Another instance installs the pack this one downloaded: once the store
// finds it installed, its working copy goes, and with it the rows of its
// presets. The pack page lists, and counts, the installed presets alone.
TEST(SoundStorePackStateTest, AWorkingCopyThatGoesOnceThePackIsInstalledLeavesNoRowBehind)
{
    InstallRig rig;
    StateRecordingView view;
    rig.store->SetStoreView(&view);
    rig.AddPack(5, "Pack A");
    rig.store->SetDownloadStarter([](int32_t, const std::string&, const std::string&) { return true; });
    // Lays the pack's members out below a folder, as a finished download does. Both stores of this
    // test get their working copies from it.
    const auto unpack = [&rig](const std::string& into)
    {
        for (const auto& [member, bytes] : rig.PackMembers("Pack A"))
        {
            fs::create_directories(fs::path(into + "/" + member).parent_path());
            std::ofstream(into + "/" + member, std::ios::binary) << bytes;
        }
    };
    rig.store->GetBankList().SelectItem("Pack A", {.notify = true});
    const std::string copy = rig.store->GetTemporaryDirectoryPath() + "/Pack A";
    unpack(copy);
    rig.store->DownloadPackContent(5, /*success=*/true, "");
    ASSERT_EQ(rig.store->GetPackState(), SoundStoreController::kReady);
    ASSERT_EQ(view.rows.size(), 2u);

    {
        // A second store on the same database and library but with a working folder of its own, as
        // another running product would have. The block ends it before the first store looks
        // again, so the change is seen from the file alone.
        SoundStoreController other(rig.library + "/db.db3", nullptr, std::vector<std::string>{"Morv V"},
                                   SystemSqliteLibrary(), rig.folder / "other");
        other.Initialize(/*checkDatabase=*/false, /*asynchronous=*/false, /*migrateFavorites=*/false);
        other.SetSamplesRootFolder(rig.samples);
        std::vector<PackRecord> catalogue;
        catalogue.push_back(MakeStorePack(5, "Pack A"));
        other.UpdateCatalogue(catalogue);
        other.RefreshPacks(false);
        // Called before unpacking, because the copy is put below the path this store names as its
        // temporary directory.
        other.CreateTemporaryDirectory();
        unpack(other.GetTemporaryDirectoryPath() + "/Pack A");
        // True at once, since the copy is complete and no download is needed. The first store
        // knows nothing of this until it is told below.
        ASSERT_TRUE(other.InstallPack(5, "Pack A"));
    }
    // What this instance's polling calls when another changed the database.
    rig.store->OnDatabaseUpdated();
    EXPECT_EQ(rig.store->GetPackState(), SoundStoreController::kInstalled);
    EXPECT_FALSE(fs::exists(copy + "/Presets"));
    // The path is resolved through links so that it is written as the rows have it. The slash at
    // the end keeps a neighbour whose name merely begins the same from matching.
    const std::string working = fs::weakly_canonical(rig.store->GetTemporaryDirectoryPath()).string() + "/";
    // Compares the beginning of each path by length. A LIKE pattern would not do, since an
    // underscore in the folder's name would match any character.
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Id WHERE substr(file_path, 1, " +
                        std::to_string(working.size()) + ") = '" + working + "'"),
              "0\n");
    ASSERT_EQ(view.rows.size(), 2u);
    for (const StoreResultListRow& row : view.rows)
        EXPECT_TRUE(fs::is_regular_file(row.filePath)) << row.filePath;
    // Two and not four: the rows of the working copy are gone, so each preset is counted once.
    EXPECT_EQ(rig.store->GetPresetPackShortInfo("Pack A").installedPresetCount, 2);
}

// The store over a playing product: its preset manager loads what the store
// previews, and the store's files are real ones under folder.
struct PreviewProduct
{
    // Builds a playing product first and the store over its preset manager second. The store and
    // the service are made on the message thread, where they are also used and destroyed; the test
    // itself runs on another thread.
    PreviewProduct()
    {
        rig.Write("Morv V.xml", WrapperLib::fixture::FakeContents());
        rig.Write("Morv V_gui.xml", WrapperLib::fixture::GuiXml());
        rig.LinkEngine("libfakeengine.so", MORV_FAKE_ENGINE_PATH);
        controller = new WrapperLib::fixture::TestController();
        controller->GetResourcePaths().Locate(rig.Resources() + "/Morv V");
        EXPECT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);
        fs::create_directories(library);
        OnMessageThread(
            [this]
            {
                store = std::make_unique<SoundStoreController>(
                    library + "/db.db3", controller->GetPresetManager(), std::vector<std::string>{"Morv V"},
                    SystemSqliteLibrary(), folder / "tmp");
                store->Initialize(false, false, false);
                // No progress callback here: these tests follow the pack's state and the sound,
                // not the ring on a tile.
                service =
                    std::make_unique<PackDownloadService>(server.BaseUrl(), nullptr,
                                                          [this](int32_t id, bool ok, const std::string& part)
                                                          { store->DownloadPackContent(id, ok, part); });
                store->SetDownloadStarter(
                    [this](int32_t id, const std::string& destination, const std::string& part)
                    { return service->StartPackDownload(id, destination, part); });
            });
    }
    // The reverse of the construction. The service ends before the store it reports to, both on
    // the message thread, and the controller goes last because the store works with its preset
    // manager. The controller is reference counted, so it is released and not deleted.
    ~PreviewProduct()
    {
        OnMessageThread(
            [this]
            {
                service.reset();
                store.reset();
            });
        controller->terminate();
        controller->release();
    }
    static void OnMessageThread(const std::function<void()>& work)
    {
        WrapperLib::MessageThread::CallSync(work);
    }
    // Until done holds on the message thread.
    static bool WaitOnMessageThread(const std::function<bool()>& done)
    {
        // Asks again and again from the test's thread, while each look happens on the message
        // thread. Between looks that thread is free to run timers and completions, which a wait on
        // the message thread itself would hold up. The local result can be captured by reference
        // because the call returns after the work is done.
        return ::Brenvik::testing::WaitFor(
            [&done]
            {
                bool result = false;
                OnMessageThread([&] { result = done(); });
                return result;
            });
    }
    WrapperLib::PresetManager& Presets() const { return *controller->GetPresetManager(); }
    // The name must be a parameter of instrument 51: the id found is used without a check.
    float Value(const std::string& name) const
    {
        return controller->GetParameters().GetParamFloatValue(
            *WrapperLib::ParameterDescriptors::FindParamIdByName(51, name));
    }
    float PreviewModeValue() const
    {
        const std::optional<uint32_t> id = controller->GetParameters().GetReservedInternalParamId(
            static_cast<int32_t>(WrapperLib::InternalParamIds::kPreviewMode), 0);
        // A missing parameter gives -1, which equals neither of the values 0 and 1 the tests
        // expect, so its absence fails them and is not taken for "off".
        return id ? controller->GetParameters().GetParamFloatValue(*id) : -1.0f;
    }

    // One rig shared by all products of the run, so its resource files are written again by each
    // of them.
    WrapperLib::fixture::ControllerRig& rig = WrapperLib::fixture::SharedRig();
    WrapperLib::fixture::TestController* controller = nullptr;
    TempFolder folder;
    std::string library = folder / "preset";
    LocalHttpServer server;
    std::unique_ptr<SoundStoreController> store;
    std::unique_ptr<PackDownloadService> service;
};

// A row of the pack page the user stays on, or clicks, plays as a preview: the editor
// is told, the host's project does not take the previewed sound, and closing
// the store (or the editor on it) brings back the sound of before, with its
// unsaved changes. An edited sound that cannot be kept is never replaced by
// a preview.
TEST(SoundStorePreviewTest, APreviewLastsUntilTheStoreClosesWhichBringsBackTheSoundOfBefore)
{
    // The cases combine what puts the sound of before at risk. Edited means there are changes no
    // preset file holds; not keepable means they cannot be stored for the visit, and then the
    // preview must not start; clicked takes the direct way in place of the timer; fileGone removes
    // the file the sound was loaded from.
    const struct
    {
        const char* name;
        bool edited;
        bool keepable;
        bool clicked;
        bool fileGone = false;
    } cases[] = {{"saved sound", false, true, false},
                 {"edited sound", true, true, false},
                 {"edited, not keepable", true, false, false},
                 {"edited sound, row clicked", true, true, true},
                 {"edited, not keepable, row clicked", true, false, true},
                 // Kept in the state file, it comes back as unedited as it was.
                 {"saved sound, its file gone", false, true, false, true}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        const bool edited = test.edited;
        PreviewProduct product;
        LogCapture log({"soundstore"});
        StateRecordingView view;
        const std::string before = product.folder / "Before.preset";
        PresetData saved;
        saved.id.instrumentId = 51;
        saved.id.name = "Before";
        // Three values tell the sounds apart throughout: 0.3 as saved, 0.4 after the edit and 0.9
        // in the pack's preset.
        saved.paramValues = {{"Osc1Level", 0.3f}};
        ASSERT_TRUE(PresetData::WritePresetFile(before, saved));
        const Members pack = {{"Presets/Morv V/Factory/Pack A/Lead.preset",
                               PresetBytes(product.folder, "Lead", "Pack A", {{"Osc1Level", 0.9f}})},
                              {"Presets/Pack A.json", "{\"version\":\"1.2\",\"is_preview\":false}"}};
        ServePack(product.server, 5, ZipBytes(product.folder, pack));
        std::string name;
        product.OnMessageThread(
            [&]
            {
                JuceBrenvikLib::PresetToLoad load;
                load.path = before;
                ASSERT_TRUE(product.Presets().RequestPresetLoad(load));
                name = product.Presets().GetCurrentPreset().id.name;
                // Removed after the load and before the store opens, so going back cannot read the
                // file and has to use what was kept.
                if (test.fileGone)
                    fs::remove(before);
                if (edited)
                {
                    WrapperLib::ParamValue value(0.4f);
                    // Sets the value as the controller's own change. The flag on the line after is
                    // set by hand, so the test does not depend on when a change marks the preset.
                    product.controller->GetParameters().SetParamValueFromSource(
                        WrapperLib::ParamSource::kController,
                        *WrapperLib::ParameterDescriptors::FindParamIdByName(51, "Osc1Level"), value);
                    product.Presets().SetCurrentPresetModified(true);
                }
                std::vector<PackRecord> catalogue(1);
                catalogue[0].productId = 5;
                catalogue[0].name = "Pack A";
                catalogue[0].hash = 5;
                catalogue[0].hashComputed = true;
                product.store->UpdateCatalogue(catalogue);
                // A folder where the kept sound's file would go.
                if (!test.keepable)
                    fs::create_directories(product.store->GetTemporaryDirectoryPath() +
                                           "/Sound before the store/taken");
                product.store->SetStoreView(&view);
                product.store->SetStoreVisible(true);
                product.store->GetBankList().SelectItem("Pack A", {.notify = true});
            });
        // The value that must be heard again after the preview, and that must stay when no preview
        // is allowed.
        const float sound = edited ? 0.4f : 0.3f;
        ASSERT_TRUE(product.WaitOnMessageThread(
            [&] { return product.store->GetPackState() == SoundStoreController::kReady; }))
            << "the pack never downloaded";
        product.OnMessageThread(
            [&]
            {
                product.store->HandlePackPageAction();
                ASSERT_EQ(product.store->GetResultRows().size(), 1u);
                // The store's usage events name the pack they concern.
                std::vector<std::pair<std::string, std::string>> events;
                for (const WrapperLib::UsageStatistics::Event& event :
                     product.Presets().GetStatistics().GetEvents())
                    if (event.mCategory == "Store")
                        events.emplace_back(event.mName, event.mContent);
                EXPECT_EQ(events, (std::vector<std::pair<std::string, std::string>>{
                                      {"Open", ""}, {"Selected", "Pack A"}, {"Install Pack", "Pack A"}}));
                if (test.clicked)
                    // What the store view does with a click on a row.
                    EXPECT_EQ(product.store->PreviewStorePreset(PresetLoadOrigin::kAsynchronous,
                                                                product.store->GetResultRows()[0].filePath,
                                                                PresetLoadFlags::kCallerOnly),
                              test.keepable);
                else
                    product.store->SelectNext(true);
                // A click starts the preview within the call, so the mode is on already. Moving to
                // a row just starts the wait, and a sound that cannot be kept refuses both.
                EXPECT_EQ(product.Presets().IsStorePreview(), test.clicked && test.keepable);
            });
        if (!test.keepable)
        {
            // Gives a preview by timer the time to be tried and refused. Checked earlier, the
            // unchanged sound would prove nothing.
            ASSERT_TRUE(product.WaitOnMessageThread(
                [&] { return !product.store->IsTimerRunning(SoundStoreController::kPreviewTimer); }));
            product.OnMessageThread(
                [&]
                {
                    EXPECT_EQ(product.Value("Osc1Level"), sound);
                    EXPECT_FALSE(product.Presets().IsStorePreview());
                    EXPECT_TRUE(product.Presets().IsCurrentPresetModified());
                });
            EXPECT_EQ(log.Matching("the current sound could not be kept").size(), 1u);
            continue;
        }
        ASSERT_TRUE(product.WaitOnMessageThread([&] { return product.Value("Osc1Level") == 0.9f; }))
            << "the row stayed on never played";
        product.OnMessageThread(
            [&]
            {
                EXPECT_TRUE(product.Presets().IsStorePreview());
                EXPECT_TRUE(product.controller->GetMessages().IsStorePreviewMode());
                // While a preview plays, the host must not be given the state, or saving the
                // project would store the previewed sound in place of the user's.
                EXPECT_FALSE(product.controller->GetMessages().CanGetState());
                EXPECT_EQ(product.PreviewModeValue(), 1.0f);
                EXPECT_NE(product.Presets().GetCurrentPreset().id.name, name);
                // Shown again before it closed: the sound of before stays the one
                // to return to.
                product.store->SetStoreVisible(false);
                product.store->SetStoreVisible(true);
                // The saved sound's store is closed, the edited one's editor.
                if (edited)
                    product.store->ReleaseStoreView(&view);
                else
                    product.store->SetStoreVisible(false);
            });
        // Closing does not take effect at once, and the store may be hidden and shown again in
        // between, as above. So the end of the preview is waited for before the sound is looked
        // at.
        ASSERT_TRUE(product.WaitOnMessageThread([&] { return !product.Presets().IsStorePreview(); }))
            << "the store never closed";
        product.OnMessageThread(
            [&]
            {
                // The sound, the name, the path and the modified flag all have to match. With
                // fileGone the path is that of the removed file, so the way the sound was kept
                // does not show.
                EXPECT_EQ(product.Value("Osc1Level"), sound);
                EXPECT_EQ(product.Presets().GetCurrentPreset().id.name, name);
                EXPECT_EQ(product.Presets().GetCurrentPresetPath(), before);
                EXPECT_EQ(product.Presets().IsCurrentPresetModified(), edited);
                EXPECT_FALSE(product.controller->GetMessages().IsStorePreviewMode());
                EXPECT_TRUE(product.controller->GetMessages().CanGetState());
                EXPECT_EQ(product.PreviewModeValue(), 0.0f);
                EXPECT_FALSE(product.store->IsStoreVisible());
                // Nothing may be left to return to, or the next visit would bring back a sound
                // from this one.
                EXPECT_TRUE(product.store->GetRestorePreset().empty());
            });
        // The state file the edited sound was kept in is gone.
        EXPECT_FALSE(fs::exists(product.store->GetTemporaryDirectoryPath() + "/Sound before the store"));
    }
}

// A pack downloaded and not installed plays its presets from the working
// folder. Closing the store keeps such a preview, which the browser cannot
// find again, unless the sound of before had unsaved changes, which only
// the close's removed file would hold: that sound comes back. Kept, it is
// the sound of before of the next visit, and comes back unedited from it
// even when its pack was installed meanwhile, its working copy gone.
TEST(SoundStorePreviewTest, APreviewOfAPackNotInstalledPlaysAndStaysUnlessTheSoundOfBeforeWasEdited)
{
    // The two runs end differently. Unedited, closing leaves the previewed 0.9 playing; edited,
    // the 0.4 comes back. The saved run then goes on to two more visits with the preset that
    // stayed.
    for (const bool edited : {false, true})
    {
        SCOPED_TRACE(edited ? "edited sound" : "saved sound");
        PreviewProduct product;
        LogCapture log({"soundstore"});
        StateRecordingView view;
        const std::string before = product.folder / "Before.preset";
        PresetData saved;
        saved.id.instrumentId = 51;
        saved.id.name = "Before";
        saved.paramValues = {{"Osc1Level", 0.3f}};
        ASSERT_TRUE(PresetData::WritePresetFile(before, saved));
        const Members pack = {{"Presets/Morv V/Factory/Pack A/Lead.preset",
                               PresetBytes(product.folder, "Lead", "Pack A", {{"Osc1Level", 0.9f}})},
                              {"Presets/Morv V/Factory/Pack A/Pad.preset",
                               PresetBytes(product.folder, "Pad", "Pack A", {{"Osc1Level", 0.7f}})},
                              {"Presets/Pack A.json", "{\"version\":\"1.2\",\"is_preview\":false}"}};
        ServePack(product.server, 5, ZipBytes(product.folder, pack));
        product.OnMessageThread(
            [&]
            {
                JuceBrenvikLib::PresetToLoad load;
                load.path = before;
                ASSERT_TRUE(product.Presets().RequestPresetLoad(load));
                if (edited)
                {
                    WrapperLib::ParamValue value(0.4f);
                    product.controller->GetParameters().SetParamValueFromSource(
                        WrapperLib::ParamSource::kController,
                        *WrapperLib::ParameterDescriptors::FindParamIdByName(51, "Osc1Level"), value);
                    product.Presets().SetCurrentPresetModified(true);
                }
                std::vector<PackRecord> catalogue(1);
                catalogue[0].productId = 5;
                catalogue[0].name = "Pack A";
                catalogue[0].hash = 5;
                catalogue[0].hashComputed = true;
                product.store->UpdateCatalogue(catalogue);
                product.store->SetStoreView(&view);
                product.store->SetStoreVisible(true);
                product.store->GetBankList().SelectItem("Pack A", {.notify = true});
            });
        ASSERT_TRUE(product.WaitOnMessageThread(
            [&] { return product.store->GetPackState() == SoundStoreController::kReady; }))
            << "the pack never downloaded";
        product.OnMessageThread(
            [&]
            {
                // The preview below must come from the working copy, so the pack has to be
                // downloaded but not installed at this point.
                ASSERT_FALSE(product.store->IsPackInstalled("Pack A"));
                ASSERT_EQ(product.store->GetResultRows().size(), 2u);
                // What the store view does with a click on the row.
                EXPECT_TRUE(product.store->PreviewStorePreset(PresetLoadOrigin::kAsynchronous,
                                                              product.store->GetResultRows()[0].filePath,
                                                              PresetLoadFlags::kCallerOnly));
            });
        ASSERT_TRUE(product.WaitOnMessageThread([&] { return product.Value("Osc1Level") == 0.9f; }))
            << "the downloaded preset never played";
        product.OnMessageThread([&] { product.store->SetStoreVisible(false); });
        ASSERT_TRUE(product.WaitOnMessageThread([&] { return !product.Presets().IsStorePreview(); }))
            << "the store never closed";
        product.OnMessageThread(
            [&]
            {
                EXPECT_EQ(product.Value("Osc1Level"), edited ? 0.4f : 0.9f);
                EXPECT_EQ(product.Presets().GetCurrentPreset().id.name,
                          edited ? "Before.preset" : "Lead.preset");
                EXPECT_EQ(product.Presets().IsCurrentPresetModified(), edited);
                EXPECT_TRUE(product.controller->GetMessages().CanGetState());
                EXPECT_EQ(product.PreviewModeValue(), 0.0f);
                EXPECT_TRUE(product.store->GetRestorePreset().empty());
            });
        if (edited)
            continue;
        // Next visits: another preset of the pack not installed stays too;
        // then, the pack installed, a preview of it gives way to that one.
        const struct
        {
            bool install;
            size_t row;
            float previewed;
            // The first visit previews Pad at 0.7 and, with the pack still not installed, stays on
            // it. The second installs the pack, previews Lead at 0.9, and closing returns to the
            // 0.7 kept from the visit before.
            float after;
        } visits[] = {{false, 1, 0.7f, 0.7f}, {true, 0, 0.9f, 0.7f}};
        for (const auto& visit : visits)
        {
            SCOPED_TRACE(visit.install ? "installed on the next visit" : "next visit");
            std::string kept;
            product.OnMessageThread(
                [&]
                {
                    // Taken before the store opens, while the preset left by the last visit is the
                    // current one: this is the sound the visit has to return to.
                    kept = product.Presets().GetCurrentPreset().id.name;
                    product.store->SetStoreVisible(true);
                    product.store->GetBankList().SelectItem("Pack A", {.notify = true});
                });
            ASSERT_TRUE(product.WaitOnMessageThread(
                [&] { return product.store->GetPackState() == SoundStoreController::kReady; }));
            product.OnMessageThread(
                [&]
                {
                    if (visit.install)
                    {
                        // Installing removes the working copy the current preset was playing from,
                        // so its path must be changed to the installed file in the same step.
                        product.store->HandlePackPageAction();
                        // The kept preset plays from where the install put it.
                        const std::string path = product.Presets().GetCurrentPresetPath();
                        EXPECT_TRUE(fs::is_regular_file(path)) << path;
                        EXPECT_TRUE(PresetFolders::IsInsideFolder(path, product.library)) << path;
                    }
                    ASSERT_EQ(product.store->IsPackInstalled("Pack A"), visit.install);
                    ASSERT_EQ(product.store->GetResultRows().size(), 2u);
                    EXPECT_TRUE(product.store->PreviewStorePreset(
                        PresetLoadOrigin::kAsynchronous, product.store->GetResultRows()[visit.row].filePath,
                        PresetLoadFlags::kCallerOnly));
                });
            ASSERT_TRUE(
                product.WaitOnMessageThread([&] { return product.Value("Osc1Level") == visit.previewed; }))
                << "the preview never played";
            product.OnMessageThread([&] { product.store->SetStoreVisible(false); });
            ASSERT_TRUE(product.WaitOnMessageThread([&] { return !product.Presets().IsStorePreview(); }));
            product.OnMessageThread(
                [&]
                {
                    EXPECT_EQ(product.Value("Osc1Level"), visit.after);
                    if (visit.install)
                    {
                        EXPECT_EQ(product.Presets().GetCurrentPreset().id.name, kept);
                        // The sound returned to was first loaded from the working copy, which no
                        // longer exists. Its path must now be the library's, or the preset could
                        // not be loaded again.
                        const std::string path = product.Presets().GetCurrentPresetPath();
                        EXPECT_TRUE(fs::is_regular_file(path)) << path;
                        EXPECT_TRUE(PresetFolders::IsInsideFolder(path, product.library)) << path;
                    }
                    EXPECT_FALSE(product.Presets().IsCurrentPresetModified());
                });
            EXPECT_FALSE(fs::exists(product.store->GetTemporaryDirectoryPath() + "/Sound before the store"));
        }
        // Over all visits no sound was given up: the log has no line saying that one is lost.
        EXPECT_TRUE(log.Matching("is lost").empty());
    }
}

// A preview of a preset the pack files under a former product name plays on
// from where that preset now lies when the installation fails, and from the
// library once it succeeds, named as the library's rows name it (the
// instrument's folder is the user's link to another drive).
TEST(SoundStorePreviewTest, APreviewFiledUnderAFormerNamePlaysOnFromItsNewPlaceWhenTheInstallFails)
{
    PreviewProduct product;
    StateRecordingView view;
    const std::string drive = product.folder / "drive/Morv V";
    fs::create_directories(drive);
    fs::create_directory_symlink(drive, product.library + "/Morv V");
    // The preset lies under "Morv Synth", so the installation moves it to "Morv V" while it is
    // being played, and the path of the current preset has to follow.
    const Members pack = {{"Presets/Morv Synth/Factory/Pack A/Old.preset",
                           PresetBytes(product.folder, "Old", "Pack A", {{"Osc1Level", 0.9f}})},
                          {"Presets/Pack A.json", "{\"version\":\"1.2\",\"is_preview\":false}"}};
    ServePack(product.server, 5, ZipBytes(product.folder, pack));
    product.OnMessageThread(
        [&]
        {
            std::vector<PackRecord> catalogue;
            catalogue.push_back(MakeStorePack(5, "Pack A"));
            product.store->UpdateCatalogue(catalogue);
            product.store->SetStoreView(&view);
            product.store->SetStoreVisible(true);
            product.store->GetBankList().SelectItem("Pack A", {.notify = true});
        });
    ASSERT_TRUE(product.WaitOnMessageThread(
        [&] { return product.store->GetPackState() == SoundStoreController::kReady; }))
        << "the pack never downloaded";
    product.OnMessageThread(
        [&]
        {
            ASSERT_EQ(product.store->GetResultRows().size(), 1u);
            EXPECT_TRUE(product.store->PreviewStorePreset(PresetLoadOrigin::kAsynchronous,
                                                          product.store->GetResultRows()[0].filePath,
                                                          PresetLoadFlags::kCallerOnly));
        });
    ASSERT_TRUE(product.WaitOnMessageThread([&] { return product.Value("Osc1Level") == 0.9f; }))
        << "the downloaded preset never played";
    product.OnMessageThread(
        [&]
        {
            // The user's folder where the pack has that preset.
            fs::create_directories(product.library + "/Morv V/Factory/Pack A/Old.preset/mine");
            product.store->HandlePackPageAction();
            EXPECT_FALSE(product.store->IsPackInstalled("Pack A"));
            const std::string path = product.Presets().GetCurrentPresetPath();
            // The failed installation has already moved the file within the working copy. The path
            // must name it where it is now; the folder name it was loaded under is no longer
            // right.
            EXPECT_TRUE(fs::is_regular_file(path)) << path;
            EXPECT_EQ(fs::path(path).filename(), "Old.preset");

            // Clears the obstacle by the drive's own path: it had been made through the link, and
            // both lead to the same folder.
            fs::remove_all(drive + "/Factory/Pack A/Old.preset");
            product.store->HandlePackPageAction();
            ASSERT_TRUE(product.store->IsPackInstalled("Pack A"));
            const std::string installed = product.Presets().GetCurrentPresetPath();
            // The link is resolved in the expected path, because the current preset must be named
            // exactly as the library's rows name it. The path through the link would open the same
            // file but would not match its row as text.
            EXPECT_EQ(installed, (fs::canonical(drive) / "Factory/Pack A/Old.preset").string());
            EXPECT_TRUE(fs::is_regular_file(installed)) << installed;
        });
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
