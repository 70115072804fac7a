/*
 * Drives the selector through a model of 28 parameters and checks which keys end up on. Make
 * builds the element as XML text and creates the selector from it; Choose and Press change a
 * parameter as the host would, which reaches ParamChanged, and On reads the result back from the
 * model. Writing model.params directly changes a value without telling the selector, and the tests
 * use this to prepare keys. One busy flag in the generator stands for a load in progress.
 */
#include "jucebrenviklib/src/toolkit/actions/ChordPresetSelector.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/xml/XMLParse.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr uint32_t kChordSelectedId = 1;
constexpr uint32_t kChordLoadingId = 2;
constexpr uint32_t kChordLockedId = 3;
// The first of 25 consecutive ids; key k is this plus k.
constexpr uint32_t kChordKeyId = 10;

class ChordTestGenerator;

// Replaces the busy state of the base controller with the generator's flag, so a test switches it
// for all parameters at once.
class ChordTestController : public ButtonTesting::HookedController
{
public:
    ChordTestController(ChordTestGenerator& generator, uint32_t id, IViewControlled* binding);
    bool IsBusy() const override;

private:
    ChordTestGenerator& mChordOwner;
};

class ChordTestGenerator : public ButtonTesting::HookedControllerGenerator
{
public:
    // Hands out controllers tied to this generator, which therefore has to outlive them.
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t paramId, void*,
                                                                    IViewControlled* binding) override
    {
        return std::make_unique<ChordTestController>(*this, paramId, binding);
    }
    bool busy = false;
};

ChordTestController::ChordTestController(ChordTestGenerator& generator, uint32_t id, IViewControlled* binding)
    : HookedController(generator, id, binding), mChordOwner(generator)
{
}

// Defined down here because it needs the complete generator type, which the controller class above
// only knows by name.
bool ChordTestController::IsBusy() const
{
    return mChordOwner.busy;
}

std::vector<std::string> ChordItems(int count)
{
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i)
        items.push_back(std::to_string(i));
    return items;
}

// A selector over "ChordSelected" (12 values, id 1), "PresetLoading" (2),
// "ChordPresetLocked" (3) and the keys (ids 10 to 34).
class ChordPresetSelectorTest : public ::testing::Test
{
protected:
    ChordPresetSelectorTest()
    {
        // Twelve values: the presets 0 to 10 and custom at 11.
        model.params[kChordSelectedId] = {"p1", ChordItems(12), 0.0f, 0.0f, 0, {}};
        model.params[kChordLoadingId] = {"p2", ChordItems(2), 0.0f, 0.0f, 0, {}};
        model.params[kChordLockedId] = {"p3", ChordItems(2), 0.0f, 0.0f, 0, {}};
        for (uint32_t k = 0; k < 25; ++k)
            model.params[kChordKeyId + k] = {"p" + std::to_string(kChordKeyId + k), {}, 0.0f, 0.0f, 0, {}};
        shared.mGenerator = &model;
        // Parameter names are a letter and the id, so "p12" resolves to 12.
        shared.mResolveParameterId = [](const std::string&, const std::string& name, bool&)
        { return static_cast<uint32_t>(std::stoul(name.substr(1))); };
    }

    // Throws what creation throws.
    void Make(const std::string& attributes = "", bool locked = true, bool allKeys = true,
              const std::string& extra = "")
    {
        std::string nodes = "<multiple_params title=\"ChordSelected\" param=\"p1\"/>"
                            "<multiple_params title=\"PresetLoading\" param=\"p2\"/>" +
                            extra;
        if (locked)
            nodes += "<multiple_params title=\"ChordPresetLocked\" param=\"p3\"/>";
        // Without allKeys the last one, ChordNote25, is missing, which creation must refuse.
        for (uint32_t k = 0; k < (allKeys ? 25u : 24u); ++k)
            nodes += "<multiple_params title=\"ChordNote" + std::to_string(k + 1) + "\" param=\"p" +
                     std::to_string(kChordKeyId + k) + "\"/>";
        // The document reads the text in place.
        text = "<chordpresetselector title=\"chords\" " + attributes + ">" + nodes + "</chordpresetselector>";
        // The document may end with this function because the selector keeps no node after
        // creation.
        XmlDocument document;
        ParseXmlText(document, text, false, "test");
        // If creation throws, reset is not reached and an earlier selector stays in place.
        selector.reset(ChordPresetSelector::Create(document.first_node(), "chords", shared));
    }

    // The keys that are on, as semitones.
    std::vector<int> On() const
    {
        // Reads the model and not the selector's pattern, so it shows what was really written.
        std::vector<int> on;
        for (uint32_t k = 0; k < 25; ++k)
            if (model.params.at(kChordKeyId + k).value > 0.5f)
                on.push_back(static_cast<int>(k));
        return on;
    }
    // Index i of 12 values is i / 11, so 11 gives 1.0, the custom chord.
    void Choose(int preset) { model.ChangeFromHost(kChordSelectedId, static_cast<float>(preset) / 11.0f); }
    void Press(uint32_t key, bool on) { model.ChangeFromHost(kChordKeyId + key, on ? 1.0f : 0.0f); }

    ChordTestGenerator model;
    DeclarativeUI::SShared shared;
    std::unique_ptr<ChordPresetSelector> selector;
    std::string text;
};

TEST_F(ChordPresetSelectorTest, CreationChecksRolesAndTheVoiceLimit)
{
    // Gives the exception's text, or an empty string when nothing was thrown.
    const auto error = [&](auto make)
    {
        try
        {
            make();
        }
        catch (const std::exception& e)
        {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_NE(error([&] { Make("max-voices-limit=\"26\""); })
                  .find("attribute max-voices-limit too big: 26 (max 25)"),
              std::string::npos);
    // Far above the limit, yet still reported as too big and not shortened to a small number.
    EXPECT_NE(error([&] { Make("max-voices-limit=\"256\""); }).find("too big"), std::string::npos);
    EXPECT_EQ(error([&] { Make("max-voices-limit=\"25\""); }), "");
    EXPECT_NE(error([&] { Make("", true, false); }).find(": Missing required parameter ."),
              std::string::npos);
    EXPECT_NE(error([&] { Make("", true, true, "<multiple_params title=\"Other\" param=\"p3\"/>"); })
                  .find(" : unsupported parameter Other"),
              std::string::npos);
    // The lock is optional.
    EXPECT_EQ(error([&] { Make("", false); }), "");
    XmlDocument other;
    std::string otherText = "<somethingelse/>";
    ParseXmlText(other, otherText, false, "test");
    // Another element's name gives null and no exception.
    EXPECT_EQ(ChordPresetSelector::Create(other.first_node(), "x", shared), nullptr);
}

TEST_F(ChordPresetSelectorTest, PresetsWriteTheirKeysWithinTheVoiceLimit)
{
    struct Case
    {
        std::string attributes;
        int preset;
        std::vector<int> keys;
    };
    // Preset 8 shows the effect of each attribute: eight keys over two octaves, four with one
    // octave, and the lowest three with a limit of 3. A limit of 0 leaves no key on.
    const std::vector<Case> cases = {
        {"", 8, {0, 4, 7, 11, 12, 16, 19, 23}},
        {"one-octave-only=\"1\"", 8, {0, 4, 7, 11}},
        {"max-voices-limit=\"3\"", 8, {0, 4, 7}},
        {"one-octave-only=\"1\"", 10, {0, 4, 7, 11, 14, 18}},
        {"", 0, {0, 12}},
        {"max-voices-limit=\"0\"", 3, {}},
    };
    for (const Case& c : cases)
    {
        Make(c.attributes);
        // Turning everything on first shows that choosing a preset also switches off the keys
        // outside it.
        for (uint32_t k = 0; k < 25; ++k)
            model.params[kChordKeyId + k].value = 1.0f;
        // The first three cases choose the same preset in a row, so this relies on the change
        // being reported even when the value stays the same.
        Choose(c.preset);
        EXPECT_EQ(On(), c.keys) << c.attributes << " preset " << c.preset;
    }
}

TEST_F(ChordPresetSelectorTest, KeysEditTheCustomChordAndSwitchPresetsToCustom)
{
    Make("max-voices-limit=\"3\"");
    // The full pattern begins 0, 3, 7, 12; the limit of 3 cuts it after 7.
    Choose(3);
    ASSERT_EQ(On(), (std::vector<int>{0, 3, 7}));
    // A key pressed over a preset switches to custom and captures the keys.
    Press(3, false);
    // Custom is the last of 12 values, 11 / 11. The captured chord is now 0 and 7, which leaves
    // one place for key 5.
    EXPECT_FLOAT_EQ(model.params[kChordSelectedId].value, 1.0f);
    Press(5, true);
    EXPECT_EQ(On(), (std::vector<int>{0, 5, 7}));
    // A fourth key over the limit is turned back off.
    Press(9, true);
    EXPECT_EQ(On(), (std::vector<int>{0, 5, 7}));
    // The refused key must be missing from the stored pattern as well as from the parameters.
    EXPECT_EQ(selector->GetCustomPattern().count(), 3u);
    // Back from a preset, custom gives the stored chord.
    Choose(0);
    EXPECT_EQ(On(), (std::vector<int>{0, 12}));
    // Applying preset 0 wrote the keys but left the custom pattern alone, so it can be applied
    // again.
    Choose(11);
    EXPECT_EQ(On(), (std::vector<int>{0, 5, 7}));
}

TEST_F(ChordPresetSelectorTest, PresetLoadsCaptureTheKeysUnlessLocked)
{
    Make();
    // Applies the initial custom chord, which is key 0 alone.
    Choose(11);
    // A preset brings its own keys; its end captures them as the custom chord.
    model.busy = true;
    // Set behind the selector's back, so these keys can enter the pattern only through the capture
    // below.
    for (const uint32_t k : {2u, 6u})
        model.params[kChordKeyId + k].value = 1.0f;
    Press(0, false);
    model.busy = false;
    // With the busy flag down and custom chosen, any change of this parameter makes the selector
    // read the keys.
    model.ChangeFromHost(kChordLoadingId, 0.0f);
    EXPECT_TRUE(selector->GetCustomPattern().test(2));
    EXPECT_TRUE(selector->GetCustomPattern().test(6));
    // Locked: the load keeps the chord, and a busy preset change re-applies it.
    model.ChangeFromHost(kChordLockedId, 1.0f);
    // Key 9 is on in the model, so its absence from the pattern below shows that the lock stopped
    // the capture.
    model.params[kChordKeyId + 9].value = 1.0f;
    model.ChangeFromHost(kChordLoadingId, 1.0f);
    EXPECT_FALSE(selector->GetCustomPattern().test(9));
    model.busy = true;
    // Busy would normally stop this, but the lock lets it through, and preset 7 is written over
    // the stray keys 2, 6 and 9.
    Choose(7);
    EXPECT_EQ(On(), (std::vector<int>{0, 4, 7, 12, 16, 19}));
    // Unlocked and busy: a preset change is ignored.
    model.ChangeFromHost(kChordLockedId, 0.0f);
    // Preset 0 would give 0 and 12; the unchanged keys show that nothing was written.
    Choose(0);
    EXPECT_EQ(On(), (std::vector<int>{0, 4, 7, 12, 16, 19}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
