/*
 * Tests pack downloads against a local HTTP server, first the service alone and then wired to a
 * sound store controller. The service tests call Download directly and read its result. The others
 * go through InstallRig, where the store asks the service for a pack and the answer returns as
 * messages, so they must pump the message queue before looking at the outcome. The pack state
 * tests replace the download starter where they need to count, refuse or fake requests.
 */
#include "jucebrenviklib/src/SoundStore/PackDownloadService.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/Preset/PresetData.h"
#include "jucebrenviklib/src/PresetDatabase/fixtures/SqliteFixture.h"
#include "jucebrenviklib/src/SoundStore/SoundStoreController.h"
#include "jucebrenviklib/src/SoundStore/fixtures/LocalHttpServer.h"
#include "jucebrenviklib/src/SoundStore/fixtures/MessagePump.h"
#include "jucebrenviklib/src/UserPresets/fixtures/ArchiveWriter.h"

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

std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The archive file is removed once read, so that it does not show up when a test lists the folder.
std::string ZipBytes(const TempFolder& folder, const Members& members)
{
    const std::string path = folder / "archive.zip";
    EXPECT_TRUE(testing::WriteArchive(path, members));
    const std::string bytes = ReadBytes(path);
    fs::remove(path);
    return bytes;
}

// Goes through the real preset writer, so an installed pack holds files the store can read back
// into its database.
std::string PresetBytes(const TempFolder& folder, const std::string& name, const std::string& pack)
{
    PresetData preset;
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
    const std::string name = "/pack-" + std::to_string(productId) + ".zip";
    // The manifest names the archive without its leading slash, so each served pack also exercises
    // the completion of a relative address. Size and digest describe archive, while sent may
    // differ from it.
    server.Set("/" + std::to_string(productId) + ".json",
               {"{\"url\": \"" + name.substr(1) + "\", \"size\": " + std::to_string(archive.size()) +
                ", \"md5\": \"" + (md5.empty() ? PackDownloadService::Md5Hex(archive) : md5) + "\"}"});
    server.Set(name, {sent, announcedLength});
}

void ServePack(LocalHttpServer& server, int32_t productId, const std::string& archive)
{
    ServePack(server, productId, archive, archive);
}

// Names what is left in folder, recursively.
std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // The overloads with an error code make a missing folder an empty list instead of an
    // exception.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(fs::relative(it->path(), folder).string());
    // The order of directory entries is unspecified, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PackDownloadServiceTest, DigestsAreThoseOfMd5)
{
    EXPECT_EQ(PackDownloadService::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(PackDownloadService::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(PackDownloadServiceTest, BrokenOrUnsafePacksAreRefusedAndLeaveNothing)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TempFolder folder;
    LocalHttpServer server;
    // No callbacks are needed: without a progress function nothing is posted, and the test reads
    // Download's return value.
    PackDownloadService service(server.BaseUrl(), {}, {});
    const std::string good = ZipBytes(folder, {{"Presets/Pack.json", "{\"version\":\"1\"}"}});
    const std::string escaping = ZipBytes(folder, {{"Presets/a.txt", "a"}, {"../escaped.txt", "x"}});
    const std::string absolute = ZipBytes(folder, {{"/tmp/absolute-member.txt", "x"}});
    const std::string garbage(200, 'z');
    // Each case gets past the checks before its own. The cut archive lacks 10 bytes and the long
    // one has 7 too many. The replaced digest has the right length, so only the comparison can
    // refuse it. The last three match their manifests and fail only in UnpackArchive.
    const struct
    {
        const char* label;
        std::string archive;
        std::string sent;
        int64_t announcedLength;
        std::string md5;
    } cases[] = {
        {"cut short", good, good.substr(0, good.size() - 10), static_cast<int64_t>(good.size()), {}},
        {"longer than announced", good, good + "padding", -1, {}},
        {"digest mismatch", good, good, -1, std::string(32, '0')},
        {"member leaving the folder", escaping, escaping, -1, {}},
        {"absolute member", absolute, absolute, -1, {}},
        {"not an archive", garbage, garbage, -1, {}},
    };
    const std::string downloads = folder / "tmp";
    fs::create_directories(downloads);
    int32_t id = 1;
    for (const auto& [label, archive, sent, announced, md5] : cases)
    {
        ServePack(server, id, archive, sent, announced, md5);
        EXPECT_FALSE(service.Download(id, downloads + "/Pack", "")) << label;
        // Only the empty tmp folder may remain. A staging folder, a leftover archive or an escaped
        // member would be listed under it, as would the harmless Presets/a.txt if members were
        // written before all were checked.
        EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"tmp"}) << label;
        ++id;
    }
    // This path lies outside the listed folder, so it needs a check of its own.
    EXPECT_FALSE(fs::exists("/tmp/absolute-member.txt"));
    // An unknown pack is no download either.
    EXPECT_FALSE(service.Download(99, downloads + "/Pack", ""));

    // The same service and destination still work after the failures, and the listing shows that
    // neither archive nor staging folder stays behind on success.
    ServePack(server, 50, good);
    EXPECT_TRUE(service.Download(50, downloads + "/Pack", ""));
    EXPECT_EQ(Listing(downloads),
              (std::vector<std::string>{"Pack", "Pack/Presets", "Pack/Presets/Pack.json"}));
}

// Connects a store and a download service in both directions: the store starts downloads through
// the service, which reports progress and completion back to the store. The message system is
// declared first so that it outlives everything that posts to it, and folder comes before the
// paths built from it. The callbacks capture this, so a rig must stay where it was created.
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
        store = std::make_unique<SoundStoreController>(library + "/db.db3", nullptr,
                                                       std::vector<std::string>{"Morv V"},
                                                       SystemSqliteLibrary(), folder / "tmp");
        store->Initialize(false, false, false);
        store->SetSamplesRootFolder(samples);
        service = std::make_unique<PackDownloadService>(
            server.BaseUrl(), [this](int32_t id, float fraction) { store->NotifyPackProgress(id, fraction); },
            [this](int32_t id, bool ok, const std::string& part)
            { store->DownloadPackContent(id, ok, part); });
        // Set last because it reaches into service, which exists only from the step before.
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
        // The product id doubles as the hash, so packs with different ids also differ in their
        // hash.
        std::vector<PackRecord> records;
        for (const auto& [id, name] : packs)
        {
            PackRecord pack;
            pack.productId = id;
            pack.name = name;
            pack.hash = id;
            pack.hashComputed = true;
            records.push_back(std::move(pack));
        }
        store->UpdateCatalogue(records);
        store->SetStoreVisible(true);
    }
    void AddPack(int32_t id, const std::string& name) { AddPacks({{id, name}}); }
    // Covers the three top folders of a pack: two presets and a descriptor, one sample, and one
    // shared file. The descriptor's "extra" key is there to show that the store does not carry it
    // over.
    Members PackMembers(const std::string& name)
    {
        return {{"Presets/Morv V/Factory/" + name + "/Lead.preset", PresetBytes(folder, "Lead", name)},
                {"Presets/Morv V/Factory/" + name + "/Pad.preset", PresetBytes(folder, "Pad", name)},
                {"Presets/" + name + ".json", "{\"version\":\"1.2\",\"is_preview\":false,\"extra\":1}"},
                {"Samples/Morv V/" + name + "/kick.wav", "RIFF"},
                {"Shared/" + name + "/info.txt", "shared"}};
    }
    std::string Query(const std::string& sql) const { return RunSqliteShell(library + "/db.db3", sql); }
};

TEST(PackDownloadServiceTest, ADownloadedPackIsInstalledIntoTheLibraryAndTheDatabase)
{
    InstallRig rig;
    rig.AddPack(5, "Pack A");
    ServePack(rig.server, 5, ZipBytes(rig.folder, rig.PackMembers("Pack A")));

    EXPECT_FALSE(rig.store->IsPackInstalled("Pack A"));
    // False because the pack is not there yet; the call starts its download, and the installation
    // follows without a second call.
    EXPECT_FALSE(rig.store->InstallPack(5, "Pack A"));
    EXPECT_TRUE(rig.store->IsPackDownloading(5));
    // Completion arrives as a message on this thread, so nothing would change without pumping.
    ASSERT_TRUE(PumpMessagesUntil([&rig] { return rig.store->IsPackInstalled("Pack A"); }))
        << "the pack never installed";

    // Installing spreads the pack out: what lay below Presets goes to the library, Samples to the
    // samples root and Shared to a folder of that name beside them.
    EXPECT_TRUE(fs::is_regular_file(rig.library + "/Morv V/Factory/Pack A/Lead.preset"));
    EXPECT_TRUE(fs::is_regular_file(rig.library + "/Pack A.json"));
    // The descriptor is written anew with just these two keys, in alphabetical order, not copied
    // from the pack.
    EXPECT_EQ(ReadBytes(rig.library + "/Pack A.json"), "{\"is_preview\":false,\"version\":\"1.2\"}");
    EXPECT_TRUE(fs::is_regular_file(rig.samples + "/Morv V/Pack A/kick.wav"));
    EXPECT_TRUE(fs::is_regular_file(rig.folder / "Shared/Pack A/info.txt"));
    // Asks the database itself, apart from the store's own count checked below. The two rows are
    // Lead and Pad, and the shell ends its answer with a newline.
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

TEST(PackDownloadServiceTest, AFailedDownloadInstallsNothingAndOffersTheDownloadAgain)
{
    InstallRig rig;
    rig.AddPack(6, "Pack B");
    Members members = rig.PackMembers("Pack B");
    // One member that leaves the folder is enough to refuse the whole pack, although its size and
    // digest are right.
    members.emplace_back("../outside.txt", "x");
    ServePack(rig.server, 6, ZipBytes(rig.folder, members));
    LogCapture log({"timing"});
    rig.store->InstallPack(6, "Pack B");
    // Waits for the download to end, not for an installation, because a failure has to clear the
    // downloading mark as well.
    ASSERT_TRUE(PumpMessagesUntil([&rig] { return !rig.store->IsPackDownloading(6); }))
        << "the download never ended";
    EXPECT_EQ(log.Matching("[SoundStore] Download full for pack Pack B NOK").size(), 1u);
    EXPECT_FALSE(rig.store->IsPackInstalled("Pack B"));
    EXPECT_FALSE(fs::exists(rig.library + "/Morv V"));
    EXPECT_FALSE(fs::exists(rig.library + "/Pack B.json"));
    EXPECT_FALSE(fs::exists(rig.folder / "outside.txt"));
    // The destination itself is never created, since the staging folder is renamed only after a
    // complete unpacking.
    EXPECT_FALSE(fs::exists(rig.store->GetTemporaryDirectoryPath() + "/Pack B"));
}

TEST(PackDownloadServiceTest, BadRequestsAreLoggedAndNeverSent)
{
    InstallRig rig;
    LogCapture log({"soundstore"});
    // One call can break several rules, and the log names them together: the id 0 and the empty
    // name give two reasons in a single line.
    rig.store->DownloadPack(0, "", 1);
    rig.store->DownloadPack(3, "../x", 1);
    EXPECT_EQ(log.Matching("Can't download pack \"\" product id 0 : - bad product id - bad name").size(), 1u);
    EXPECT_EQ(log.Matching("Can't download pack \"../x\" product id 3 : - unsafe name").size(), 1u);
    // The refusal comes before any request, so the server has seen none.
    EXPECT_EQ(rig.server.Requests(), 0);
    // A completion the store never asked for changes nothing.
    rig.store->DownloadPackContent(8, true, "");
    EXPECT_TRUE(rig.store->GetInstallQueue().empty());
}

// Records what the store sends to its view: signals as "name=value", the latest rows, and each
// selected row in order. The remaining calls do nothing, and the view always claims to be showing.
class StateRecordingView : public IStoreView
{
public:
    void EmitStoreSignal(const std::string& name, int32_t value) override
    {
        signals.push_back(name + "=" + std::to_string(value));
    }
    void EmitStoreTextSignal(const std::string&, const std::string&) override {}
    void SetNoResults(bool, const std::string&) override {}
    void UpdateNewPackCounts() override {}
    bool IsShowing() const override { return true; }
    void SetResultRows(std::vector<StoreResultListRow> list) override { rows = std::move(list); }
    void SelectResultRow(int32_t row) override { selected.push_back(row); }
    std::vector<std::string> signals;
    std::vector<StoreResultListRow> rows;
    std::vector<int32_t> selected;
};

TEST(SoundStorePackStateTest, AChosenPackDownloadsInstallsFromItsPageAndPreviewsTheRowStayedOn)
{
    InstallRig rig;
    StateRecordingView view;
    rig.store->SetStoreView(&view);
    rig.AddPack(5, "Pack A");
    ServePack(rig.server, 5, ZipBytes(rig.folder, rig.PackMembers("Pack A")));
    std::vector<std::pair<std::string, PresetLoadFlags>> loads;
    // Stands in for the real loader and notes each path with its flags, so the test can see which
    // previews were asked for.
    rig.store->SetPresetLoader(
        [&loads](PresetLoadOrigin, int32_t, const std::string& path, PresetLoadFlags flags)
        {
            loads.emplace_back(path, flags);
            return true;
        });

    // Choosing the pack in the bank list is enough to start its download; the state and the last
    // signal change before any message is pumped.
    rig.store->GetBankList().SelectItem("Pack A", false, true, false);
    EXPECT_EQ(rig.store->GetCurrentPack().productId, 5);
    EXPECT_EQ(rig.store->GetPackState(), SoundStoreController::kDownloading);
    EXPECT_EQ(view.signals.back(), "PackDownloading=1");
    // Unlike a download started by InstallPack, this one stops at ready and waits for the user's
    // action on the page.
    ASSERT_TRUE(
        PumpMessagesUntil([&rig] { return rig.store->GetPackState() == SoundStoreController::kReady; }))
        << "the download never ended";
    EXPECT_FALSE(rig.store->IsPackInstalled("Pack A"));
    EXPECT_EQ(rig.store->GetTileStatuses().at(5), kTileStatusNotInstalled);

    // The installation runs within this call, so the checks below need no pumping.
    rig.store->HandlePackPageAction();
    EXPECT_EQ(rig.store->GetPackState(), SoundStoreController::kInstalled);
    EXPECT_TRUE(rig.store->IsPackInstalled("Pack A"));
    EXPECT_EQ(rig.store->GetTileStatuses().at(5), kTileStatusInstalled);

    // The pack page lists the pack's presets; the row stayed on loads.
    ASSERT_EQ(view.rows.size(), 2u);
    // There are two rows, so the first two steps select rows 0 and 1 and the third has nowhere to
    // go and selects nothing.
    for (int i = 0; i < 3; ++i)
        rig.store->SelectNext(true);
    EXPECT_EQ(view.selected, (std::vector<int32_t>{0, 1}));
    ASSERT_TRUE(PumpMessagesUntil([&loads] { return !loads.empty(); }))
        << "the previewed preset never loaded";
    // Row 0 was selected on the way but never loaded. The load comes later, through the message
    // queue, and only for the row that was still selected.
    EXPECT_EQ(loads, (std::vector<std::pair<std::string, PresetLoadFlags>>{
                         {view.rows[1].filePath, PresetLoadFlags::kEditor}}));
    // From row 1 the first step reaches row 0 and the second stays there.
    rig.store->SelectPrevious(true);
    rig.store->SelectPrevious(true);
    EXPECT_EQ(rig.store->GetResultRow(), 0);

    // Chosen again once installed, it reaches its installed state at once.
    int requests = 0;
    // Replacing the starter makes any new request visible as a count and keeps it from reaching
    // the server.
    rig.store->SetDownloadStarter(
        [&requests](int32_t, const std::string&, const std::string&)
        {
            ++requests;
            return true;
        });
    rig.store->GetBankList().ClearSelection(true);
    EXPECT_EQ(rig.store->GetPackState(), SoundStoreController::kNoPack);
    rig.store->GetBankList().SelectItem("Pack A", false, true, false);
    EXPECT_EQ(rig.store->GetPackState(), SoundStoreController::kInstalled);
    EXPECT_EQ(requests, 0);
}

TEST(SoundStorePackStateTest, ARefusedRequestIsRetriedOnce)
{
    InstallRig rig;
    rig.AddPack(5, "Pack A");
    int requests = 0;
    // Refuses each request, as the service does when it cannot start a thread for it.
    rig.store->SetDownloadStarter(
        [&requests](int32_t, const std::string&, const std::string&)
        {
            ++requests;
            return false;
        });
    rig.store->GetBankList().SelectItem("Pack A", false, true, false);
    EXPECT_EQ(requests, 1);
    // The pack stays marked as downloading while the retry is pending, although no download is
    // running.
    EXPECT_TRUE(rig.store->IsPackDownloading(5));
    ASSERT_TRUE(PumpMessagesUntil([&rig] { return !rig.store->IsPackDownloading(5); }))
        << "the retry never gave up";
    // One request from the choice and one from the retry; after that the timer is stopped and the
    // mark is gone.
    EXPECT_EQ(requests, 2);
    EXPECT_FALSE(rig.store->IsTimerRunning(SoundStoreController::kRetryTimer));
    EXPECT_EQ(rig.store->GetPackState(), SoundStoreController::kChecking);
}

TEST(SoundStorePackStateTest, BackgroundDownloadsAreQueuedAndInstalledInTurn)
{
    InstallRig rig;
    rig.AddPacks({{1, "One"}, {2, "Two"}, {3, "Three"}});
    // Accepts each request and does nothing, so the test decides when and in which order the
    // downloads end.
    rig.store->SetDownloadStarter([](int32_t, const std::string&, const std::string&) { return true; });
    const std::string temporary = rig.store->GetTemporaryDirectoryPath();
    // Puts the unpacked content where a finished download would have left it, since no service
    // writes it here.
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
    // Reported out of order, as 2, 1, 3, to show that the queue follows the end of the downloads
    // and not their start.
    rig.store->DownloadPackContent(2, true, "samples");
    rig.store->DownloadPackContent(1, true, "");
    rig.store->DownloadPackContent(3, true, "presets");
    // Pack 3 came with its "presets" part only and is not queued for installation.
    EXPECT_EQ(rig.store->GetInstallQueue(), (std::deque<int32_t>{2, 1}));
    // The file was written with is_preview false; completing the "presets" part turned it to true.
    // Pack 2, completed with "samples", keeps false.
    EXPECT_EQ(ReadBytes(temporary + "/Three/Presets/Three.json"),
              "{\"is_preview\":true,\"version\":\"1.2\"}");
    EXPECT_EQ(ReadBytes(temporary + "/Two/Presets/Two.json"), "{\"is_preview\":false,\"version\":\"1.2\"}");

    // One pack a tick, in the order their downloads ended. A loaded machine
    // may run two ticks in one dispatch, so the order is read from the
    // packs' descriptor files, not from the pumping.
    ASSERT_TRUE(PumpMessagesUntil([&rig] { return rig.store->IsPackInstalled("One"); }))
        << "One never installed";
    // One was second in the queue, so Two must be installed by the time One is.
    EXPECT_TRUE(rig.store->IsPackInstalled("Two"));
    const std::string library = rig.store->GetPresetLibraryFolder();
    // Equal times are allowed, because both files can be written within one step of the file
    // system's clock.
    EXPECT_LE(fs::last_write_time(library + "/Two.json"), fs::last_write_time(library + "/One.json"));
    // The timer stops by itself once the queue is empty.
    EXPECT_FALSE(rig.store->IsTimerRunning(SoundStoreController::kInstallTimer));
    EXPECT_FALSE(rig.store->IsPackInstalled("Three"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
