/*
 * Takes a fully initialised controller over the fake engine through the ways its sound can change:
 * the host's getState and setState, preset loads from memory and from files, and undo.
 * StateProduct owns the controller and turns states into byte strings, while Parse and Archive
 * convert those strings to and from PresetData, so a test can inspect a saved state or build one
 * the product never wrote. Work that has to happen on the message thread goes through
 * MessageThread::CallSync. Asynchronous loads are awaited outside it, because the message thread
 * must be free to apply them.
 */
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <public.sdk/source/common/memorystream.h>

#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/core/VST3/fixtures/EditRecorder.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ControllerRig;
using fixture::TestController;
using JuceBrenvikLib::PresetData;

// Every text archive starts with this header; the 22 is the length of the name that follows. The
// tests search for it, cut behind it and repeat it to build damaged streams.
constexpr const char* kSignature = "22 serialization::archive";

// "Derived" is the odd one out: it is excluded from states and presets and ignored on load, which
// one of the tests relies on.
std::string StateContents()
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode version="1.0.0" instrument_version_generated="1.0.0">
  <processor instance="Fake" libname="fakeengine" libpath="." is_main="1"/>
  <vst>
    <param name="Osc1Level" display_name="Osc 1 Amp Level" transmittedtoprocessor="0"/>
    <param name="Volume" display_name="Volume" transmittedtoprocessor="0"/>
    <param name="VST3_CtrlAllSoundsOff" display_name="All Sounds Off" transmittedtoprocessor="0"/>
    <param name="VST3_CtrlAllNotesOff" display_name="All Notes Off" transmittedtoprocessor="0"/>
    <param name="Derived" savedinstate="0" savedinpreset="0" ignoreonload="1" transmittedtoprocessor="0"/>
  </vst>
  <internal>
    <param name="SlotActive1" transmittedtoprocessor="0"/>
  </internal>
</rootnode>
)";
}

// An initialised controller over the fake engine.
struct StateProduct
{
    // Unlike a bare controller this one is ready for use. The result is checked with EXPECT
    // because an ASSERT returns from its function with a value-less return that a constructor does
    // not accept.
    explicit StateProduct(const std::string& contents = StateContents())
    {
        rig.Write("Morv V.xml", contents);
        rig.Write("Morv V_gui.xml", fixture::GuiXml());
        // The order sets the normalised values of "MIDI Controller": with three items, generic is
        // 0 / 2 = 0, Sabrel is 1 / 2 = 0.5 and Dorvel is 2 / 2 = 1.
        rig.Write("controllers/controllers.prefmidi.xml",
                  R"(<rootnode><defaultcontroller name="Generic MIDI Controller"/>)"
                  R"(<controller name="Sabrel mkII"/><controller name="Dorvel Keys"/></rootnode>)");
        rig.LinkEngine("libfakeengine.so", MORV_FAKE_ENGINE_PATH);
        controller = new TestController();
        controller->GetResourcePaths().Locate(rig.Resources() + "/Morv V");
        EXPECT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);
    }
    ~StateProduct()
    {
        controller->terminate();
        controller->release();
    }

    // Dereferenced unchecked, so the name must exist in the product.
    uint32_t Id(const std::string& name) const { return *ParameterDescriptors::FindParamIdByName(51, name); }
    float Value(const std::string& name) const
    {
        return controller->GetParameters().GetParamFloatValue(Id(name));
    }
    // Changes the value as the controller's own edit, not as one from the host.
    void Set(const std::string& name, float value) const
    {
        ParamValue parameterValue(value);
        controller->GetParameters().SetParamValueFromSource(ParamSource::kController, Id(name),
                                                            parameterValue);
    }
    PresetManager& Presets() const { return *controller->GetPresetManager(); }
    JuceBrenvikLib::PresetBrowserController& Browser() const { return *Presets().GetBrowserController(); }

    // The string is built from pointer and size, since data values may put zero bytes into the
    // state and a plain C string would end at the first one.
    std::string GetState() const
    {
        Steinberg::MemoryStream stream;
        EXPECT_EQ(controller->getState(&stream), Steinberg::kResultOk);
        return std::string(stream.getData(), static_cast<size_t>(stream.getSize()));
    }
    Steinberg::tresult SetState(const std::string& bytes) const
    {
        Steinberg::MemoryStream stream;
        Steinberg::int32 written = 0;
        stream.write(const_cast<char*>(bytes.data()), static_cast<Steinberg::int32>(bytes.size()), &written);
        // Writing leaves the position at the end. Without the rewind setState would find an empty
        // stream, which counts as success and changes nothing, so a test could pass or fail for
        // the wrong reason.
        stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        return controller->setState(&stream);
    }

    // Shared between products, also between two that live one after the other in one test; the
    // constructor writes its files again each time.
    ControllerRig& rig = fixture::SharedRig();
    TestController* controller = nullptr;
};

PresetData Parse(const std::string& bytes)
{
    PresetData preset;
    std::istringstream in(bytes);
    JuceBrenvikLib::LoadPresetDataFromStream(preset, in);
    return preset;
}

std::string Archive(PresetData preset)
{
    std::ostringstream out;
    JuceBrenvikLib::WritePresetDataToStream(out, preset);
    return out.str();
}

// Holds two parameters and no more, so a test can tell which values came from the state and which
// were already in the product.
PresetData StateWith(float level, float volume)
{
    PresetData preset;
    preset.id.name = "Saved";
    preset.id.pack = "User";
    preset.paramValues = {{"Osc1Level", level}, {"Volume", volume}};
    return preset;
}

// A VST 2 bank: big-endian header fields, then the chunk.
std::string Fxb(const std::string& kind, const std::string& chunk, bool wrapped)
{
    // Most significant byte first: 200 becomes 00 00 00 C8.
    auto be = [](uint32_t v)
    {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // The header is 28 bytes of fields and 128 zero bytes, 156 together. With the length field of
    // a chunk bank, the chunk itself starts at byte 160.
    std::string bank =
        "CcnK" + be(0) + kind + be(2) + be(0x4d6f7276) + be(1) + be(1) + std::string(128, '\0');
    // Only the chunk kind carries a length and data; any other kind ends with the header.
    if (kind == "FBCh")
        bank += be(static_cast<uint32_t>(chunk.size())) + chunk;
    // The optional prefix is 16 bytes long. Its 8 is the size of the two fields that follow it,
    // before the bank proper.
    return wrapped ? "VstW" + be(8) + be(1) + be(0) + bank : bank;
}

TEST(BaseControllerStateTest, SavedStateRestoresInAFreshInstance)
{
    std::string saved;
    {
        // The first product is gone before the second is made, so what comes back can only come
        // from the saved bytes.
        StateProduct product;
        product.Set("Osc1Level", 0.3f);
        product.Set("Volume", 0.7f);
        product.Presets().SetCurrentPresetModified(true);
        saved = product.GetState();
    }
    ASSERT_EQ(saved.rfind(std::string(kSignature) + " ", 0), 0u);
    const PresetData written = Parse(saved);
    // A preset without a name is saved as the state's own.
    EXPECT_EQ(written.id.name, "STATE");
    EXPECT_EQ(written.id.pack, "STATE");
    EXPECT_EQ(written.paramTexts.at("__STATE__RESERVED__MODIFIED"), "1");
    // Not the stand-alone application: the MIDI configuration's name goes along.
    EXPECT_EQ(written.paramTexts.count("__STATE__RESERVED__MIDICONFIG"), 1u);

    StateProduct restored;
    fixture::EditRecorder host;
    restored.controller->setComponentHandler(&host);
    ASSERT_EQ(restored.SetState(saved), Steinberg::kResultOk);
    // The values are the host's own data: no edit goes back to it, one
    // restart, from its loop once setState has returned, tells it to read
    // them again.
    EXPECT_EQ(host.calls.size(), 0u) << "nothing inside setState";
    EXPECT_EQ(host.Kinds(), "r");
    EXPECT_EQ(host.Restarts(), std::vector<Steinberg::int32>{Steinberg::Vst::kParamValuesChanged});
    // The recorder is declared after the product and so is destroyed first. Taking it away here
    // keeps the controller from calling it during terminate.
    restored.controller->setComponentHandler(nullptr);
    EXPECT_FLOAT_EQ(restored.Value("Osc1Level"), 0.3f);
    EXPECT_FLOAT_EQ(restored.Value("Volume"), 0.7f);
    EXPECT_TRUE(restored.controller->GetHostState().IsStateRestored());
    // The restored record is marked as coming from the host, which tells it apart from a preset
    // out of a file.
    EXPECT_TRUE(restored.controller->GetHostState().GetRestoredState().id.readFromHostState);
    EXPECT_FALSE(restored.controller->GetParameters().IsBusy());
    // The modified mark comes back, and a state read at once is the state just set.
    EXPECT_TRUE(restored.Presets().IsCurrentPresetModified());
    const std::string again = restored.GetState();
    // Compared byte by byte, so a value, text or mark that is lost or changed on the way round
    // shows up even if no other check names it.
    EXPECT_EQ(again, saved);
    EXPECT_FLOAT_EQ(Parse(again).paramValues.at("Osc1Level"), 0.3f);
}

TEST(BaseControllerStateTest, ValuesTheEngineDerivesAreNeitherSavedNorRestored)
{
    StateProduct product;
    // Set to a known value first, so that the check after the restore can tell 0.25 left alone
    // from 0.9 taken over.
    product.Set("Derived", 0.25f);
    EXPECT_EQ(Parse(product.GetState()).paramValues.count("Derived"), 0u);

    // An older record that holds one: the running value stays.
    PresetData older = StateWith(0.3f, 0.7f);
    older.paramValues["Derived"] = 0.9f;
    ASSERT_EQ(product.SetState(Archive(older)), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(product.Value("Osc1Level"), 0.3f);
    EXPECT_FLOAT_EQ(product.Value("Derived"), 0.25f);
}

// Data values (a mapping holder's destination id) are kept as their bytes.
TEST(BaseControllerStateTest, DataValuesTravelAsTheirBytes)
{
    // The length is given because the text contains zero bytes; without it the string would end
    // after the first byte.
    const std::string holder("\x07\x00\x00\x80", 4);
    std::string saved;
    {
        StateProduct product;
        MessageThread::CallSync(
            [&]
            {
                product.controller->SetParamValueFromSource(ParamSource::kController,
                                                            product.Id("__Mapped__0"), ParamValue(holder));
            });
        saved = product.GetState();
    }
    PresetData written = Parse(saved);
    EXPECT_EQ(written.paramTexts.at("__Mapped__0"), holder);
    // The untouched holder is four bytes of FF and not an empty text, so "nothing mapped" is a
    // value that is saved as well.
    EXPECT_EQ(written.paramTexts.at("__Mapped__1"), std::string(4, '\xFF')) << "nothing mapped";

    // Reads the stored bytes with their size, so a shorter or longer value would not compare equal
    // to the expected text.
    const auto bytes = [](StateProduct& product, const std::string& name)
    {
        const ParamValue& value =
            product.controller->GetParameters().GetParameter(product.Id(name))->GetValue();
        return std::string(reinterpret_cast<const char*>(value.GetData()),
                           static_cast<size_t>(value.GetDataSize()));
    };
    StateProduct restored;
    ASSERT_EQ(restored.SetState(saved), Steinberg::kResultOk);
    EXPECT_EQ(bytes(restored, "__Mapped__0"), holder);

    // A text is a value only under a data parameter's name, and one longer
    // than the parameter holds is cut to its size.
    written.paramTexts["__Mapped__0"] = std::string(5, '\x01');
    // The two holders are given new contents in one state: five bytes for the first, of which four
    // remain, and the old value of the first for the second.
    written.paramTexts["__Mapped__1"] = holder;
    written.paramTexts["Volume"] = "0.5";
    ASSERT_EQ(restored.SetState(Archive(written)), Steinberg::kResultOk);
    EXPECT_EQ(bytes(restored, "__Mapped__0"), std::string(4, '\x01'));
    EXPECT_EQ(bytes(restored, "__Mapped__1"), holder);
    // The text "0.5" is stored under a float parameter's name and must be ignored; the number from
    // the value map stays in force.
    EXPECT_FLOAT_EQ(restored.Value("Volume"), written.paramValues.at("Volume"));
}

TEST(BaseControllerStateTest, WrappedAndForeignStreamsRestore)
{
    const std::string archive = Archive(StateWith(0.2f, 0.4f));
    // The comment inside this preset contains the signature, so a search for the last signature
    // lands in the middle of the archive.
    std::string embedded = Archive(
        []
        {
            PresetData preset = StateWith(0.6f, 0.9f);
            preset.id.comment = std::string("copied from ") + kSignature + " text";
            return preset;
        }());
    // The level tells which archive was read. In the case with two, the first holds 0.1 and the
    // second 0.2, and the signature case has 0.6, so a wrong choice gives a wrong number.
    const struct
    {
        const char* name;
        std::string bytes;
        float level;
    } cases[] = {
        {"fxb chunk", Fxb("FBCh", archive, false), 0.2f},
        {"fxb chunk behind VstW", Fxb("FBCh", archive, true), 0.2f},
        {"bytes before the archive", "\x01\x02junk " + archive, 0.2f},
        // Two archives after foreign bytes: the second is read.
        {"two archives", "head " + Archive(StateWith(0.1f, 0.1f)) + archive, 0.2f},
        // The second signature is text inside the only archive: the first
        // one is read instead of failing.
        {"signature inside a text", "head " + embedded, 0.6f},
    };
    for (const auto& entry : cases)
    {
        // A new product per case, so that a level left by the previous case cannot pass for a
        // restored one.
        StateProduct product;
        EXPECT_EQ(product.SetState(entry.bytes), Steinberg::kResultOk) << entry.name;
        EXPECT_FLOAT_EQ(product.Value("Osc1Level"), entry.level) << entry.name;
    }
}

TEST(BaseControllerStateTest, BadStatesFailCleanlyAndChangeNothing)
{
    const std::string good = Archive(StateWith(0.2f, 0.4f));
    std::string tooNew = good;
    // The record's class version is the first number after the header.
    const size_t version = tooNew.find(" 7 ", std::strlen(kSignature));
    ASSERT_NE(version, std::string::npos);
    tooNew.replace(version, 3, " 99 ");
    // Each signature is one parse try over the rest of the stream: 50 000
    // false ones (1.4 MB) once took minutes.
    std::string falseSignatures = "junk ";
    // Each round adds a signature and a blank but no archive, so every start point found has to be
    // given up again.
    for (int k = 0; k < 50000; ++k)
        falseSignatures += std::string(kSignature) + " ";
    // Names it does not know cost the plug-in a map entry each: a state of
    // millions once took 19 times its size.
    PresetData unknownNames = StateWith(0.9f, 0.9f);
    // kMaxNames unknown names on top of Osc1Level and Volume make a map two entries over the
    // limit.
    for (uint64_t k = 0; k < PresetData::kMaxNames; ++k)
        unknownNames.paramValues.emplace("Unknown" + std::to_string(k), 0.5f);
    // An empty stream is no error, as a host may have nothing to give back; the others fail. The
    // 200-byte cut leaves 40 bytes of chunk behind the 160 bytes before it, while the length field
    // still names the whole chunk.
    const struct
    {
        const char* name;
        std::string bytes;
        Steinberg::tresult result;
    } cases[] = {
        {"empty", "", Steinberg::kResultOk},
        {"no archive", "nothing of ours here", Steinberg::kResultFalse},
        {"cut archive", good.substr(0, good.size() / 2), Steinberg::kResultFalse},
        {"garbage after signature", std::string(kSignature) + " 10 x y z", Steinberg::kResultFalse},
        {"version too high", tooNew, Steinberg::kResultFalse},
        {"bank of programs", Fxb("FxBk", "", false), Steinberg::kResultFalse},
        {"fxb chunk that is no archive", Fxb("FBCh", "garbage", true), Steinberg::kResultFalse},
        {"fxb chunk longer than the stream", Fxb("FBCh", good, false).substr(0, 200),
         Steinberg::kResultFalse},
        {"false signatures behind junk", falseSignatures, Steinberg::kResultFalse},
        {"more names than a state may hold", Archive(unknownNames), Steinberg::kResultFalse},
    };
    for (const auto& entry : cases)
    {
        StateProduct product;
        ASSERT_EQ(product.SetState(good), Steinberg::kResultOk);
        // Moves Volume away from the 0.4 of the good state. If it is still 0.55 after the bad one,
        // the product was left alone; 0.4 would mean that the earlier state was applied again.
        product.Set("Volume", 0.55f);
        EXPECT_EQ(product.SetState(entry.bytes), entry.result) << entry.name;
        EXPECT_FLOAT_EQ(product.Value("Osc1Level"), 0.2f) << entry.name;
        EXPECT_FLOAT_EQ(product.Value("Volume"), 0.55f) << entry.name;
        // The record of the last good state also stays, not only the parameter values.
        EXPECT_EQ(product.controller->GetHostState().GetRestoredState().id.name, "Saved") << entry.name;
        // A failed load has to release the busy state too, or later work on the parameters would
        // find them occupied.
        EXPECT_FALSE(product.controller->GetParameters().IsBusy()) << entry.name;
    }
    StateProduct product;
    // Null is treated differently in the two directions: nothing to read is accepted like an empty
    // stream, nowhere to write is an invalid argument.
    EXPECT_EQ(product.controller->setState(nullptr), Steinberg::kResultOk);
    EXPECT_EQ(product.controller->getState(nullptr), Steinberg::kInvalidArgument);
}

// The product's own values that older versions stored on other scales.
std::string MigratingContents()
{
    // Extends the common contents with two parameters whose stored values are converted for older
    // versions.
    std::string contents = StateContents();
    const std::string more = R"(    <param name="Vibrato_Depth" transmittedtoprocessor="0"/>
    <param name="FX1_Compressor_InputGain" transmittedtoprocessor="0"/>
)";
    // Inserted in front of the closing tag, so the new parameters belong to the vst section and
    // come after the existing ones.
    contents.insert(contents.find("  </vst>"), more);
    return contents;
}

// A project saved by a version whose values are brought up to date as they
// are read: saved and reopened, it holds the values of one update, however
// often that is done.
TEST(BaseControllerStateTest, AnOlderStateIsUpdatedOnceAcrossSaves)
{
    // The boundary lies between 0.90.5.B, which is still updated, and 0.90.6, which is taken as it
    // is.
    const struct
    {
        const char* version;
        bool updated;
    } cases[] = {{"0.90.1.B", true}, {"0.90.5.B", true}, {"0.90.6", false}, {"1.7.4.6366", false}};
    for (const auto& [version, updated] : cases)
    {
        PresetData older;
        older.id.name = "Saved";
        older.id.pack = "User";
        older.id.instrumentId = 51;
        older.id.instrumentVersion = version;
        older.paramValues = {{"Vibrato_Depth", 0.2f}, {"FX1_Compressor_InputGain", 0.6f}};
        // The expected values come from the update routine itself. The test is therefore about how
        // often it runs, not about what it computes.
        PresetData once = older;
        once.ApplyCompatibilityUpdates();
        // Makes sure the case is what the table says; if the update changed nothing, running it
        // twice would go unnoticed.
        EXPECT_EQ(once.paramValues != older.paramValues, updated) << version;

        StateProduct product(MigratingContents());
        std::string saved = Archive(older);
        // Each round loads what the previous one saved. A state saved with new values but its old
        // version would be converted again in the second round and drift from the expected value.
        for (int cycle = 0; cycle < 3; ++cycle)
        {
            ASSERT_EQ(product.SetState(saved), Steinberg::kResultOk) << version;
            EXPECT_FLOAT_EQ(product.Value("Vibrato_Depth"), once.paramValues.at("Vibrato_Depth"))
                << version << " cycle " << cycle;
            EXPECT_FLOAT_EQ(product.Value("FX1_Compressor_InputGain"),
                            once.paramValues.at("FX1_Compressor_InputGain"))
                << version << " cycle " << cycle;
            saved = product.GetState();
        }
    }
}

// A playlist layer that knows one playlist with one song.
class FakePlaylists : public JuceBrenvikLib::IPlaylistController
{
public:
    // The base class gets null for both pointers, so the overrides below may not fall back on
    // anything it would reach through them.
    FakePlaylists() : IPlaylistController(nullptr, nullptr, true) {}
    bool PasteCopiedElements(int32_t, const std::string&) override { return false; }
    bool SetCurrentElement(int32_t, bool) override { return false; }
    bool Export(const std::string&, const std::string&, const std::string&) override { return false; }
    // Any name but "Live Set" counts as gone, which the last part of the browser test uses.
    bool PlaylistExists(const std::string& name, int32_t) override { return name == "Live Set"; }
    void SetCurrentPlaylist(const std::string& name) override { current = name; }
    std::string GetCurrentPlaylistName() const override { return current; }
    std::string GetCurrentSongId() const override { return song; }
    // An unknown id returns false and leaves the selection as it was; the caller then has to
    // choose another song.
    bool SelectSongById(const std::string& id) override
    {
        if (id != "song-1")
            return false;
        song = id;
        return true;
    }
    // Ignores the position and records a fixed text, so the test can see that the fallback was
    // taken and whether it asked for notification.
    void SelectSongAt(int32_t, int32_t, bool notify) override
    {
        song = "first";
        notified = notify;
    }

    std::string current;
    std::string song;
    bool notified = false;
};

TEST(BaseControllerStateTest, BrowserViewTravelsWithTheState)
{
    std::string saved;
    {
        StateProduct product;
        auto playlists = std::make_unique<FakePlaylists>();
        // Filled before it is handed over, because the pointer is moved into the browser and is
        // null here afterwards.
        playlists->current = "Live Set";
        playlists->song = "song-1";
        product.Browser().SetPlaylistController(std::move(playlists));
        product.Browser().ViewState().SetViewMode(JuceBrenvikLib::PresetBrowserViewState::kLikedPresetsView);
        product.Browser().ViewState().SetStageView(true);
        product.Presets().GetCurrentPreset().id.isFavorite = true;
        saved = product.GetState();
    }
    const PresetData written = Parse(saved);
    EXPECT_EQ(written.paramTexts.at("__STATE__RESERVED__LIKED"), "1");
    EXPECT_EQ(written.paramTexts.at("__STATE__RESERVED__PL"), "Live Set");
    EXPECT_EQ(written.paramTexts.at("__STATE__RESERVED__PL__UUID"), "song-1");
    EXPECT_EQ(written.paramTexts.at("__STATE__RESERVED__STAGE_VIEW"), "1");

    StateProduct product;
    // The browser takes ownership below. This raw pointer serves for looking inside and is valid
    // as long as the browser keeps that layer.
    auto* playlists = new FakePlaylists();
    product.Browser().SetPlaylistController(std::unique_ptr<FakePlaylists>(playlists));
    ASSERT_EQ(product.SetState(saved), Steinberg::kResultOk);
    EXPECT_EQ(product.Browser().ViewState().GetViewMode(),
              JuceBrenvikLib::PresetBrowserViewState::kLikedPresetsView);
    EXPECT_TRUE(product.Browser().ViewState().IsStageViewShown());
    EXPECT_TRUE(product.Browser().ViewState().IsRestoredView());
    EXPECT_EQ(playlists->current, "Live Set");
    EXPECT_EQ(playlists->song, "song-1");
    // The reserved entries are consumed, not kept in the current preset.
    EXPECT_EQ(product.Presets().GetCurrentPreset().paramTexts.count("__STATE__RESERVED__PL"), 0u);

    // A song that is gone selects the first one; a playlist that is gone
    // selects nothing and leaves the view as the other entries set it.
    PresetData missingSong = Parse(saved);
    // The playlist stays valid and the song id does not, so it is the song lookup that fails and
    // not the step before it.
    missingSong.paramTexts["__STATE__RESERVED__PL__UUID"] = "gone";
    ASSERT_EQ(product.SetState(Archive(missingSong)), Steinberg::kResultOk);
    EXPECT_EQ(playlists->song, "first");
    EXPECT_TRUE(playlists->notified);

    PresetData missingPlaylist;
    // This state has neither a liked nor a stage view entry. With the playlist unknown as well,
    // nothing in it restores a view, hence the false at the end.
    missingPlaylist.paramTexts = {{"__STATE__RESERVED__PL", "Gone"},
                                  {"__STATE__RESERVED__PL__UUID", "song-1"}};
    // A value of its own, so that an untouched layer can be told from one that was cleared or set
    // to "Gone".
    playlists->current = "Other";
    ASSERT_EQ(product.SetState(Archive(missingPlaylist)), Steinberg::kResultOk);
    EXPECT_EQ(playlists->current, "Other");
    EXPECT_FALSE(product.Browser().ViewState().IsRestoredView());
}

TEST(BaseControllerStateTest, SlotTextsAndValuesTravelWithTheState)
{
    std::string saved;
    {
        StateProduct product;
        // The slot is the last argument for texts but the third for values. Entries of slot 1 are
        // set as well, to show that only those of slot 0 go into the state.
        product.Presets().SetSlotPreferenceText("SoundDesign_export_folder_path", "/home/me/exports", false,
                                                0);
        product.Presets().SetSlotPreferenceText("Other slot", "not saved", false, 1);
        product.Presets().SetSlotPreferenceValue("StartTutoOnLaunch", false, 0, 0.0f);
        product.Presets().SetSlotPreferenceValue("ShowHideSearchAndFiltersPanel", false, 0, 1.0f);
        product.Presets().SetSlotPreferenceValue("Other slot", false, 1, 1.0f);
        saved = product.GetState();
    }
    const PresetData written = Parse(saved);
    EXPECT_EQ(written.paramTexts.at("__STATE__RESERVED__SLOT_TEXT__SoundDesign_export_folder_path"),
              "/home/me/exports");
    EXPECT_EQ(written.paramTexts.count("__STATE__RESERVED__SLOT_TEXT__Other slot"), 0u);
    EXPECT_EQ(written.paramValues.count("__STATE__RESERVED__SLOT_VALUE__Other slot"), 0u);

    StateProduct product;
    ASSERT_EQ(product.SetState(saved), Steinberg::kResultOk);
    std::string folder;
    EXPECT_TRUE(product.Presets().GetSlotPreferenceText("SoundDesign_export_folder_path", folder, 0));
    EXPECT_EQ(folder, "/home/me/exports");
    // A flag kept at 0 is told apart from one never set.
    for (const auto& [name, expected] :
         {std::pair{"StartTutoOnLaunch", 0.0f}, {"ShowHideSearchAndFiltersPanel", 1.0f}})
    {
        // Starts at a value no flag has, so a call that reports success without writing is
        // noticed.
        float value = -1.0f;
        EXPECT_TRUE(product.Presets().GetSlotPreferenceValue(name, value, 0)) << name;
        EXPECT_EQ(value, expected) << name;
    }
    float other = -1.0f;
    // The name was set for slot 1 in the first product and must not turn up in slot 0 of the
    // second.
    EXPECT_FALSE(product.Presets().GetSlotPreferenceValue("Other slot", other, 0));
    // Consumed, so a preset saved afterwards does not carry them.
    const PresetData& current = product.Presets().GetCurrentPreset();
    // Both maps are searched by a part of the prefix, so a leftover is found whatever the slot
    // entry was called.
    for (const auto& [name, text] : current.paramTexts)
    {
        EXPECT_EQ(name.find("SLOT_TEXT"), std::string::npos) << name;
    }
    for (const auto& [name, value] : current.paramValues)
    {
        EXPECT_EQ(name.find("SLOT_VALUE"), std::string::npos) << name;
    }
}

TEST(BaseControllerStateTest, ModifiedMarkOnlyWhenAsked)
{
    StateProduct product;
    // Values are set on the message thread, as the host's state calls are.
    MessageThread::CallSync(
        [&]
        {
            PresetData preset = StateWith(0.5f, 0.5f);
            preset.paramTexts["__STATE__RESERVED__MODIFIED"] = "1";
            struct Listener : PresetManager::IListener
            {
                // Counts modification messages one by one, while a list change adds 100, so a
                // single number shows which kind arrived.
                int32_t messages = 0;
                // Starts with a pair that no call in this test sends, so the check for {0, -1}
                // proves that the listener was reached.
                std::pair<int32_t, int32_t> child{-7, -7};
                void OnPresetListChanged() override { messages += 100; }
                void OnPresetLoaded() override {}
                void OnPresetModified(const JuceBrenvikLib::PresetDataId&, int32_t modifiedChild,
                                      int32_t subChild) override
                {
                    ++messages;
                    child = {modifiedChild, subChild};
                }
            } listener;
            product.Presets().AddListener(&listener);
            int32_t& messages = listener.messages;

            // With false the mark is neither applied nor taken out of the caller's preset, and
            // listeners hear nothing.
            EXPECT_EQ(product.controller->GetStateRestore().setStateFromPresetData(preset, false), 1);
            EXPECT_EQ(preset.paramTexts.count("__STATE__RESERVED__MODIFIED"), 1u);
            EXPECT_FALSE(product.Presets().IsCurrentPresetModified());
            EXPECT_EQ(messages, 0);

            // The text has to be exactly "1"; a trailing blank, a second digit or a zero does not
            // set the mark.
            for (const char* notSet : {"1 ", "11", "0"})
            {
                // Written again in each round and once more after the loop, because a call with
                // true removes the entry from the preset.
                preset.paramTexts["__STATE__RESERVED__MODIFIED"] = notSet;
                product.controller->GetStateRestore().setStateFromPresetData(preset, true);
                EXPECT_FALSE(product.Presets().IsCurrentPresetModified()) << notSet;
            }
            preset.paramTexts["__STATE__RESERVED__MODIFIED"] = "1";
            product.controller->GetStateRestore().setStateFromPresetData(preset, true);
            EXPECT_EQ(preset.paramTexts.count("__STATE__RESERVED__MODIFIED"), 0u);
            EXPECT_TRUE(product.Presets().IsCurrentPresetModified());
            // The one message belongs to the last call; the three refused texts before it sent
            // none.
            EXPECT_EQ(messages, 1);
            EXPECT_EQ(listener.child, (std::pair<int32_t, int32_t>{0, -1}));
            // The listener is local to this lambda and the preset manager lives on, so it has to
            // be taken out before the block ends.
            product.Presets().RemoveListener(&listener);
        });
}

TEST(BaseControllerStateTest, HardwareControllerSelectedBySavedName)
{
    StateProduct product;
    const uint32_t id = product.Id("MIDI Controller");
    // Names are compared without regard to case. "dorvel 49 keys" loses its number and matches
    // "Dorvel Keys", item 2 of 0 to 2, so 1.0. "Dorvel 40 Keys" keeps its number, matches nothing
    // and ends at item 0, as an unknown name does.
    const struct
    {
        const char* saved;
        float value;
    } cases[] = {
        {"Sabrel mkII", 0.5f},
        {"SABREL MKII", 0.5f},
        // A size number between blanks is dropped; one with a 0 is kept.
        {"dorvel 49 keys", 1.0f},
        {"Dorvel 40 Keys", 0.0f},
        {"Unknown", 0.0f},
    };
    for (const auto& entry : cases)
    {
        MessageThread::CallSync([&]
                                { product.controller->GetStateRestore().SetListParamFromText(entry.saved); });
        EXPECT_FLOAT_EQ(product.controller->GetParameters().GetParamFloatValue(id), entry.value)
            << entry.saved;
        // The view keeps the name as it was saved, even where no controller matched and the
        // parameter went to the first item.
        EXPECT_EQ(product.Browser().ViewState().GetCurrentControllerName(), entry.saved);
    }
}

// A preset under its own name, so tests can follow it through the current preset and the undo
// step's title.
PresetData Loaded(const std::string& name, float level, float volume)
{
    PresetData preset = StateWith(level, volume);
    preset.id.name = name;
    preset.id.pack = "Factory";
    return preset;
}

TEST(BaseControllerStateTest, PresetLoadIsOneUndoableChange)
{
    StateProduct product;
    MessageThread::CallSync(
        [&]
        {
            // The starting values are not recorded; a cleared history would
            // refuse recording for a while.
            product.controller->GetUndo().SetUndoEnabled(false, false);
            product.Set("Osc1Level", 0.3f);
            product.Set("Volume", 0.7f);
            product.controller->GetUndo().SetUndoEnabled(true, false);
            // The name and the modified mark are set by hand to have something besides the two
            // values that undo must bring back.
            product.Presets().GetCurrentPreset().id.name = "Init";
            product.Presets().SetCurrentPresetModified(true);
            UndoSystem& undo = product.controller->GetUndo().GetUndoSystem();
            // Inside a lambda an ASSERT leaves only the lambda; the test function itself goes on
            // after CallSync.
            ASSERT_EQ(undo.GetNumberOfTransactions(), 0);

            PresetData brass = Loaded("Brass", 0.9f, 0.1f);
            EXPECT_EQ(product.Presets().LoadPreset(brass, {}, 0), 1);
            // Two parameters changed, one step recorded.
            ASSERT_EQ(undo.GetNumberOfTransactions(), 1);
            EXPECT_EQ(undo.GetTransactionName(1), "Preset Load : Brass");
            EXPECT_TRUE(undo.IsEnabled());
            // The snapshot taken before the load has become the undo step, so none is left waiting
            // for a later one.
            EXPECT_FALSE(product.controller->GetUndo().HasPresetUndoSnapshot());

            // Undo puts back the two values, the preset's name and its modified mark together,
            // since the load was recorded as a single step.
            undo.Undo();
            EXPECT_FLOAT_EQ(product.Value("Osc1Level"), 0.3f);
            EXPECT_FLOAT_EQ(product.Value("Volume"), 0.7f);
            EXPECT_EQ(product.Presets().GetCurrentPreset().id.name, "Init");
            // The preset was modified before the load, and is again after undo.
            EXPECT_TRUE(product.Presets().IsCurrentPresetModified());
            EXPECT_FALSE(product.Presets().IsUndoLoad());
            undo.Redo();
            EXPECT_FLOAT_EQ(product.Value("Osc1Level"), 0.9f);
            EXPECT_FLOAT_EQ(product.Value("Volume"), 0.1f);
            EXPECT_FALSE(product.Presets().IsCurrentPresetModified());
            // Undo files do not outlive the step that wrote them.
            EXPECT_FALSE(std::filesystem::exists(product.Presets().GetUndoFolder()));
            // Undo and redo load presets themselves, yet they must not be recorded as steps of
            // their own; the count would otherwise grow with each use.
            EXPECT_EQ(undo.GetNumberOfTransactions(), 1);
        });
}

// A value outside its parameter's range in a preset, its file or a host's
// state is brought into the range (a host reads every value as a normalised
// one), and one that is no number falls back to the parameter's default:
// what is saved again holds the value the instrument plays. The archive
// reads no word for a value that is not a number, so those reach a load
// only as read presets (a migration's result).
TEST(BaseControllerStateTest, ValuesOutsideTheRangeLoadWithinItAndSaveSo)
{
    StateProduct product;
    // Read from the descriptor and not written as a number, so the test follows the product's
    // default.
    const float fallback =
        product.controller->GetParamDescriptorById(product.Id("Osc1Level")).mDefaultValue.GetFloat();
    const float infinity = std::numeric_limits<float>::infinity();
    // Finite values are clamped: 1.5 gives 1 and -1e-7 gives 0, while both ends of the range stay.
    // Infinity is not clamped to the nearer end but treated like a value that is no number, so it
    // gives the default.
    const struct
    {
        float stored;
        float expected;
    } cases[] = {
        {1e30f, 1.0f},        {-5.0f, 0.0f},
        {1.5f, 1.0f},         {-1e-7f, 0.0f},
        {0.25f, 0.25f},       {1.0f, 1.0f},
        {0.0f, 0.0f},         {std::numeric_limits<float>::quiet_NaN(), fallback},
        {infinity, fallback}, {-infinity, fallback},
    };
    const std::string file = product.rig.Resources() + "/Odd";
    // Run after each way of loading. Volume shows that the rest of the preset was applied beside
    // the odd value, and the saved state shows that the corrected value is written, not the stored
    // one.
    const auto loaded = [&](const char* road, float stored, float expected)
    {
        EXPECT_FLOAT_EQ(product.Value("Osc1Level"), expected) << road << " " << stored;
        EXPECT_FLOAT_EQ(product.Value("Volume"), 0.5f) << road << " " << stored;
        EXPECT_FLOAT_EQ(Parse(product.GetState()).paramValues.at("Osc1Level"), expected)
            << road << " " << stored;
    };
    for (const auto& entry : cases)
    {
        MessageThread::CallSync(
            [&]
            {
                // Puts the level at 0.6 before each load, a value the finite cases do not expect,
                // so a load that did nothing is noticed.
                product.Set("Osc1Level", 0.6f);
                PresetData odd = Loaded("Odd", entry.stored, 0.5f);
                EXPECT_EQ(product.Presets().LoadPreset(odd, {}, 0), 1);
            });
        loaded("preset", entry.stored, entry.expected);
        if (!std::isfinite(entry.stored))
            continue;
        product.Set("Osc1Level", 0.6f);
        ASSERT_EQ(product.SetState(Archive(StateWith(entry.stored, 0.5f))), Steinberg::kResultOk);
        loaded("state", entry.stored, entry.expected);

        ASSERT_TRUE(PresetData::WritePresetFile(file, Loaded("Odd", entry.stored, 0.5f)));
        MessageThread::CallSync(
            [&]
            {
                product.Set("Osc1Level", 0.6f);
                JuceBrenvikLib::PresetToLoad request;
                request.path = file;
                // With a synchronous request the preset is applied by the time CallSync returns,
                // and the values can be checked at once.
                request.asynchronous = false;
                product.Presets().LoadRequest(request);
            });
        loaded("file", entry.stored, entry.expected);
    }
}

// A preset load is framed by "PresetLoading" on every way out: 1 while its
// values are applied, 0 afterwards; a load that fails on the way leaves no
// undo step, no snapshot and recording on.
TEST(BaseControllerStateTest, PresetLoadIsFramedByPresetLoadingOnEveryExit)
{
    std::string contents = StateContents();
    const std::string internal = "<internal>\n";
    // Inserted right behind the opening tag and its line end, so the parameter becomes the first
    // of the internal section. It has two items, 0 and 1.
    contents.insert(
        contents.find(internal) + internal.size(),
        R"(    <param name="PresetLoading" transmittedtoprocessor="0"><item from="0" nb="2"/></param>)"
        "\n");
    StateProduct product(contents);
    MessageThread::CallSync(
        [&]
        {
            BaseController& controller = *product.controller;
            UndoSystem& undo = controller.GetUndo().GetUndoSystem();
            const std::optional<uint32_t> loadingId =
                controller.GetParameters().GetInternalParamId(InternalParamIds::kPresetLoading, 0);
            // The common contents do not declare this parameter, so the lookup gives an empty
            // result unless the insertion above worked.
            ASSERT_TRUE(loadingId);
            struct Listener : JuceBrenvikLib::IPresetManager::IListener
            {
                BaseController& controller;
                uint32_t id;
                bool fail = false;
                float seen = -1.0f;
                Listener(BaseController& c, uint32_t i) : controller(c), id(i) {}
                void OnPresetListChanged() override {}
                void OnPresetLoaded() override
                {
                    // Called from within the load, so this is the value during the frame; after
                    // LoadPreset returns it would be too late to see the 1.
                    seen = controller.GetParameters().GetParamFloatValue(id);
                    if (fail)
                        throw std::runtime_error("listener failed");
                }
            } listener(controller, *loadingId);
            product.Presets().AddListener(&listener);
            // Later counts are compared with this one, so the test does not depend on what the
            // start-up has recorded.
            const int32_t steps = undo.GetNumberOfTransactions();

            PresetData brass = Loaded("Brass", 0.9f, 0.1f);
            EXPECT_EQ(product.Presets().LoadPreset(brass, {}, 0), 1);
            EXPECT_FLOAT_EQ(listener.seen, 1.0f);
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(*loadingId), 0.0f);
            EXPECT_FALSE(controller.GetHostState().IsPresetLoading());
            EXPECT_EQ(undo.GetNumberOfTransactions(), steps + 1);

            listener.fail = true;
            PresetData lead = Loaded("Lead", 0.4f, 0.4f);
            // The exception passes through LoadPreset to the caller. The checks below show that
            // the frame, the snapshot and the recording were put back on the way.
            EXPECT_THROW(product.Presets().LoadPreset(lead, {}, 0), std::runtime_error);
            EXPECT_FLOAT_EQ(listener.seen, 1.0f);
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(*loadingId), 0.0f);
            EXPECT_FALSE(controller.GetHostState().IsPresetLoading());
            EXPECT_FALSE(controller.GetUndo().HasPresetUndoSnapshot());
            EXPECT_TRUE(undo.IsEnabled());
            // Still one more than at the start: the step is that of "Brass", and the failed "Lead"
            // added none.
            EXPECT_EQ(undo.GetNumberOfTransactions(), steps + 1);
            product.Presets().RemoveListener(&listener);
        });
}

// A load request reads the file on the loader's worker and applies it on
// the message thread as one undo step; a file that is missing or does not
// read changes nothing.
TEST(BaseControllerStateTest, PresetRequestsAreReadOffTheMessageThreadAndAppliedThere)
{
    StateProduct product;
    const std::string brass = product.rig.Resources() + "/Brass";
    ASSERT_TRUE(PresetData::WritePresetFile(brass, Loaded("Brass", 0.9f, 0.1f)));
    // Begins with a correct signature, so the file is recognised as an archive and fails only
    // while its contents are read.
    const std::string damaged = product.rig.Write("Damaged.preset", "22 serialization::archive 10 0 0 no");
    struct Listener : JuceBrenvikLib::IPresetManager::IListener
    {
        // The listener is called on the message thread while the test thread waits, so the count
        // and the flag are shared under this mutex.
        std::mutex mutex;
        std::condition_variable told;
        int loads = 0;
        bool onMessageThread = false;
        void OnPresetListChanged() override {}
        void OnPresetLoaded() override
        {
            const std::lock_guard<std::mutex> lock(mutex);
            ++loads;
            onMessageThread = MessageThread::IsMessageThread();
            told.notify_all();
        }
    } listener;
    int32_t steps = 0;
    MessageThread::CallSync(
        [&]
        {
            product.Set("Osc1Level", 0.3f);
            product.Presets().AddListener(&listener);
            steps = product.controller->GetUndo().GetUndoSystem().GetNumberOfTransactions();
            // The two bad files are loaded synchronously, so they are finished before the good
            // request is made. A listener call for either would raise the final count above 1.
            for (const std::string& path : {product.rig.Resources() + "/Missing.preset", damaged})
            {
                JuceBrenvikLib::PresetToLoad request;
                request.path = path;
                request.asynchronous = false;
                product.Presets().LoadRequest(request);
            }
            JuceBrenvikLib::PresetToLoad request;
            request.path = brass;
            request.asynchronous = true;
            product.Presets().LoadRequest(request);
        });
    {
        // Waits on the test's own thread: waiting inside CallSync would occupy the message thread
        // that has to apply the preset. The condition is tested before sleeping, so a load that
        // finished earlier is not missed.
        std::unique_lock<std::mutex> lock(listener.mutex);
        ASSERT_TRUE(
            listener.told.wait_for(lock, std::chrono::seconds(20), [&] { return listener.loads > 0; }));
        EXPECT_TRUE(listener.onMessageThread);
    }
    // The listener is told from within the load, before the undo step need be complete. Going
    // through the message thread once more puts these checks behind the end of that load.
    MessageThread::CallSync(
        [&]
        {
            EXPECT_EQ(listener.loads, 1);
            EXPECT_FLOAT_EQ(product.Value("Osc1Level"), 0.9f);
            EXPECT_FLOAT_EQ(product.Value("Volume"), 0.1f);
            EXPECT_EQ(product.Presets().GetCurrentPreset().id.name, "Brass");
            EXPECT_EQ(product.controller->GetUndo().GetUndoSystem().GetNumberOfTransactions(), steps + 1);
            product.Presets().RemoveListener(&listener);
        });
}

// The toolbar hears how each asynchronous load ended, once its preset was
// applied.
TEST(BaseControllerStateTest, AsynchronousLoadsTellTheToolbarHowTheyEnded)
{
    StateProduct product;
    const std::string brass = product.rig.Resources() + "/Brass";
    ASSERT_TRUE(PresetData::WritePresetFile(brass, Loaded("Brass", 0.9f, 0.1f)));
    std::mutex mutex;
    std::condition_variable told;
    std::vector<int32_t> reports;
    std::string currentAtReport;
    MessageThread::CallSync(
        [&]
        {
            // The callback holds references to locals of this test, so it has to be taken back
            // before they go out of scope.
            product.Browser().Toolbar().SetLoadFinished(
                [&](int32_t status)
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    reports.push_back(status);
                    // Noted at the moment of the report, which shows that the preset was already
                    // the current one then and not merely some time later.
                    currentAtReport = product.Presets().GetCurrentPreset().id.name;
                    told.notify_all();
                });
        });
    // One at a time: a newer request would stand in for an older one.
    for (const std::string& path : {product.rig.Resources() + "/Missing.preset", brass})
    {
        // Taken before the request is sent; read afterwards, the count could already include the
        // new report and the wait would run into its time limit.
        const size_t before = reports.size();
        MessageThread::CallSync(
            [&]
            {
                JuceBrenvikLib::PresetToLoad request;
                request.path = path;
                request.asynchronous = true;
                product.Presets().LoadRequest(request);
            });
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(told.wait_for(lock, std::chrono::seconds(20), [&] { return reports.size() > before; }))
            << path;
    }
    // Removed on the message thread, where the load reports are handled, so no report can be
    // halfway through the callback meanwhile.
    MessageThread::CallSync([&] { product.Browser().Toolbar().SetLoadFinished({}); });
    // The missing file reports 1 and the good one 0, in the order of the requests.
    EXPECT_EQ(reports, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(currentAtReport, "Brass");
}

TEST(BaseControllerStateTest, PresetUndoSnapshotNeverLeavesRecordingOff)
{
    StateProduct product;
    MessageThread::CallSync(
        [&]
        {
            BaseController& controller = *product.controller;
            UndoSystem& undo = controller.GetUndo().GetUndoSystem();
            ASSERT_EQ(undo.GetNumberOfTransactions(), 0);

            // Undo switched off between the snapshot and the push: recording
            // comes back and the next load is recorded again.
            controller.GetUndo().StorePresetStateForUndo(0);
            // Taking the snapshot pauses recording, so that the load's parameter changes do not
            // become steps of their own.
            EXPECT_FALSE(undo.IsEnabled());
            controller.GetUndo().SetUndoEnabled(false, false);
            // With undo switched off the push records no step, but it still has to use up the
            // snapshot and resume recording.
            controller.GetUndo().PushPresetUndoableChange();
            EXPECT_TRUE(undo.IsEnabled());
            EXPECT_FALSE(controller.GetUndo().HasPresetUndoSnapshot());
            controller.GetUndo().SetUndoEnabled(true, false);
            PresetData lead = Loaded("Lead", 0.4f, 0.4f);
            product.Presets().LoadPreset(lead, {}, 0);
            // The single step is that of "Lead"; the push above, made with undo off, added
            // nothing.
            EXPECT_EQ(undo.GetNumberOfTransactions(), 1);

            // With undo off nothing is taken at all.
            controller.GetUndo().SetUndoEnabled(false, false);
            controller.GetUndo().StorePresetStateForUndo(0);
            EXPECT_FALSE(controller.GetUndo().HasPresetUndoSnapshot());
            // Recording and the undo setting are separate: SetUndoEnabled(false, false) turns the
            // feature off, while the undo system itself still reports that it is enabled.
            EXPECT_TRUE(undo.IsEnabled());
            controller.GetUndo().SetUndoEnabled(true, false);

            // A dropped snapshot (a load that failed) gives recording back.
            controller.GetUndo().StorePresetStateForUndo(0);
            // The counterpart of the push for a load that did not succeed: the snapshot goes
            // without becoming a step.
            controller.GetUndo().DropPresetUndoSnapshot();
            EXPECT_TRUE(undo.IsEnabled());
            EXPECT_FALSE(controller.GetUndo().HasPresetUndoSnapshot());

            // Without a browser controller both throw, and leave recording on.
            controller.GetUndo().StorePresetStateForUndo(0);
            // Removed between snapshot and push, so the first call fails with a snapshot in hand
            // and the second fails while trying to take one.
            product.Presets().SetBrowserController(nullptr);
            EXPECT_THROW(controller.GetUndo().PushPresetUndoableChange(), std::runtime_error);
            EXPECT_TRUE(undo.IsEnabled());
            EXPECT_FALSE(controller.GetUndo().HasPresetUndoSnapshot());
            EXPECT_THROW(controller.GetUndo().StorePresetStateForUndo(0), std::runtime_error);
            EXPECT_TRUE(undo.IsEnabled());
            EXPECT_FALSE(controller.GetUndo().HasPresetUndoSnapshot());
            // Neither exception left a half-made step behind; the history still holds the one from
            // "Lead".
            EXPECT_EQ(undo.GetNumberOfTransactions(), 1);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
