/*
 * Runs the whole rule set on small hand-built presets, one instrument at a time, and compares the
 * report lines, the repaired values and the modified flag. RulePreset builds the input and RuleRun
 * holds the two result containers and the flag across a run. Since each test goes through
 * RunInstrumentGuidelineRules, an exact list of lines also proves that no other rule spoke up for
 * that instrument. Expected floats are compared exactly, so they have to be written the way the
 * rules compute them.
 */
#include "jucebrenviklib/src/model/PresetChecks/InstrumentGuidelineRules.h"

#include <gtest/gtest.h>

#include <limits>

#include "basictools/testing/LogCapture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using C = PresetCheckCode;

// The type is "Lead" so that rules which pass over templates still run; tests that need a template
// change it afterwards. The name "Patch" is what shows up in the expected lines.
PresetData RulePreset(int32_t instrumentId, const std::map<std::string, float>& values = {})
{
    PresetData preset;
    preset.id.name = "Patch";
    preset.id.pack = "Factory";
    preset.id.instrumentId = instrumentId;
    preset.id.isFactory = true;
    preset.id.type = "Lead";
    preset.paramValues = values;
    return preset;
}

// Results and flag add up when Run is called more than once on the same object, so the tests use a
// fresh one wherever earlier results would matter.
struct RuleRun
{
    PresetCheckResultContainer error;
    PresetCheckResultContainer advice;
    // Passed by reference into the rules, and may be set before Run to imitate a pack in which an
    // earlier preset was already changed.
    bool modified = false;

    void Run(PresetData& preset) { RunInstrumentGuidelineRules(error, advice, preset, modified); }

    // Collects only kGuideline messages, in the order they are stored. Entries under other codes,
    // such as kEffectSlotValue or kRuleAlgorithm, have to be read through Of.
    static std::vector<std::string> Lines(const PresetCheckResultContainer& container)
    {
        std::vector<std::string> lines;
        for (const PresetCheckEntry& entry : container.Of(C::kGuideline))
            lines.push_back(entry.message);
        return lines;
    }
    std::vector<std::string> Advice() const { return Lines(advice); }
    std::vector<std::string> Errors() const { return Lines(error); }
};

using Lines = std::vector<std::string>;

TEST(InstrumentGuidelineRulesTest, PardoNeedsItsLfoOnTheCutoffAndRepairsAFreeSlot)
{
    // Slot 2 already holds the input and output values that the repair further down writes to slot
    // 6, so nothing is reported.
    PresetData routed = RulePreset(
        3,
        {{"MODULATION02_INPUT", 0.53333336f}, {"MODULATION02_OUTPUT", 0.31428573f}, {"TRAPPE_MODUL", 1.0f}});
    RuleRun routedRun;
    routedRun.Run(routed);
    EXPECT_TRUE(routedRun.advice.entries.empty());

    // Two slots hold 0.8 as input; the repair must take slot 6 and leave slot 3 as it is. The
    // wheel at 0.25 adds a second line, printed with six decimals.
    PresetData open = RulePreset(3, {{"MODULATION03_INPUT", 0.8f},
                                     {"MODULATION06_INPUT", 0.8f},
                                     {"TRAPPE_MODUL", 1.0f},
                                     {"VST3_CtrlModWheel", 0.25f}});
    RuleRun run;
    run.Run(open);
    EXPECT_EQ(
        run.Advice(),
        (Lines{"[Spirel] Patch - LFO must be connected on CUTOFF on modulation matrix (Slot 6 Available).",
               "[Spirel] Patch - Mod Wheel activated 0.250000."}));
    EXPECT_TRUE(run.modified);
    EXPECT_EQ(open.paramValues.at("MODULATION06_INPUT"), 0.53333336f);
    EXPECT_EQ(open.paramValues.at("MODULATION06_AMOUNT"), 0.5f);
    EXPECT_EQ(open.paramValues.at("MODULATION06_OUTPUT"), 0.31428573f);
    EXPECT_EQ(open.paramValues.at("MODULATION03_INPUT"), 0.8f);
    // The advice keeps the preset as it was; the later line carries the fix.
    const std::vector<PresetCheckEntry>& entries = run.advice.Of(C::kGuideline);
    EXPECT_EQ(entries[0].preset.paramValues.at("MODULATION06_INPUT"), 0.8f);
    EXPECT_EQ(entries[1].preset.paramValues.at("MODULATION06_INPUT"), 0.53333336f);

    // This copy is taken after the repair, so its LFO is routed, but the wheel is still at 0.25.
    // That would give a line for a "Lead" preset, so the empty advice shows that templates are
    // passed over.
    PresetData templatePreset = open;
    templatePreset.id.type = "Template";
    RuleRun templateRun;
    templateRun.Run(templatePreset);
    EXPECT_TRUE(templateRun.advice.entries.empty());
}

TEST(InstrumentGuidelineRulesTest, TrelmRepairsOnlyWhileThePackIsUnmodified)
{
    PresetData filtered = RulePreset(8, {{"VCF Modulation Source", 0.5f}, {"VST3_CtrlModWheel", 1.0f}});
    RuleRun filteredRun;
    filteredRun.Run(filtered);
    EXPECT_TRUE(filteredRun.advice.entries.empty());

    // Slot 1 is taken, so the repair has to land in slot 2.
    const std::map<std::string, float> unrouted = {{"Modulation 1 Source", 0.25f}};
    PresetData fixable = RulePreset(8, unrouted);
    RuleRun fixRun;
    fixRun.Run(fixable);
    EXPECT_EQ(fixRun.Advice(),
              (Lines{"[Trelm] Patch - LFO not connected on modulation matrix / filter / vco1 / vco2."}));
    EXPECT_EQ(fixable.paramValues.at("Modulation 2 Source"), 0.875f);
    EXPECT_EQ(fixable.paramValues.at("Modulation 2 Destination"), 0.30769232f);
    EXPECT_TRUE(fixRun.modified);

    // Same values as fixable, so the flag set before the run is the only difference: the advice
    // still comes, but the repair does not.
    PresetData later = RulePreset(8, unrouted);
    RuleRun laterRun;
    laterRun.modified = true;
    laterRun.Run(later);
    EXPECT_EQ(laterRun.Advice().size(), 1u);
    EXPECT_TRUE(laterRun.error.entries.empty());
    // The 0 comes from reading the missing slot, not from a repair, which would have written
    // 0.875.
    EXPECT_EQ(later.paramValues.at("Modulation 2 Source"), 0.0f);

    // With all eight sources in use there is nowhere to put the LFO, and the rule reports a
    // failure instead of overwriting a slot.
    std::map<std::string, float> full;
    for (int slot = 1; slot <= 8; ++slot)
        full["Modulation " + std::to_string(slot) + " Source"] = 0.25f;
    PresetData crowded = RulePreset(8, full);
    RuleRun crowdedRun;
    crowdedRun.Run(crowded);
    EXPECT_EQ(crowdedRun.Errors(), (Lines{"[Trelm] Patch (failed). LFO not connected - no empty slot."}));
}

TEST(InstrumentGuidelineRulesTest, SarvelVaskoAndAdsrRules)
{
    // With SYNTH_MODE at 0 only the wheel is reported; the preset below has it at 1 and gets the
    // LFO line and a changed MATRIX_LINE_1.
    PresetData sarvel = RulePreset(6, {{"SYNTH_MODE", 0.0f}, {"VST3_CtrlModWheel", 0.5f}});
    RuleRun sarvelRun;
    sarvelRun.Run(sarvel);
    EXPECT_EQ(sarvelRun.Advice(), (Lines{"[Sarvel] Patch - Mod Wheel activated 0.500000."}));

    PresetData matrix = RulePreset(6, {{"SYNTH_MODE", 1.0f}});
    RuleRun matrixRun;
    matrixRun.Run(matrix);
    EXPECT_EQ(matrixRun.Advice(), (Lines{"[Sarvel] Patch - LFO not connected."}));
    EXPECT_EQ(matrix.paramValues.at("MATRIX_LINE_1"), 64.0f);

    // Being a template does not exempt this preset: both lines are still expected. SUSTAIN_TIME is
    // absent, reads as 0 and is repaired to 1.
    PresetData vasko = RulePreset(4, {{"ON_CHORUS", 0.0f}});
    vasko.id.type = "Template";
    RuleRun vaskoRun;
    vaskoRun.Run(vasko);
    EXPECT_EQ(
        vaskoRun.Advice(),
        (Lines{
            "[Vasko] Patch - Sustain Time = 0, No Sustain Effect.",
            "[Vasko] Patch - Chorus Off / Tremolo Off / Depth = 0. Set the depth to a value > 0 to improve "
            "efficiency into Halvec."}));
    EXPECT_EQ(vasko.paramValues.at("SUSTAIN_TIME"), 1.0f);
    EXPECT_EQ(vasko.paramValues.at("PEDALE_SUSTAIN_ON"), 1.0f);

    PresetData adsr = RulePreset(5, {{"AMOUNT_FM2_FILTER", 0.0f}});
    RuleRun adsrRun;
    adsrRun.Run(adsr);
    EXPECT_EQ(adsrRun.Advice(), (Lines{"[Tenmoor] Patch - Amount ADSR empty."}));
}

TEST(InstrumentGuidelineRulesTest, QuilletWithEveryEnvelopeInUseIsReportedAndLeftAlone)
{
    // Envelope n has the source value (10 + n) / 27, so these five slots use 11/27 to 15/27 and
    // leave no envelope free for the filter.
    std::map<std::string, float> values;
    for (int env = 1; env <= 5; ++env)
        values["Voice1_ModSlot" + std::to_string(env) + "_src"] = static_cast<float>(10 + env) / 27.0f;
    PresetData busy = RulePreset(13, values);
    RuleRun run;
    run.Run(busy);
    EXPECT_EQ(run.Advice(), (Lines{"[Quillet] Patch - No Envelope assigned to filter.",
                                   "[Quillet] Patch - No LFO as input of CUTOFF on modulation."}));
    EXPECT_EQ(run.Errors(),
              (Lines{"[Quillet] Patch (failed). No Env mapped on Filter Freq/Res - no Env available.",
                     "[Quillet] Patch (failed). No Env mapped on VCA2."}));
    // Both repairs failed, so the flag must stay false even though lines were reported.
    EXPECT_FALSE(run.modified);

    // With envelope 2 free it goes to the cutoff through the first empty slot.
    values.erase("Voice1_ModSlot2_src");
    // The destination is slightly off 10/47 on purpose of the check: the run must still end
    // without the VCA2 failure seen above.
    values["Voice1_ModSlot7_dest"] = 10.0f / 47.0f + 0.000005f;
    values["Voice1_ModSlot7_src"] = 11.0f / 27.0f;
    values["Voice1_ModSlot8_src"] = 0.7407408f;
    values["Voice1_ModSlot8_dest"] = 7.0f / 47.0f;
    PresetData open = RulePreset(13, values);
    // Has to exist before the run, because the assignment is announced in the log and is looked up
    // there afterwards.
    testing::LogCapture log({"common"}, kLogWarning);
    RuleRun openRun;
    openRun.Run(open);
    EXPECT_TRUE(openRun.error.entries.empty());
    // 12/27 is envelope 2, the one freed above, and slot 2 is the first without a source. The
    // destination 7/47 is the one the log line calls Filter Freq.
    EXPECT_EQ(open.paramValues.at("Voice1_ModSlot2_src"), 12.0f / 27.0f);
    EXPECT_EQ(open.paramValues.at("Voice1_ModSlot2_dest"), 7.0f / 47.0f);
    EXPECT_EQ(open.paramValues.at("Voice1_Env2_Decay"), 26.0f / 63.0f);
    EXPECT_EQ(open.paramValues.at("Voice1_Env2_Amp"), 1.0f);
    EXPECT_FALSE(log.Matching("Assign unused Env 2 to Filter Freq on modulation slot 2").empty());
    EXPECT_TRUE(openRun.modified);
}

TEST(InstrumentGuidelineRulesTest, GorselEffectSlotsAreReordered)
{
    // Each slot holds the effect at the same place in the table, so the later cases can be read as
    // small changes to this order.
    std::map<std::string, float> inOrder = {
        {"FX 1", 0.0f}, {"FX 2", 0.25f}, {"FX 3", 0.5f}, {"FX 4", 0.75f}, {"FX 5", 1.0f}};
    for (const char* effect :
         {"Flanger On/Off", "Phaser On/Off", "Chorus On/Off", "Delay On/Off", "Overdrive On/Off"})
        inOrder[effect] = 1.0f;
    PresetData all = RulePreset(14, inOrder);
    RuleRun allRun;
    allRun.Run(all);
    EXPECT_EQ(allRun.Advice(),
              (Lines{"[Gorsel] Patch - All slots active. Knob 5 will not be accessible on Halvec."}));
    EXPECT_FALSE(allRun.modified);

    // Only Phaser, in slot 2, is off. The four others move up in their order and Phaser's 0.25
    // goes to slot 5, where nothing audible is lost.
    std::map<std::string, float> phaserOff = inOrder;
    phaserOff["Phaser On/Off"] = 0.0f;
    PresetData reorder = RulePreset(14, phaserOff);
    RuleRun reorderRun;
    reorderRun.Run(reorder);
    EXPECT_EQ(
        reorderRun.Advice(),
        (Lines{"[Gorsel] Patch - FX 5 active will not be accessible on Halvec - please reorder your fx."}));
    EXPECT_EQ(reorder.paramValues.at("FX 1"), 0.0f);
    EXPECT_EQ(reorder.paramValues.at("FX 2"), 0.5f);
    EXPECT_EQ(reorder.paramValues.at("FX 3"), 0.75f);
    EXPECT_EQ(reorder.paramValues.at("FX 4"), 1.0f);
    EXPECT_EQ(reorder.paramValues.at("FX 5"), 0.25f);
    EXPECT_TRUE(reorderRun.error.entries.empty());
    EXPECT_TRUE(reorderRun.modified);

    // 0.3 lies between Phaser and Chorus and matches neither, so the slot is reported under its
    // own code and not among the guideline lines.
    std::map<std::string, float> odd = inOrder;
    odd["FX 2"] = 0.3f;
    PresetData unknown = RulePreset(14, odd);
    RuleRun unknownRun;
    unknownRun.Run(unknown);
    EXPECT_EQ(unknownRun.advice.Of(C::kEffectSlotValue).size(), 1u);
    EXPECT_EQ(unknownRun.advice.Of(C::kEffectSlotValue).at(0).message, "[Gorsel] Patch");

    // Flanger now sits in slots 1 and 2 and Chorus in none. Slot 5 is still active, so a reorder
    // is tried, but it collects six values and ends in the algorithm error.
    std::map<std::string, float> twice = inOrder;
    twice["FX 2"] = 0.0f;
    twice["FX 3"] = 0.25f;
    twice["Phaser On/Off"] = 0.0f;
    PresetData doubled = RulePreset(14, twice);
    RuleRun doubledRun;
    doubledRun.Run(doubled);
    EXPECT_EQ(doubledRun.error.Of(C::kRuleAlgorithm).size(), 1u);
}

TEST(InstrumentGuidelineRulesTest, SectionVolumesVoicesEqualizerAndPlayerMacros)
{
    // Cello plays while its level is 0, so the bass section is repaired; the upper section has a
    // level of 0.7 and gives no line.
    PresetData strings =
        RulePreset(12, {{"Cello", 0.2f}, {"Bass Volume", 0.0f}, {"Upper Volume", 0.7f}, {"Violin", 1.0f}});
    RuleRun stringsRun;
    stringsRun.Run(strings);
    ASSERT_EQ(stringsRun.Advice().size(), 1u);
    EXPECT_EQ(strings.paramValues.at("Bass Volume"), 0.5f);
    EXPECT_EQ(strings.paramValues.at("Cello"), 0.0f);
    // The stored entry still has Cello at 0.2, which shows that the report was made before the
    // repair.
    EXPECT_EQ(stringsRun.advice.Of(C::kGuideline).at(0).preset.paramValues.at("Cello"), 0.2f);

    PresetData voices = RulePreset(26);
    voices.children.resize(10);
    // Index 1 is empty when index 4 turns out to be defined, which logs the warning. From index 5
    // on, the latest empty voice is 5, outside the first four, so no second line follows.
    for (size_t i = 0; i < 10; ++i)
        voices.children[i].name = (i == 1 || i == 5) ? "Empty" : "Voice";
    testing::LogCapture log({"common"}, kLogWarning);
    RuleRun voicesRun;
    voicesRun.Run(voices);
    EXPECT_EQ(log.Matching("There is an empty slot on the 4 first slot").size(), 1u);
    // Ten voices less two empty ones make eight, which the faders can just cover. Naming index 1
    // below raises this to nine and brings the advice.
    EXPECT_TRUE(voicesRun.advice.entries.empty());
    voices.children[1].name = "Voice";
    RuleRun nineRun;
    nineRun.Run(voices);
    EXPECT_EQ(nineRun.Advice().size(), 1u);

    // Band 1 is off but already has the default Q, band 2 is in use and keeps 0.3, and band 3 has
    // the unused gain 0.5, so only its Q is reset.
    PresetData keldra = RulePreset(28, {{"Equalizer Low Shelf Active", 1.0f},
                                        {"Equalizer High Shelf Active", 1.0f},
                                        {"Equalizer Band 1 Q", 0.1f},
                                        {"Equalizer Band 2 Gain", 0.7f},
                                        {"Equalizer Band 2 Active", 1.0f},
                                        {"Equalizer Band 2 Q", 0.3f},
                                        {"Equalizer Band 3 Gain", 0.5f},
                                        {"Equalizer Band 3 Q", 0.3f}});
    RuleRun keldraRun;
    keldraRun.Run(keldra);
    EXPECT_EQ(keldraRun.Advice(),
              (Lines{"[Ambrel Piano] Patch - Bad Equalizer Band 3 Q default value -> set to 0.1f."}));
    EXPECT_EQ(keldra.paramValues.at("Equalizer Band 2 Q"), 0.3f);
    EXPECT_EQ(keldra.paramValues.at("Equalizer Band 3 Q"), 0.1f);

    PresetData player = RulePreset(60, {{"FX1_OnOff", 0.0f}, {"MasterReverb_OnOff", 1.0f}});
    player.paramTexts["__Macro1_Name"] = "Bright";
    player.paramTexts["__Macro2_Name"] = "Wide";
    // The explicit length keeps the zero bytes; without it the string would end after the first
    // byte.
    player.paramTexts["_Slot1_Macro2_Mapped3"] = std::string("\x02\0\0\0", 4);
    RuleRun playerRun;
    playerRun.Run(player);
    EXPECT_EQ(playerRun.Advice(),
              (Lines{"[Halvec] Patch - Macro 1 has a defined name but no assigned paramaters.",
                     "[Halvec] Patch - : FX1_OnOff is OFF."}));
    // A switch the preset lacks is neither reported as off nor added.
    EXPECT_EQ(player.paramValues.count("FX2_OnOff"), 0u);
}

TEST(InstrumentGuidelineRulesTest, MorvPresetsNeedTheWheelBothEffectsAndEnoughVoices)
{
    const std::map<std::string, float> finished = {{"Modulations_Dst30_Src8_Amount", 0.75f},
                                                   {"FX1_ModuleType", 0.25f},
                                                   {"FX2_ModuleType", 0.5f},
                                                   {"Polyphony", 1.0f}};
    PresetData good = RulePreset(51, finished);
    RuleRun goodRun;
    goodRun.Run(good);
    EXPECT_TRUE(goodRun.error.entries.empty());
    EXPECT_TRUE(goodRun.advice.entries.empty());
    // Comparing the whole map shows that this instrument's rule adds no zeros for the values it
    // finds missing.
    EXPECT_EQ(good.paramValues, finished);

    std::map<std::string, float> bare = finished;
    // Turns the route off although its amount stays at 0.75, so the wheel counts as unassigned.
    bare["Modulations_Dst30_Src8_Activated"] = 0.0f;
    bare["FX2_ModuleType"] = 0.0f;
    bare["FX1_Bypass"] = 1.0f;
    PresetData missing = RulePreset(51, bare);
    RuleRun missingRun;
    missingRun.Run(missing);
    EXPECT_EQ(missingRun.Errors(), (Lines{"[Morv] Patch (failed). : Modwheel is not assigned.",
                                          "[Morv] Patch (failed). : FX 1 is bypassed.",
                                          "[Morv] Patch (failed). : No FX is selected on slot 2."}));

    struct Voices
    {
        float polyphony;
        float unisonVoices;
        float unisonOn;
        Lines advice;
    };
    // Polyphony 0.35 gives 3.5, so index 3 and 4 voices; unison 0.4 gives 4 and 0.6 gives 5, hence
    // the suggested 4 * 5 = 20. At 0.9 the index is 9 and the rule ends before comparing.
    // Not-a-number must come out as 1 voice, not as an undefined index.
    const Voices cases[] = {
        {0.35f,
         0.4f,
         0.0f,
         {"[Morv] Patch - Poly and unison are equal to 4. Maybe switch to 8/8 configuration."}},
        {0.35f, 0.4f, 1.0f, {}},
        {0.35f,
         0.6f,
         0.0f,
         {"[Morv] Patch - Uni = 5 and poly = 4. You should consider changing the poly to 20."}},
        {0.9f, 1.0f, 0.0f, {}},
        {std::numeric_limits<float>::quiet_NaN(),
         1.0f,
         0.0f,
         {"[Morv] Patch - Uni = 8 and poly = 1. You should consider changing the poly to 8."}},
    };
    for (const Voices& check : cases)
    {
        SCOPED_TRACE(check.polyphony);
        std::map<std::string, float> values = finished;
        values["Polyphony"] = check.polyphony;
        values["UnisonNb"] = check.unisonVoices;
        values["UnisonOn"] = check.unisonOn;
        PresetData preset = RulePreset(51, values);
        RuleRun run;
        run.Run(preset);
        EXPECT_EQ(run.Advice(), check.advice);
    }

    // Templates a bank starts from are no finished sounds.
    for (const char* name : {"Default", "Init"})
    {
        // Has no values at all, so without the exemption it would fail for the wheel and for both
        // effect slots.
        PresetData blank = RulePreset(51);
        blank.id.name = name;
        blank.id.isInitPreset = std::string(name) == "Init" ? 1 : -1;
        RuleRun blankRun;
        blankRun.Run(blank);
        EXPECT_TRUE(blankRun.error.entries.empty()) << name;
    }
}

TEST(InstrumentGuidelineRulesTest, OlvaneParameterFamilies)
{
    // Builds a new preset on each call, so a case can remove or change values without affecting
    // the next one.
    const auto finished = []
    {
        PresetData preset = RulePreset(22);
        preset.id.instrumentVersion = "3.2.0";
        for (const char* name : {"Highlight_Cutoff", "Highlight_Res", "Highlight_Drive"})
            preset.paramTexts[name] = "1";
        preset.paramValues["Modulations_Filter_MW_Amount"] = 0.0f;
        for (int macro = 1; macro <= 4; ++macro)
            preset.paramValues["Modulations_Osc_Macro " + std::to_string(macro) + "_Amount"] = 0.5f;
        preset.paramValues["FX1_ModuleType"] = 0.2f;
        preset.paramValues["FX2_ModuleType"] = 0.4f;
        return preset;
    };
    PresetData good = finished();
    RuleRun goodRun;
    goodRun.Run(good);
    EXPECT_TRUE(goodRun.error.entries.empty());
    EXPECT_TRUE(goodRun.advice.entries.empty());

    // The added side chain and VCA values must bring no further failures: without a version, the
    // missing version is the only error expected.
    PresetData unversioned = finished();
    unversioned.id.instrumentVersion.clear();
    unversioned.paramValues["Modulations_Lfo_SideChain"] = 0.1f;
    unversioned.paramValues["VCA_Source"] = 0.1f;
    RuleRun unversionedRun;
    unversionedRun.Run(unversioned);
    EXPECT_EQ(unversionedRun.Errors(),
              (Lines{"[Olvane] Patch (failed). ERROR : No Olvane version in the preset."}));

    struct Decode
    {
        const char* version;
        bool wheel;
    };
    // The direct wheel amount is erased, leaving 22.5/31 as the candidate. Only for "3.2.0" is it
    // expected to count as the wheel, which shows as empty advice.
    for (const Decode& check : {Decode{"3.2.0", true}, Decode{"2.9", false}, Decode{"10.0", false}})
    {
        SCOPED_TRACE(check.version);
        PresetData preset = finished();
        preset.id.instrumentVersion = check.version;
        preset.paramValues.erase("Modulations_Filter_MW_Amount");
        preset.paramValues["CombinateA_Source"] = 22.5f / 31.0f;
        RuleRun run;
        run.Run(preset);
        EXPECT_EQ(run.Advice().empty(), check.wheel);
    }

    PresetData sparse = RulePreset(22);
    sparse.id.instrumentVersion = "1.0";
    // Nine highlighted parameters are one more than the upper limit of eight.
    for (int i = 0; i < 9; ++i)
        sparse.paramTexts["Highlight_" + std::to_string(i)] = "1";
    // A name far longer than any pattern engine could walk.
    sparse.paramValues["Modulations_" + std::string(100000, 'x') + "_MW_Amount"] = 0.0f;
    // The expected list has no line about the wheel, so these very long names still have to be
    // taken into account.
    sparse.paramValues["Modulations_" + std::string(100000, 'y') + "_SideChain"] = 18.5f / 26.0f;
    RuleRun sparseRun;
    sparseRun.Run(sparse);
    EXPECT_EQ(
        sparseRun.Advice(),
        (Lines{"[Olvane] Patch - : Invalid number (2-8) of highlighted parameters. Current: 9.",
               "[Olvane] Patch - : Macro1 is not assigned.", "[Olvane] Patch - : Macro2 is not assigned.",
               "[Olvane] Patch - : Macro3 is not assigned.", "[Olvane] Patch - : Macro4 is not assigned.",
               "[Olvane] Patch - : Invalid FX configuration."}));

    // Has no version, highlights or effects, yet gives no advice because of its name.
    PresetData named = RulePreset(22);
    named.id.name = "Default";
    RuleRun namedRun;
    namedRun.Run(named);
    EXPECT_TRUE(namedRun.advice.entries.empty());
}

TEST(InstrumentGuidelineRulesTest, MissingValuesReadByARuleAreAddedAsZero)
{
    PresetData preset =
        RulePreset(4, {{"SUSTAIN_TIME", 1.0f}, {"PEDALE_SUSTAIN_ON", 1.0f}, {"ON_CHORUS", 1.0f}});
    RuleRun run;
    run.Run(preset);
    EXPECT_EQ(preset.paramValues.at("VST3_CtrlModWheel"), 0.0f);
    // TYPE_CHORUS stays absent because no rule reads it here, with ON_CHORUS at 1: values are
    // added when read, not in advance.
    EXPECT_EQ(preset.paramValues.count("TYPE_CHORUS"), 0u);
    // Other instruments' rules leave the preset alone.
    PresetData other = RulePreset(2, {{"A", 0.5f}});
    run.Run(other);
    EXPECT_EQ(other.paramValues.size(), 1u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
