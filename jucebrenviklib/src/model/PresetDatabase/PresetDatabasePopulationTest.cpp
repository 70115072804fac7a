#include "jucebrenviklib/src/model/PresetDatabase/PresetDatabasePopulation.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <set>
#include <sstream>
#include <thread>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/WithoutFileModeOverride.h"
#include "jucebrenviklib/src/model/Json/TagFile.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/PresetDatabaseFolder.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::LogCapture;
using testing::SystemSqliteLibrary;
using testing::WithoutFileModeOverride;

constexpr const char* kProductFolder = "Morv V";

int64_t SecondsNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct PopulationRig : testing::PresetDatabaseFolder
{
    PopulationSettings Settings() const
    {
        PopulationSettings settings;
        settings.presetsRoot = root;
        settings.productFolder = kProductFolder;
        return settings;
    }
    std::string Write(const std::string& relative, const std::string& name, bool factory = false) const
    {
        const std::string file = root + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        PresetData preset;
        preset.id.name = name;
        preset.id.instrumentId = 51;
        preset.id.soundDesigner = "Ann";
        preset.id.type = "Keys";
        preset.id.subtype = "Piano";
        preset.id.isFactory = factory;
        EXPECT_TRUE(PresetData::WritePresetFile(file, preset));
        return file;
    }
    std::string Names() const { return Query("SELECT name FROM Preset_Id ORDER BY name"); }
    void SetUpdateStatus(const std::string& value, int64_t age, int64_t now = SecondsNow()) const
    {
        Query("INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES ('DBUpdate', '" + value +
              "', '" + std::to_string(now - age) + "');");
    }
};

TEST(PresetDatabasePopulationTest, TheStatusRowsDecideWhoPopulates)
{
    struct Case
    {
        const char* value; // null: no row
        int64_t age;
        PopulationStart start;
        const char* after;
    };
    // A population that ended a moment ago is run again: a preset file
    // written after it by a process that stopped before its row is listed.
    const Case cases[] = {
        {nullptr, 0, PopulationStart::kPopulate, "1"}, {"1", 120, PopulationStart::kSkipBusy, "1"},
        {"1", 121, PopulationStart::kPopulate, "1"},   {"1", -200, PopulationStart::kPopulate, "1"},
        {"0", 1, PopulationStart::kPopulate, "1"},     {"0", 10, PopulationStart::kPopulate, "1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.value != nullptr ? c.value : "none") + " " + std::to_string(c.age));
        PopulationRig rig;
        // One clock reading for the row and the decision: ages at an edge
        // (9 and 10, 120 and 121 s) would move with a second boundary.
        const int64_t now = SecondsNow();
        if (c.value != nullptr)
            rig.SetUpdateStatus(c.value, c.age, now);
        EXPECT_EQ(DecidePopulation(*rig.model, static_cast<uint64_t>(now)), c.start);
        std::string value;
        uint64_t timestamp = 0;
        rig.model->GetStatus(kDatabaseUpdateStatus, value, timestamp);
        EXPECT_EQ(value, c.after);
    }
}

// "<boot id> <pid> <start time>" of a process, as a population names its
// own; empty when there is no such process.
std::string OwnerOf(const std::string& pid)
{
    std::ifstream boot("/proc/sys/kernel/random/boot_id");
    std::string id;
    std::getline(boot, id);
    std::ifstream statFile("/proc/" + pid + "/stat");
    std::string stat;
    std::getline(statFile, stat);
    if (id.empty() || stat.rfind(')') == std::string::npos)
        return {};
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string field;
    for (int k = 3; k <= 22 && fields >> field; ++k)
    {
        if (k == 22)
            return id + " " + pid + " " + field;
    }
    return {};
}

// A "1" that its owner left (its process gone, or a population of this
// process that ended without writing "0", as on a full disk) is no
// population: a start populates, however recent it is.
TEST(PresetDatabasePopulationTest, AnUpdateItsOwnerLeftIsPopulatedAgain)
{
    const std::string self = OwnerOf(std::to_string(::getpid()));
    const std::string init = OwnerOf("1");
    ASSERT_FALSE(self.empty());
    const struct
    {
        const char* what;
        std::string owner;
        PopulationStart start;
    } cases[] = {
        {"this process, which populates no more", self, PopulationStart::kPopulate},
        {"a process that is gone", self.substr(0, self.find(' ')) + " 999999999 1",
         PopulationStart::kPopulate},
        {"another boot of the machine", "another-boot 1 1", PopulationStart::kPopulate},
        {"a process that runs", init, PopulationStart::kSkipBusy},
        {"an owner a program did not write", "", PopulationStart::kSkipBusy},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PopulationRig rig;
        rig.SetUpdateStatus("1", 5);
        rig.Query("INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES ('DBUpdateOwner', '" +
                  c.owner + "', '0');");
        EXPECT_EQ(DecidePopulation(*rig.model), c.start);
        if (c.start == PopulationStart::kPopulate)
        {
            EXPECT_EQ(rig.Query("SELECT value FROM Status WHERE name = 'DBUpdateOwner'"), self + "\n");
        }
    }

    // While a population of this process runs, another instance waits.
    PopulationRig rig;
    ASSERT_EQ(DecidePopulation(*rig.model), PopulationStart::kPopulate);
    std::promise<void> scanning;
    std::promise<void> release;
    PopulationSettings settings = rig.Settings();
    settings.beforeScan = [&]
    {
        scanning.set_value();
        release.get_future().wait();
    };
    DatabasePopulation running(*rig.model, settings);
    running.Start();
    scanning.get_future().wait();
    PresetBrowserModel other(rig.path, SystemSqliteLibrary());
    EXPECT_EQ(DecidePopulation(other), PopulationStart::kSkipBusy);
    release.set_value();
    running.Wait();
    EXPECT_EQ(DecidePopulation(other), PopulationStart::kPopulate);
}

TEST(PresetDatabasePopulationTest, InstancesStartingTogetherPopulateOnce)
{
    PopulationRig rig;
    std::vector<std::unique_ptr<PresetBrowserModel>> instances;
    for (int i = 0; i < 4; ++i)
        instances.push_back(std::make_unique<PresetBrowserModel>(rig.path, SystemSqliteLibrary(), 5000));
    // Each instance that populates holds its mark until its population
    // ends, here until every instance decided, however the threads run:
    // one after the other on a busy machine, or at once.
    std::atomic<int> populating{0};
    std::vector<RunningMark> marks(instances.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        threads.emplace_back(
            [&populating, model = instances[i].get(), mark = &marks[i]]
            {
                if (DecidePopulation(*model, mark) == PopulationStart::kPopulate)
                    ++populating;
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(populating, 1);
    // Without a mark, a decision in this process while none runs is one
    // that a stopped population left over: it populates.
    marks.clear();
    EXPECT_EQ(DecidePopulation(*instances.front()), PopulationStart::kPopulate);
}

TEST(PresetDatabasePopulationTest, OnlyInstrumentFoldersAreBroughtIn)
{
    PopulationRig rig;
    rig.Write(std::string(kProductFolder) + "/Factory/Bank/a.preset", "a");
    rig.Write("Other Synth/Factory/Bank/b.preset", "b");
    rig.Write("tmp/Factory/Bank/c.preset", "c");
    rig.Write("Shared/Factory/Bank/d.preset", "d");
    rig.Write("FactoryEdit/Factory/Bank/e.preset", "e");
    std::ofstream(rig.root + "/loose.preset") << "x";
    rig.Query("INSERT INTO Tags_V2 (name, display_name) VALUES ('Mine', 'Mine');");

    LogCapture log({"timing"}, kLogNotice);
    DatabasePopulation population(*rig.model, rig.Settings());
    population.SetDatabaseExisted(false);
    population.Run();
    EXPECT_TRUE(population.TakeChanged());
    EXPECT_EQ(rig.Names(), "a\nb\n");
    EXPECT_EQ(
        rig.Query("SELECT name, value FROM Status WHERE name IN ('DBUpdate', 'UpdateCounter') ORDER BY name"),
        "DBUpdate|0\nUpdateCounter|0\n");
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Tags_V2 WHERE name = 'Mine'"), "0\n");
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Tags_V2"), "7\n");
    EXPECT_EQ(log.Matching("populateDatabase : ").size(), 1u);
}

TEST(PresetDatabasePopulationTest, TheDatabaseFollowsFilesAddedRenamedAndDeleted)
{
    PopulationRig rig;
    const std::string a = rig.Write(std::string(kProductFolder) + "/Factory/Bank/a.preset", "a");
    const std::string b = rig.Write(std::string(kProductFolder) + "/Factory/Bank/b.preset", "b");
    const std::string c = rig.Write("Other Synth/User/Mine/c.preset", "c");
    DatabasePopulation(*rig.model, rig.Settings()).Run();
    ASSERT_EQ(rig.Names(), "a\nb\nc\n");
    const std::string keyOfA = rig.Query("SELECT key_id FROM Preset_Id WHERE name = 'a'");

    {
        DatabasePopulation unchanged(*rig.model, rig.Settings());
        unchanged.Run();
        EXPECT_FALSE(unchanged.TakeChanged());
    }

    std::filesystem::rename(b, std::filesystem::path(b).replace_filename("renamed.preset"));
    std::filesystem::remove(c);
    rig.Write(std::string(kProductFolder) + "/Factory/Bank/new.preset", "new");
    DatabasePopulation changed(*rig.model, rig.Settings());
    changed.Run();
    EXPECT_TRUE(changed.TakeChanged());
    EXPECT_EQ(rig.Names(), "a\nnew\nrenamed\n");
    EXPECT_EQ(rig.Query("SELECT key_id FROM Preset_Id WHERE name = 'a'"), keyOfA);
}

TEST(PresetDatabasePopulationTest, ABackgroundPopulationUsesItsOwnConnectionAndStops)
{
    PopulationRig rig;
    for (int i = 0; i < 20; ++i)
        rig.Write(std::string(kProductFolder) + "/Factory/Bank/p" + std::to_string(i) + ".preset", "p");
    {
        DatabasePopulation population(*rig.model, rig.Settings());
        population.Start();
        // The message thread's connection answers meanwhile.
        std::string value;
        uint64_t timestamp = 0;
        EXPECT_EQ(rig.model->GetStatus(kUpdateCounterStatus, value, timestamp), 0);
        population.Wait();
        std::string error;
        EXPECT_TRUE(population.HasEnded(&error));
        EXPECT_EQ(error, "");
        EXPECT_FALSE(population.IsRunning());

        // A second start, while the first may still run, follows it.
        rig.Write(std::string(kProductFolder) + "/Factory/Bank/late.preset", "late");
        population.Start();
        population.Start();
        population.Wait();
        EXPECT_TRUE(population.HasEnded(&error));
        EXPECT_EQ(error, "");
    }
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Id"), "21\n");

    PopulationRig stopped;
    stopped.Write(std::string(kProductFolder) + "/Factory/Bank/a.preset", "a");
    stopped.SetUpdateStatus("1", 0);
    DatabasePopulation population(*stopped.model, stopped.Settings());
    population.Abort();
    population.Start();
    population.Wait();
    EXPECT_EQ(stopped.Names(), "");
    // Stopped, it passes for no finished population: the next one runs.
    EXPECT_EQ(stopped.Query("SELECT value, timestamp FROM Status WHERE name = 'DBUpdate'"), "0|0\n");
    EXPECT_EQ(DecidePopulation(*stopped.model), PopulationStart::kPopulate);
}

// The installed presets go in before the user's, and the user's in
// commits of a few files each: progress and the factory bank show early.
TEST(PresetDatabasePopulationTest, TheFactoryBankGoesInFirstAndTheRestInSteps)
{
    PopulationRig rig;
    for (int i = 0; i < 100; ++i)
        rig.Write(std::string(kProductFolder) + "/User/Mine/u" + std::to_string(i), "u");
    for (int i = 0; i < 5; ++i)
        rig.Write("../installed/" + std::string(kProductFolder) + "/Factory/Factory/f" + std::to_string(i),
                  "f", true);
    PopulationSettings settings = rig.Settings();
    settings.factoryRoot = rig.root + "/../installed";
    std::string atFactory;
    settings.factoryBankIn = [&] { atFactory = rig.Query("SELECT COUNT(*) FROM Preset_Id"); };
    LogCapture log({"database"}, kLogNotice);
    DatabasePopulation population(*rig.model, settings);
    population.Run();
    EXPECT_EQ(atFactory, "5\n");
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Id"), "105\n");
    EXPECT_EQ(population.GetProgress().found, 105u);
    EXPECT_EQ(population.GetProgress().done, 105u);
    // The factory bank's commit, then 100 files in commits of 33.
    EXPECT_GE(log.Matching("[execute] COMMIT").size(), 1u + 4u);
}

TEST(PresetDatabasePopulationTest, AFailingStepStillEndsThePopulation)
{
    PopulationRig rig;
    rig.Write(std::string(kProductFolder) + "/Factory/Bank/a.preset", "a");
    std::ofstream(rig.root + "/" + kProductFolder + "/presets.featured.xml")
        << "<rootnode><item/></rootnode>";
    LogCapture log({"database"});
    DatabasePopulation(*rig.model, rig.Settings()).Run();
    EXPECT_EQ(log.Matching("Exception caught in PresetBrowserController::populateDatabase: ").size(), 1u);
    EXPECT_EQ(rig.Names(), "a\n");
    EXPECT_EQ(rig.Query("SELECT value FROM Status WHERE name = 'DBUpdate'"), "0\n");
}

TEST(PresetDatabasePopulationTest, TheUpdateCounterCountsOnFromANumberAndRestartsFromAnythingElse)
{
    struct Case
    {
        const char* stored; // null: no row
        const char* after;
    };
    const Case cases[] = {
        {nullptr, "0"}, {"41", "42"}, {"x", "0"}, {"", "0"}, {"-5", "0"}, {"9223372036854775807", "0"},
    };
    for (const Case& c : cases)
    {
        PopulationRig rig;
        if (c.stored != nullptr)
            rig.model->SetStatus(kUpdateCounterStatus, c.stored);
        IncrementUpdateCounter(*rig.model);
        EXPECT_EQ(rig.Query("SELECT value FROM Status WHERE name = 'UpdateCounter'"),
                  std::string(c.after) + "\n")
            << (c.stored != nullptr ? c.stored : "no row");
    }
}

TEST(PresetDatabasePopulationTest, TheInstalledPresetsRootIsWalkedBesideTheDatabasesFolder)
{
    PopulationRig rig;
    rig.Write(std::string(kProductFolder) + "/User/Mine/u1", "u1");
    const std::string installed =
        rig.Write("../installed/" + std::string(kProductFolder) + "/Factory/Bank/f1", "f1");
    rig.Write("../installed/Other Instrument/Factory/Bank/f2", "f2");
    PresetDataId elsewhere;
    elsewhere.name = "away";
    elsewhere.pack = "Bank";
    elsewhere.instrumentId = 51;
    rig.model->AddOrUpdatePreset(elsewhere, rig.root + "/../unmounted/away", 0);
    PopulationSettings settings = rig.Settings();
    settings.factoryRoot = rig.root + "/../installed";

    // The listing is what lies under the roots: a row elsewhere goes.
    DatabasePopulation(*rig.model, settings).Run();
    EXPECT_EQ(rig.Names(), "f1\nf2\nu1\n");

    // A vanished installed preset goes.
    std::filesystem::remove(installed);
    DatabasePopulation(*rig.model, settings).Run();
    EXPECT_EQ(rig.Names(), "f2\nu1\n");

    // The same folder twice is walked once.
    settings.factoryRoot = rig.root;
    DatabasePopulation(*rig.model, settings).Run();
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Id WHERE name = 'u1'"), "1\n");
}

TEST(PresetDatabasePopulationTest,
     AFactoryPresetReachedFromASecondFolderIsListedOnceAndKeepsWhatTheUserGaveIt)
{
    // The bundle built in one folder, used, then installed in another: the
    // old folder is still there.
    PopulationRig rig;
    const std::string factory = std::string(kProductFolder) + "/Factory/Bank/";
    std::vector<std::string> built;
    for (const char* name : {"a", "b", "only built"})
        built.push_back(rig.Write("../build/" + factory + name, name, true));
    PresetDataId away;
    away.name = "mine";
    away.pack = "Mine";
    away.instrumentId = 51;
    const std::string userElsewhere = rig.root + "/../usb/" + kProductFolder + "/User/Mine/mine";
    rig.model->AddOrUpdatePreset(away, userElsewhere, 0);
    PopulationSettings settings = rig.Settings();
    settings.factoryRoot = rig.root + "/../build";
    DatabasePopulation(*rig.model, settings).Run();
    const std::string a = built[0];
    rig.Query(
        "UPDATE Preset_Id SET favorite = 1, rating = 4, comment = 'warm', time_last_open = '1700000000' "
        "WHERE name = 'a';");
    {
        TagFile red("Red", *rig.model);
        red.AddPreset(a);
        red.GetData().presets.back().date_added = 1600000000;
        ASSERT_TRUE(red.Save(1));
    }
    rig.model->InsertPlaylist("Live", "51", 0);
    rig.Query(
        "INSERT INTO Playlist_Presets (preset_key, playlist_key, song_key, idx, uuid) SELECT key_id, "
        "(SELECT key_id FROM Playlists_V2 WHERE name = 'Live'), 0, 0, 'u' FROM Preset_Id WHERE name = 'a';");

    for (const char* name : {"a", "b"})
        rig.Write("../installed/" + factory + name, name, true);
    settings.factoryRoot = rig.root + "/../installed";
    DatabasePopulation moved(*rig.model, settings);
    moved.Run();
    EXPECT_TRUE(moved.TakeChanged());

    // Once each, at the installed file; what lies outside the roots now
    // (the old folder's own presets, a row of a drive elsewhere) goes.
    EXPECT_EQ(rig.Query("SELECT name, file_path LIKE '%/installed/%' FROM Preset_Id ORDER BY name"),
              "a|1\nb|1\n");
    EXPECT_EQ(rig.Query("SELECT favorite, rating, comment, time_last_open FROM Preset_Id WHERE name = 'a'"),
              "1|4.0|warm|1700000000\n");
    EXPECT_EQ(
        rig.Query("SELECT pi.name FROM Preset_Tags_V2 pt JOIN Preset_Id pi ON pi.key_id = pt.preset_key "
                  "JOIN Tags_V2 t ON t.key_id = pt.tag_key WHERE t.name = 'Red'"),
        "a\n");
    // Tagged on the day it was, not on the day it moved.
    EXPECT_EQ(rig.Query("SELECT date_added FROM Preset_Tags_V2"), "1600000000\n");
    EXPECT_EQ(
        rig.Query("SELECT pi.name FROM Playlist_Presets pp JOIN Preset_Id pi ON pi.key_id = pp.preset_key"),
        "a\n");
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Id WHERE file_path = '" + userElsewhere + "'"), "0\n");

    // The next population finds nothing more to do.
    DatabasePopulation again(*rig.model, settings);
    again.Run();
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Id"), "2\n");
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Tags_V2"), "1\n");
}

// Copies in a playlist's folder are listed by their playlist only: rows an
// earlier version wrote visible are hidden at start, bank presets stay.
TEST(PresetDatabasePopulationTest, PlaylistCopiesListedAsABankAreHiddenAtStart)
{
    PopulationRig rig;
    const std::string product = kProductFolder;
    const struct
    {
        const char* file;
        const char* name;
        const char* hidden;
    } cases[] = {
        {"/Playlists/Gig/Song 1/0c1d/Alpha.preset", "copy", "1"},
        {"/Playlists/Gig/Song 2/9e8f/Beta.preset", "second copy", "1"},
        {"/User/Playlists/Gamma.preset", "bank named Playlists", "0"},
        {"/User/Mine/Delta.preset", "user preset", "0"},
    };
    for (const auto& c : cases)
        rig.Write(product + c.file, std::filesystem::path(c.file).stem().string());
    DatabasePopulation(*rig.model, rig.Settings()).Run();
    // As an earlier version left them: every row visible, each file
    // unchanged since its row was written.
    rig.Query("UPDATE Preset_Id SET hide_in_browser = 0;");

    DatabasePopulation mended(*rig.model, rig.Settings());
    mended.Run();
    EXPECT_TRUE(mended.TakeChanged());
    for (const auto& c : cases)
        EXPECT_EQ(rig.Query("SELECT hide_in_browser FROM Preset_Id WHERE name = '" +
                            std::filesystem::path(c.file).stem().string() + "';"),
                  std::string(c.hidden) + "\n")
            << c.name;
    DatabasePopulation again(*rig.model, rig.Settings());
    again.Run();
    EXPECT_FALSE(again.TakeChanged()) << "a mended library is left as it is";
}

// A user's library moved (or restored under another home) with its
// database: the rows keep the old absolute paths. Each preset is then
// listed once, at its new place, with what the user gave it, and a later
// start finds nothing more to do.
TEST(PresetDatabasePopulationTest, AMovedLibraryListsEachPresetOnceAndKeepsWhatTheUserGaveIt)
{
    PopulationRig rig;
    const std::string bank = std::string(kProductFolder) + "/User/Mv/";
    rig.Write(bank + "One", "One");
    rig.Write(bank + "Two", "Two");
    DatabasePopulation(*rig.model, rig.Settings()).Run();
    rig.Query("UPDATE Preset_Id SET favorite = 1, rating = 3 WHERE name = 'One';");
    rig.model.reset();

    const std::string moved = rig.folder / "elsewhere/preset";
    std::filesystem::create_directories(std::filesystem::path(moved).parent_path());
    std::filesystem::rename(rig.root, moved);
    PresetBrowserModel model(moved + "/db.db3", SystemSqliteLibrary());
    PopulationSettings settings = rig.Settings();
    settings.presetsRoot = moved;
    const auto query = [&moved](const std::string& sql)
    { return testing::RunSqliteShell(moved + "/db.db3", sql); };
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start == 0 ? "the first start after the move" : "a later start");
        DatabasePopulation(model, settings).Run();
        EXPECT_EQ(
            query("SELECT pi.name, p.name, pi.file_path = '" + moved + "/" + bank +
                  "' || pi.name, pi.favorite, pi.rating FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack "
                  "ORDER BY pi.name"),
            "One|Mv|1|1|3.0\nTwo|Mv|1|0|0.0\n");
    }
}

// However the database fails the session (damaged where SQLite refuses it
// or where only its indexes hold the damage, a later program's, its
// journal's shared memory unusable), each start lists the factory bank and
// every user file, finds each by its path, lists what is saved, and keeps
// the ratings of a file that still reads.
TEST(PresetDatabasePopulationTest, ADatabaseThatCannotServeStillListsEveryPresetAndWhatIsSaved)
{
    const testing::TempFolder runtime;
    const testing::ScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", runtime.Path().c_str());
    const auto patch = [](const std::string& path, size_t offset, const std::string& bytes)
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(offset));
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    const struct
    {
        const char* name;
        std::function<void(PopulationRig&)> damage;
        bool ratingKept;
        bool fileUntouched;
    } cases[] = {
        // "unsupported file format": the schema format number of the header.
        {"an unknown file format", [&](PopulationRig& rig) { patch(rig.path, 47, "\x05"); }, true, false},
        {"a damaged index page",
         [&](PopulationRig& rig)
         {
             // A key of the paths' index changed in place: every page reads,
             // but the lookup by that path finds nothing.
             const int64_t page = std::stoll(
                 rig.Query("SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_Preset_Id_1'"));
             const std::string bytes = testing::ReadWhole(rig.path);
             const size_t at = bytes.find("Mine/One", static_cast<size_t>(page - 1) * 4096);
             ASSERT_LT(at, static_cast<size_t>(page) * 4096);
             patch(rig.path, at + 7, "f");
         },
         true, false},
        {"a later program's", [](PopulationRig& rig) { rig.Query("PRAGMA user_version = 51"); }, true, true},
        {"its shared memory a folder",
         [](PopulationRig& rig) { std::filesystem::create_directories(rig.path + "-shm/x"); }, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PopulationRig rig;
        const std::string user = std::string(kProductFolder) + "/User/Mine/";
        rig.Write(std::string(kProductFolder) + "/Factory/Bank/Init", "Init", /*factory=*/true);
        const std::string one = rig.Write(user + "One", "One");
        const std::string two = rig.Write(user + "Two", "Two");
        DatabasePopulation(*rig.model, rig.Settings()).Run();
        rig.model.reset();
        rig.Query("UPDATE Preset_Id SET rating = 4 WHERE name = 'One'; PRAGMA wal_checkpoint(TRUNCATE)");
        c.damage(rig);
        const std::string before = testing::ReadWhole(rig.path);
        std::set<std::string> listed = {"Init|0.0", std::string("One|") + (c.ratingKept ? "4.0" : "0.0"),
                                        "Two|0.0"};
        for (int start = 0; start < 2; ++start)
        {
            SCOPED_TRACE(start == 0 ? "the first start" : "a later start");
            PresetBrowserModel model(rig.path, SystemSqliteLibrary());
            if (model.GetDatabase() == nullptr)
            {
                ADD_FAILURE() << "no database";
                break;
            }
            DatabasePopulation(model, rig.Settings()).Run();
            const auto rows = [&model]
            {
                std::vector<std::string> names;
                model.GetDatabase()->execute("SELECT name || '|' || rating FROM Preset_Id ORDER BY name",
                                             FirstColumnListRowCallback, &names);
                return names;
            };
            const auto expected = [&listed]
            { return std::vector<std::string>(listed.begin(), listed.end()); };
            EXPECT_EQ(rows(), expected());
            EXPECT_NE(model.GetPresetKeyIdFromPath(one), 0);
            EXPECT_NE(model.GetPresetKeyIdFromPath(two), 0);
            const std::string name = "Saved" + std::to_string(start);
            PresetDataId saved;
            saved.name = name;
            saved.instrumentId = 51;
            saved.pack = "Mine";
            const std::string file = rig.Write(user + name, name);
            EXPECT_NE(model.AddOrUpdatePreset(saved, file, 1), 0);
            listed.insert(name + "|0.0");
            EXPECT_EQ(rows(), expected());
        }
        if (c.fileUntouched)
        {
            EXPECT_TRUE(testing::ReadWhole(rig.path) == before) << "the file changed";
        }
    }
}

// Stops the population it is given at the scan's first commit of rows: the
// statement that writes the first preset row is the first of that commit.
class StopAtTheFirstRows : public LogCapture
{
public:
    StopAtTheFirstRows() : LogCapture({"database"}, kLogNotice) {}
    void Stop(DatabasePopulation* population) { mPopulation = population; }
    void OnLogLine(const std::string& line) override
    {
        LogCapture::OnLogLine(line);
        if (mPopulation != nullptr && line.find("[execute] INSERT INTO Preset_Id") != std::string::npos)
            std::exchange(mPopulation, nullptr)->Abort();
    }

private:
    DatabasePopulation* mPopulation = nullptr;
};

// Whatever made the database unreadable, what the user gave the presets
// (like, rating, comment, last use) goes back to them once the rebuilt one
// lists them: every row that lay on a page that is whole.
TEST(PresetDatabasePopulationTest, WhatTheUserGaveOutlivesWhatMadeTheDatabaseUnreadable)
{
    constexpr int kPresets = 50;
    const auto overwrite = [](const std::string& path, int64_t page)
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>((page - 1) * 4096));
        file.write(std::string(16, '\xEE').data(), 16);
    };
    // A page of the table (or of the schema) and its count of rows.
    const auto leaf = [](PopulationRig& rig, const char* table, bool besidesTheFirst)
    {
        const std::string found =
            rig.Query(std::string("SELECT pageno, ncell FROM dbstat WHERE name = '") + table +
                      "' AND pagetype = 'leaf'" + (besidesTheFirst ? " AND pageno <> 1" : "") +
                      " ORDER BY pageno LIMIT 1 OFFSET 1");
        return std::make_pair(std::stoll(found), std::stoi(found.substr(found.find('|') + 1)));
    };
    const auto headerByte47 = [](PopulationRig& rig)
    {
        std::fstream file(rig.path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(47);
        file.put('\x05');
        return 0;
    };
    const struct
    {
        const char* what;
        std::function<int(PopulationRig&)> damage; // the rows it takes
        // The start that rebuilds it is stopped after its first commit: the
        // next one gives the rest.
        bool stopped = false;
    } cases[] = {
        {"the header's byte 47", headerByte47},
        {"the header's byte 47, at a start that is stopped", headerByte47, true},
        {"a page of the schema",
         [&](PopulationRig& rig)
         {
             const auto [page, rows] = leaf(rig, "sqlite_schema", true);
             overwrite(rig.path, page);
             return 0;
         }},
        {"a page of the presets' rows",
         [&](PopulationRig& rig)
         {
             const auto [page, rows] = leaf(rig, "Preset_Id", false);
             overwrite(rig.path, page);
             return rows;
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PopulationRig rig;
        for (int k = 0; k < kPresets; ++k)
        {
            const std::string name = "Preset " + std::to_string(k) + std::string(60, 'x');
            rig.Write(std::string(kProductFolder) + "/User/Mine/" + name, name);
        }
        DatabasePopulation(*rig.model, rig.Settings()).Run();
        rig.model.reset();
        rig.Query(
            "UPDATE Preset_Id SET favorite = 1, rating = 4, comment = 'warm', time_last_open = '1700000000'; "
            "PRAGMA wal_checkpoint(TRUNCATE)");
        const int lost = c.damage(rig);
        ASSERT_LT(lost, kPresets / 2);
        rig.model = std::make_unique<PresetBrowserModel>(rig.path, SystemSqliteLibrary());
        ASSERT_TRUE(std::filesystem::exists(rig.path + ".unreadable"));
        {
            StopAtTheFirstRows log;
            DatabasePopulation first(*rig.model, rig.Settings());
            if (c.stopped)
                log.Stop(&first);
            first.Run();
        }
        if (c.stopped)
        {
            rig.model = std::make_unique<PresetBrowserModel>(rig.path, SystemSqliteLibrary());
            DatabasePopulation(*rig.model, rig.Settings()).Run();
        }
        EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Id"), std::to_string(kPresets) + "\n");
        EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Id WHERE favorite = 1 AND rating = 4 AND comment = "
                            "'warm' AND time_last_open = '1700000000'"),
                  std::to_string(kPresets - lost) + "\n");
    }
}

// A folder of the library that cannot be read (restored as another user,
// mode 700) is left out with a line naming it; every other folder is
// scanned, and the rows of its presets stay.
TEST(PresetDatabasePopulationTest, AFolderThatCannotBeReadIsLeftOutAndTheOthersScanned)
{
    PopulationRig rig;
    const std::string user = std::string(kProductFolder) + "/User/";
    for (const char* bank : {"A", "B", "C"})
        rig.Write(user + bank + "/Old", "Old");
    DatabasePopulation(*rig.model, rig.Settings()).Run();
    rig.Write(user + "A/New", "New");
    rig.Write(user + "C/New", "New");
    std::filesystem::remove(rig.root + "/" + user + "C/Old");
    const std::string other = rig.root + "/" + user + "B";
    const bool superuser = ::geteuid() == 0;
    // Another owner's folder for the superuser; for a user, one without
    // any permission.
    if (superuser)
    {
        ASSERT_EQ(::chown(other.c_str(), 12345, 12345), 0);
    }
    std::filesystem::permissions(other, superuser ? std::filesystem::perms::owner_all
                                                  : std::filesystem::perms::none);
    LogCapture log({"preset"}, kLogError);
    {
        const WithoutFileModeOverride unprivileged;
        if (superuser && !unprivileged.Dropped())
            GTEST_SKIP() << "this thread cannot give up the superuser's power over file modes";
        DatabasePopulation(*rig.model, rig.Settings()).Run();
    }
    std::filesystem::permissions(other, std::filesystem::perms::owner_all);
    EXPECT_EQ(log.Matching("The folder " + other + " cannot be read (Permission denied)").size(), 1u);
    EXPECT_EQ(
        rig.Query("SELECT p.name || '/' || pi.name FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack "
                  "ORDER BY 1"),
        "A/New\nA/Old\nB/Old\nC/New\n");
}

// A moved library (a bank of it on another disk, linked in, moved along)
// whose first start does not see every preset (a host releases the
// instance while it scans, a bank folder or a file cannot be read) loses no
// like, rating, comment, last use, tag or playlist entry: the rows it did
// not reach stay, and the next start lists every preset once, at its new
// place, with all of it.
TEST(PresetDatabasePopulationTest, AMovedLibrarysStartThatSeesPartOfItKeepsWhatTheUserGaveEveryPreset)
{
    constexpr int kPerBank = 20;
    constexpr int kLinked = 3;
    const std::string user = std::string(kProductFolder) + "/User/";
    const struct
    {
        const char* what;
        // What keeps this start from the whole library, and what ends it.
        std::function<void(const std::string& root)> hide;
        std::function<void(const std::string& root)> show;
        bool stop;
    } cases[] = {
        {"stopped after its first commit", [](const std::string&) {}, [](const std::string&) {}, true},
        {"a bank folder it cannot read",
         [&](const std::string& root) { std::filesystem::permissions(root + "/" + user + "B", {}); },
         [&](const std::string& root)
         { std::filesystem::permissions(root + "/" + user + "B", std::filesystem::perms::owner_all); },
         false},
        {"a preset file it cannot read",
         [&](const std::string& root) { std::filesystem::permissions(root + "/" + user + "B/B7", {}); },
         [&](const std::string& root)
         { std::filesystem::permissions(root + "/" + user + "B/B7", std::filesystem::perms::owner_all); },
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PopulationRig rig;
        // The presets of A and B are tagged.
        std::vector<std::string> tagged;
        for (const char* bank : {"A", "B"})
        {
            for (int k = 0; k < kPerBank; ++k)
            {
                const std::string name = std::string(bank) + std::to_string(k);
                tagged.push_back(rig.Write(user + bank + "/" + name, name));
            }
        }
        // The linked bank is walked after the others.
        for (int k = 0; k < kLinked; ++k)
            rig.Write("../disk/L/L" + std::to_string(k), "L" + std::to_string(k));
        std::filesystem::create_directory_symlink(rig.folder / "disk/L", rig.root + "/" + user + "L");
        DatabasePopulation(*rig.model, rig.Settings()).Run();
        rig.Query("UPDATE Preset_Id SET favorite = 1, rating = 4, comment = 'warm', time_last_open = "
                  "'1700000000';");
        {
            TagFile red("Red", *rig.model);
            for (const std::string& file : tagged)
                red.AddPreset(file);
            ASSERT_TRUE(red.Save(1));
        }
        rig.model->InsertPlaylist("Live", "51", 0);
        rig.Query(
            "INSERT INTO Playlist_Presets (preset_key, playlist_key, song_key, idx, uuid) SELECT key_id, "
            "(SELECT key_id FROM Playlists_V2 WHERE name = 'Live'), 0, key_id, 'u' || key_id FROM "
            "Preset_Id;");
        rig.model.reset();

        const std::string home = rig.folder / "home2";
        const std::string moved = home + "/preset";
        std::filesystem::create_directories(home);
        std::filesystem::rename(rig.root, moved);
        std::filesystem::rename(rig.folder / "disk", home + "/disk");
        std::filesystem::remove(moved + "/" + user + "L");
        std::filesystem::create_directory_symlink(home + "/disk/L", moved + "/" + user + "L");
        PresetBrowserModel model(moved + "/db.db3", SystemSqliteLibrary());
        PopulationSettings settings = rig.Settings();
        settings.presetsRoot = moved;
        const auto query = [&moved](const std::string& sql)
        { return testing::RunSqliteShell(moved + "/db.db3", sql); };
        const std::string everyPreset = std::to_string(2 * kPerBank + kLinked) + "\n";
        // Each preset once with all the user gave it, wherever its row is.
        const auto expectEverythingKept = [&]
        {
            EXPECT_EQ(query("SELECT COUNT(DISTINCT name) FROM Preset_Id WHERE favorite = 1 AND rating = 4 "
                            "AND comment = 'warm' AND time_last_open = '1700000000'"),
                      everyPreset);
            EXPECT_EQ(query("SELECT COUNT(DISTINCT pi.name) FROM Playlist_Presets pp JOIN Preset_Id pi ON "
                            "pi.key_id = pp.preset_key"),
                      everyPreset);
            EXPECT_EQ(TagFile("Red", model).GetData().presets.size(), tagged.size());
        };

        const bool superuser = ::geteuid() == 0;
        {
            const WithoutFileModeOverride unprivileged;
            if (superuser && !unprivileged.Dropped())
                GTEST_SKIP() << "this thread cannot give up the superuser's power over file modes";
            c.hide(moved);
            StopAtTheFirstRows log;
            DatabasePopulation first(model, settings);
            if (c.stop)
                log.Stop(&first);
            first.Run();
            c.show(moved);
            EXPECT_EQ(log.Matching("Preset outside the presets folders, no longer listed").size(), 0u);
        }
        EXPECT_NE(query("SELECT COUNT(*) FROM Preset_Id WHERE file_path LIKE '" + moved + "/%'"), "0\n");
        {
            SCOPED_TRACE("the start that saw part of the library");
            expectEverythingKept();
        }

        DatabasePopulation(model, settings).Run();
        SCOPED_TRACE("the next start");
        expectEverythingKept();
        EXPECT_EQ(query("SELECT COUNT(*) FROM Preset_Id WHERE file_path LIKE '" + home + "/%'"), everyPreset);
        EXPECT_EQ(query("SELECT COUNT(*) FROM Preset_Id"), everyPreset);
        EXPECT_EQ(
            query("SELECT COUNT(DISTINCT pt.preset_key) FROM Preset_Tags_V2 pt JOIN Tags_V2 t ON t.key_id "
                  "= pt.tag_key WHERE t.name = 'Red'"),
            std::to_string(tagged.size()) + "\n");
    }
}

// Another instrument's folder kept on another disk and linked into the
// presets root is walked as the folder itself; a link that leads back into
// the library is not walked twice.
TEST(PresetDatabasePopulationTest, ALinkedInstrumentFolderIsWalked)
{
    PopulationRig rig;
    const std::string disk = rig.folder / "otherdisk";
    std::filesystem::create_directories(disk + "/User/Bank");
    PresetData other;
    other.id.name = "o";
    other.id.instrumentId = 1;
    other.id.soundDesigner = "Ann";
    ASSERT_TRUE(PresetData::WritePresetFile(disk + "/User/Bank/o", other));
    std::filesystem::create_directory_symlink(disk, rig.root + "/Other Synth");
    rig.Write(std::string(kProductFolder) + "/User/Mine/p", "p");
    std::filesystem::create_directory_symlink(rig.root + "/" + kProductFolder, rig.root + "/Again");
    DatabasePopulation(*rig.model, rig.Settings()).Run();
    EXPECT_EQ(rig.Names(), "o\np\n");
}

// A bank folder that is a link is walked as the folder itself: one that
// leads out of the presets root lists its presets under the link's name;
// one that leads to another bank of the library lists nothing twice, and a
// save through it is listed under that bank, as the scan lists it.
TEST(PresetDatabasePopulationTest, ALinkedBankFolderListsUnderOneName)
{
    PopulationRig rig;
    const std::string user = rig.root + "/" + kProductFolder + "/User/";
    rig.Write(std::string(kProductFolder) + "/User/Real/p", "p");
    std::filesystem::create_symlink(user + "Real", user + "Alias");
    const std::string outside = rig.folder / "outside/Away";
    std::filesystem::create_directories(outside);
    PresetData away;
    away.id.name = "q";
    away.id.instrumentId = 51;
    ASSERT_TRUE(PresetData::WritePresetFile(outside + "/q", away));
    std::filesystem::create_symlink(outside, user + "Away");
    const auto listed = [&rig]
    {
        return rig.Query(
            "SELECT pi.name, p.name FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack ORDER BY "
            "pi.name");
    };
    DatabasePopulation(*rig.model, rig.Settings()).Run();
    EXPECT_EQ(listed(), "p|Real\nq|Away\n");

    PresetData saved;
    saved.id.name = "s";
    saved.id.pack = "Alias";
    saved.id.instrumentId = 51;
    ASSERT_TRUE(PresetData::WritePresetFile(user + "Alias/s", saved));
    AddSavedPresetRow(*rig.model, saved.id, user + "Alias/s");
    EXPECT_EQ(listed(), "p|Real\nq|Away\ns|Real\n");
    DatabasePopulation(*rig.model, rig.Settings()).Run();
    EXPECT_EQ(listed(), "p|Real\nq|Away\ns|Real\n");

    // The inner link goes: nothing listed changes; the outer one goes: its
    // presets are no longer the library's.
    std::filesystem::remove(user + "Alias");
    DatabasePopulation(*rig.model, rig.Settings()).Run();
    EXPECT_EQ(listed(), "p|Real\nq|Away\ns|Real\n");
    std::filesystem::remove(user + "Away");
    DatabasePopulation(*rig.model, rig.Settings()).Run();
    EXPECT_EQ(listed(), "p|Real\ns|Real\n");
}

TEST(PresetDatabasePopulationTest, CleaningDeletesWhatNoPresetUsesAndKeepsFactoryBanks)
{
    PopulationRig rig;
    rig.Query(
        "INSERT INTO Packs (key_id, name, factory) VALUES (1, 'used', 0), (2, 'empty user', 0), "
        "(3, 'empty factory', 1);"
        "INSERT INTO Sound_Designers (key_id, name) VALUES (10, 'Ann'), (11, 'Gone');"
        "INSERT INTO Artists (key_id, name) VALUES (20, 'Kept'), (21, 'Gone');"
        "INSERT INTO Characteristics_Types (key_id, name) VALUES (30, 'Mood'), (31, 'Unused');"
        "INSERT INTO Characteristics (key_id, name, type_key) VALUES (40, 'Dark', 30), (41, 'Soft', 30);"
        "INSERT INTO Tags_V2 (key_id, name, display_name) VALUES (50, 'Live', 'Live');"
        // One preset has no artist: a NULL reference must not keep every artist.
        "INSERT INTO Preset_Id (key_id, name, instrument_key, sound_designer, artist, pack, file_path, "
        "time_last_save) VALUES (100, 'a', 51, 10, 20, 1, '/a', '0'), (101, 'b', 51, 10, NULL, 1, '/b', "
        "'0');"
        "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (100, 40), (999, 41);"
        "INSERT INTO Preset_Tags_V2 (preset_key, tag_key, date_added) VALUES (100, 50, 'x'), (100, 51, "
        "'x');"
        "INSERT INTO Preset_Metadata (preset_key, name, value) VALUES (100, 'k', 'v'), (999, 'k', 'v');");
    CleanDatabase(*rig.model, true);
    EXPECT_EQ(rig.Query("SELECT group_concat(name) FROM (SELECT name FROM Packs ORDER BY key_id);"
                        "SELECT group_concat(name) FROM Sound_Designers;"
                        "SELECT group_concat(name) FROM Artists;"
                        "SELECT group_concat(name) FROM (SELECT name FROM Characteristics ORDER BY key_id);"
                        "SELECT group_concat(name) FROM Characteristics_Types;"
                        "SELECT group_concat(tag_key) FROM Preset_Tags_V2;"
                        "SELECT group_concat(preset_key) FROM Preset_Metadata;"
                        "SELECT group_concat(preset_key) FROM Preset_Characteristics;"),
              // Soft is still linked from a vanished preset's row: it goes at the next cleaning.
              "used,empty factory\nAnn\nKept\nDark,Soft\nMood\n50\n100\n100\n");
    CleanDatabase(*rig.model, false);
    EXPECT_EQ(rig.Query("SELECT group_concat(name) FROM Characteristics;"), "Dark\n");
}

// Only the rows below the folder whose files are gone go; so does the user
// bank that only they used.
TEST(PresetDatabasePopulationTest, MissingPresetsBelowAFolderLoseTheirRows)
{
    PopulationRig rig;
    const std::string folder = rig.folder / "copy";
    const std::string kept = folder + "/Morv V/User/Mine/kept";
    std::filesystem::create_directories(folder + "/Morv V/User/Mine");
    std::filesystem::create_directories(folder + "/Morv V/User/Gone");
    std::ofstream(kept) << "x";
    std::ofstream(folder + "/plain") << "x";
    const struct
    {
        const char* name;
        std::string path;
        int64_t pack;
    } rows[] = {
        {"kept", kept, 1},
        {"gone", folder + "/Morv V/User/Gone/gone", 2},
        {"through a file", folder + "/plain/x", 1},
        {"a folder", folder + "/Morv V/User/Gone", 1},
        {"elsewhere", rig.folder / "other/gone", 1},
        {"beside", folder + "2/gone", 1},
    };
    rig.Query("INSERT INTO Packs (key_id, name, factory) VALUES (1, 'Mine', 0), (2, 'Gone', 0);");
    int64_t key = 100;
    for (const auto& row : rows)
        rig.Query("INSERT INTO Preset_Id (key_id, name, instrument_key, sound_designer, pack, file_path, "
                  "time_last_save) VALUES (" +
                  std::to_string(key++) + ", '" + row.name + "', 51, 10, " + std::to_string(row.pack) +
                  ", '" + row.path + "', '0');");
    EXPECT_EQ(RemoveMissingPresets(*rig.model, folder, true), 3u);
    EXPECT_EQ(rig.Names(), "beside\nelsewhere\nkept\n");
    EXPECT_EQ(rig.Query("SELECT name FROM Packs;"), "Mine\n");
    // With nothing gone the bank nothing uses still goes, and the other
    // instances are told to look again.
    rig.Query("INSERT INTO Packs (key_id, name, factory) VALUES (3, 'Empty', 0);");
    const std::string counter = rig.Query("SELECT value FROM Status WHERE name = 'UpdateCounter'");
    EXPECT_EQ(RemoveMissingPresets(*rig.model, folder, true), 0u);
    EXPECT_EQ(rig.Query("SELECT name FROM Packs;"), "Mine\n");
    EXPECT_NE(rig.Query("SELECT value FROM Status WHERE name = 'UpdateCounter'"), counter);
}

TEST(PresetDatabasePopulationTest, PresetsUnderTheDefaultVariationTakeTheOneTheirParameterSelects)
{
    PopulationRig rig;
    // Instrument 79 has three variations, chosen by "Variations".
    struct Case
    {
        const char* name;
        float value; // NaN: no such parameter
        const char* index;
    };
    const Case cases[] = {{"half", 0.5f, "1"},
                          {"full", 1.0f, "2"},
                          {"none", std::numeric_limits<float>::quiet_NaN(), "0"},
                          {"it's quoted", 0.9f, "2"}};
    std::string rows;
    int64_t key = 100;
    for (const Case& c : cases)
    {
        const std::string file = rig.root + "/Fx/" + c.name;
        std::filesystem::create_directories(rig.root + "/Fx");
        PresetData preset;
        preset.id.name = c.name;
        preset.id.instrumentId = 79;
        if (!std::isnan(c.value))
            preset.paramValues["Variations"] = c.value;
        ASSERT_TRUE(PresetData::WritePresetFile(file, preset));
        rig.model->GetDatabase()->execute(
            "INSERT INTO Preset_Id (key_id, name, instrument_key, instrument_variation_key_id, "
            "sound_designer, "
            "pack, time_last_save, file_path) VALUES (?, ?, 79, 1, 0, 0, '0', ?)",
            {key++, std::string(c.name), file});
    }
    // An unreadable file keeps its row.
    std::ofstream(rig.root + "/Fx/broken") << "no preset";
    rig.model->GetDatabase()->execute(
        "INSERT INTO Preset_Id (key_id, name, instrument_key, instrument_variation_key_id, sound_designer, "
        "pack, time_last_save, file_path) VALUES (200, 'broken', 79, 1, 0, 0, '0', ?)",
        {rig.root + "/Fx/broken"});

    UpdateInstrumentVariations(*rig.model);
    std::string expected;
    for (const Case& c : cases)
        expected += std::string(c.name) + "|" + c.index + "\n";
    EXPECT_EQ(rig.Query("SELECT pi.name, v.variation_idx FROM Preset_Id pi JOIN Variations v ON v.key_id = "
                        "pi.instrument_variation_key_id WHERE pi.key_id < 200 ORDER BY pi.key_id"),
              expected);
    EXPECT_EQ(rig.Query("SELECT instrument_variation_key_id FROM Preset_Id WHERE key_id = 200"), "1\n");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
