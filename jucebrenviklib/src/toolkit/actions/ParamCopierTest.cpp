/*
 * Exercises the copier against a model of four blocks, mostly through its slots and recorded
 * signals. The fixture fills the model, and a test then obtains its copier either from XML through
 * BuildCopier or directly through MakeCopier, which allows a preset manager to be passed in. Both
 * connect Watch to the four signals, so TakeSignals shows what an action emitted and in which
 * order. Since each parameter starts with a value derived from its id, comparing Block with
 * Original tells which block a value came from.
 */
#include "jucebrenviklib/src/toolkit/actions/ParamCopier.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Four blocks of five parameters: selectors Sel1 .. Sel4 (ids 90 .. 93),
// block k element j at id 100 + 10k + j (named "P" + id), Target (id 200)
// with the items None, B1 .. B4. Every parameter starts at its own id / 1000.
class ParamCopierTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    ParamCopierTest()
    {
        for (uint32_t k = 0; k < 4; ++k)
        {
            model.parameters[90 + k] = {"Sel" + std::to_string(k + 1), 0.0f, {}, {}, false};
            for (uint32_t j = 0; j < 5; ++j)
            {
                const uint32_t id = 100 + 10 * k + j;
                model.parameters[id] = {
                    "P" + std::to_string(id), static_cast<float>(id) / 1000.0f, {}, {}, false};
            }
        }
        model.parameters[200] = {"Target", 0.0f, {"None", "B1", "B2", "B3", "B4"}, {}, false};
        model.writable = true;
        Watch();
    }

    // Declares selectors_count="4" whatever selectors is, so that a differing number produces a
    // faulty element. Returns the build error, which is empty on success; only then is there a
    // copier to watch.
    std::string BuildCopier(const std::string& attributes, int selectors = 4)
    {
        std::string params;
        for (int k = 1; k <= selectors; ++k)
            params += "<multiple_params param=\"Sel" + std::to_string(k) + "\"/>";
        params += R"(<multiple_params param="P100"/><multiple_params param="P104"/>)"
                  R"(<multiple_params param="Target"/>)";
        const std::string error = Build("", R"(<param_copier title="c" selectors_count="4" jump="5" )" +
                                                attributes + ">" + params + "</param_copier>");
        if (error.empty())
            Watch();
        return error;
    }

    // Constructs a copier over the same layout with settings.
    void MakeCopier(ParamCopier::Settings settings, IPresetManager* presetManager)
    {
        // An empty build provides the shared generator that the constructor below needs.
        Build("", "");
        // The constructor takes the list already expanded, so the selector, block and target order
        // that Create would produce is repeated by hand here.
        std::vector<uint32_t> ids{90, 91, 92, 93};
        for (uint32_t k = 0; k < 4; ++k)
            for (uint32_t j = 0; j < 5; ++j)
                ids.push_back(100 + 10 * k + j);
        ids.push_back(200);
        settings.selectorCount = 4;
        settings.blockSize = 5;
        own =
            std::make_unique<ParamCopier>("c", builder->GetShared().mGenerator, ids, settings, presetManager);
        Watch();
    }

    // A copier made by MakeCopier takes precedence over one built from XML, so a test that uses
    // own gets that one until it is reset.
    ParamCopier& Copier() { return own != nullptr ? *own : Get<ParamCopier>("c"); }
    // Sets as many selectors as there are values, starting with Sel1. Values between 0 and 1 are
    // useful here because copy and paste judge them differently.
    void Select(std::vector<float> selectors)
    {
        for (uint32_t k = 0; k < selectors.size(); ++k)
            model.parameters.at(90 + k).value = selectors[k];
    }
    // Five items spread over 0 to 1 lie 0.25 apart, so item 2 is stored as 0.5.
    void Target(int item) { model.parameters.at(200).value = static_cast<float>(item) / 4.0f; }
    // The values of block k.
    std::vector<float> Block(uint32_t k)
    {
        std::vector<float> values;
        for (uint32_t j = 0; j < 5; ++j)
            values.push_back(model.parameters.at(100 + 10 * k + j).value);
        return values;
    }
    // The starting values of block k, computed anew from the ids and so unaffected by pastes:
    // block 2 begins with 0.120.
    std::vector<float> Original(uint32_t k)
    {
        std::vector<float> values;
        for (uint32_t j = 0; j < 5; ++j)
            values.push_back(static_cast<float>(100 + 10 * k + j) / 1000.0f);
        return values;
    }
    // Hands over the recorded signals and empties the list, so the next check sees only what came
    // after this call.
    std::vector<std::string> TakeSignals() { return std::exchange(signals, {}); }

    std::unique_ptr<ParamCopier> own;
    std::vector<std::string> signals;

private:
    void Watch()
    {
        // Returns early while no copier exists under either route, as Copier() would have nothing
        // to refer to.
        if (builder == nullptr || (own == nullptr && builder->GetShared().mActions.count("c") == 0))
            return;
        // The block number is appended to the name, so a copy of block 2 is recorded as
        // "CopySignal2". The signals without an argument are recorded by name alone.
        for (const char* name : {"CopySignal", "PasteSignal"})
            testing::ConnectSignal<void(int)>(
                Copier(), name, [this, name](int block) { signals.push_back(name + std::to_string(block)); });
        for (const char* name : {"CopySignalVoid", "PasteSignalVoid"})
            testing::ConnectSignal<void()>(Copier(), name, [this, name] { signals.push_back(name); });
    }
};

TEST_F(ParamCopierTest, BlocksAreLaidOutFromTheFirstBlockAndTheJump)
{
    ASSERT_EQ(BuildCopier(""), "");
    const std::vector<ParamControllerEntry>& entries = Copier().GetEntries();
    // 4 selectors, 4 * 5 block elements and 1 target.
    ASSERT_EQ(entries.size(), 25u);
    EXPECT_EQ(Copier().GetBlockSize(), 5);
    for (int32_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ(entries[static_cast<size_t>(k)].paramId, 90 + k);
        for (int32_t j = 0; j < 5; ++j)
            EXPECT_EQ(entries[static_cast<size_t>(4 + k * 5 + j)].paramId, 100 + 10 * k + j);
    }
    EXPECT_EQ(entries.back().paramId, 200);
}

TEST_F(ParamCopierTest, DeclarationFaultsAreRefused)
{
    // Three selectors make 3 + 3 = 6 parameters and five make 8, while the declared count of four
    // requires 7.
    EXPECT_NE(BuildCopier("", 3).find("[ParamCopier] invalid number of parameters :6"), std::string::npos);
    EXPECT_NE(BuildCopier("", 5).find("[ParamCopier] invalid number of parameters :8"), std::string::npos);
    // A reversed first block would make the blocks overlap.
    const std::string reversed =
        Build("", R"(<param_copier title="c" selectors_count="1"><multiple_params param="Sel1"/>)"
                  R"(<multiple_params param="P104"/><multiple_params param="P100"/>)"
                  R"(<multiple_params param="Target"/></param_copier>)");
    EXPECT_NE(reversed.find("[ParamCopier] invalid block range"), std::string::npos) << reversed;
}

TEST_F(ParamCopierTest, CopyTakesTheBlocksSelectedAtExactlyOne)
{
    ASSERT_EQ(BuildCopier(R"(not-empty="1")"), "");
    // The 0.5 of block 1 is not exactly one, so the clipboard receives blocks 0 and 2, in that
    // order.
    Select({1.0f, 0.5f, 1.0f, 0.0f});
    testing::CallSlot(Copier(), "Copy");
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"CopySignal0", "CopySignal2", "CopySignalVoid"}));
    EXPECT_EQ(Copier().GetClipboardBlockCount(), 2);

    // Two blocks pasted at block 2 write blocks 2 and 3, never past the last.
    Target(2);
    testing::CallSlot(Copier(), "Paste");
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"PasteSignal2", "PasteSignal3", "PasteSignalVoid"}));
    EXPECT_EQ(Block(2), Original(0));
    // Block 3 gets what block 2 held when it was copied, although the same paste has just
    // overwritten block 2.
    EXPECT_EQ(Block(3), Original(2));
    EXPECT_EQ(Block(1), Original(1));

    // The clipboard survives a paste.
    Target(3);
    testing::CallSlot(Copier(), "Paste");
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"PasteSignal3", "PasteSignalVoid"}));
    EXPECT_EQ(Block(3), Original(0));
}

TEST_F(ParamCopierTest, TheTargetsFirstItemIsNoBlockUnlessNotEmpty)
{
    ASSERT_EQ(BuildCopier(""), "");
    Select({0.0f, 1.0f, 0.0f, 0.0f});
    testing::CallSlot(Copier(), "Copy");
    TakeSignals();
    // Item 0 means block -1, and a single copied block would cover only that position. Nothing is
    // written, yet the paste still reports its end.
    Target(0);
    testing::CallSlot(Copier(), "Paste");
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"PasteSignalVoid"}));

    // The target stays on item 0. Two copied blocks now cover positions -1 and 0, so block 0
    // receives the second of them, the copy of block 1.
    Select({1.0f, 1.0f, 0.0f, 0.0f});
    testing::CallSlot(Copier(), "Copy");
    TakeSignals();
    testing::CallSlot(Copier(), "Paste");
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"PasteSignal0", "PasteSignalVoid"}));
    EXPECT_EQ(Block(0), Original(1));
}

TEST_F(ParamCopierTest, PasteInSelectedWritesTheFirstClipboardBlockIntoEverySelectedBlock)
{
    ASSERT_EQ(BuildCopier(R"(paste-in-selected="1")"), "");
    testing::CallSlot(Copier(), "CopyAtIndex", 3);
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"CopySignal3", "CopySignalVoid"}));
    // For pasting, 0.5 counts as selected. The target item and the index 3 passed to the slot both
    // have no influence in this mode.
    Select({0.5f, 0.0f, 1.0f, 0.0f});
    Target(4);
    testing::CallSlot(Copier(), "PasteAtIndex", 3);
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"PasteSignal0", "PasteSignal2", "PasteSignalVoid"}));
    EXPECT_EQ(Block(0), Original(3));
    EXPECT_EQ(Block(1), Original(1));
    EXPECT_EQ(Block(2), Original(3));
}

TEST_F(ParamCopierTest, AnEmptyClipboardPastesNothing)
{
    ASSERT_EQ(BuildCopier(R"(paste-in-selected="1")"), "");
    // No selector is set, so the copy leaves the clipboard empty but still emits its closing
    // signal.
    testing::CallSlot(Copier(), "Copy");
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"CopySignalVoid"}));
    Select({1.0f, 1.0f, 1.0f, 1.0f});
    testing::CallSlot(Copier(), "Paste");
    // Paste stays silent with an empty clipboard, while PasteAtIndex below signals its end without
    // writing anything.
    EXPECT_TRUE(TakeSignals().empty());
    testing::CallSlot(Copier(), "PasteAtIndex", 0);
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"PasteSignalVoid"}));
    EXPECT_EQ(Block(0), Original(0));

    // A block that does not exist copies nothing and signals nothing.
    for (int block : {-1, 4})
        testing::CallSlot(Copier(), "CopyAtIndex", block);
    EXPECT_TRUE(TakeSignals().empty());
    EXPECT_EQ(Copier().GetClipboardBlockCount(), 0);
}

TEST_F(ParamCopierTest, CopyAsResetTakesTheDefaultsOfResettableParameters)
{
    ASSERT_EQ(BuildCopier(R"(reset="1")"), "");
    // Only element 1 is resettable, so it alone takes its default of 0.75 and the other four keep
    // their current values.
    model.parameters.at(101).resettable = true;
    model.parameters.at(101).defaultValue = 0.75f;
    std::vector<float> expected = Original(0);
    expected[1] = 0.75f;
    // With reset="1" the plain slot behaves like the AsReset one. Each copy clears the clipboard
    // first, so the second pass compares five values again and not ten.
    for (const char* slot : {"CopyAtIndex", "CopyAtIndexAsReset"})
    {
        testing::CallSlot(Copier(), slot, 0);
        EXPECT_EQ(Copier().GetClipboardValues(), expected) << slot;
    }
    Select({1.0f, 0.0f, 0.0f, 0.0f});
    testing::CallSlot(Copier(), "CopyAsReset");
    EXPECT_EQ(Copier().GetClipboardValues(), expected);
}

TEST_F(ParamCopierTest, DataBlocksAreCopiedUpToTheLimit)
{
    for (uint32_t k = 0; k < 4; ++k)
        for (uint32_t j = 0; j < 5; ++j)
        {
            testing::ViewParameterModel::Parameter& parameter = model.parameters.at(100 + 10 * k + j);
            parameter.isData = true;
            // The first element of each block has exactly the largest allowed size, which must
            // still be accepted. The fill letter identifies the block: 'a' for block 0, 'b' for
            // block 1.
            parameter.data = std::string(j == 0 ? 1280 : 3, static_cast<char>('a' + k));
        }
    ASSERT_EQ(BuildCopier(R"(is_data="1")"), "");
    testing::CallSlot(Copier(), "CopyAtIndex", 0);
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"CopySignal0", "CopySignalVoid"}));
    EXPECT_EQ(Copier().GetClipboardData().at(0).size(), 1280u);

    // One byte more makes 1281 and exceeds the limit, so the copy of block 0 fails with a log
    // entry and without signals.
    model.parameters.at(100).data.push_back('a');
    {
        Brenvik::testing::LogCapture log;
        testing::CallSlot(Copier(), "CopyAtIndex", 0);
        EXPECT_EQ(log.Matching("[Param Copier] : param data is bigger than max allowed : 1281").size(), 1u);
    }
    EXPECT_TRUE(TakeSignals().empty());

    // The interrupted block is dropped whole: block 1 stays clipboard block 0.
    Select({1.0f, 1.0f, 0.0f, 0.0f});
    testing::CallSlot(Copier(), "Copy");
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"CopySignal1", "CopySignalVoid"}));
    ASSERT_EQ(Copier().GetClipboardBlockCount(), 1);
    // Without not-empty, item 3 names block 2, whose ids start at 120.
    Target(3);
    testing::CallSlot(Copier(), "Paste");
    EXPECT_EQ(model.parameters.at(120).data, std::string(1280, 'b'));
    EXPECT_EQ(model.parameters.at(124).data, "bbb");
}

TEST_F(ParamCopierTest, PasteFirstAndLastBracketOneNamedUndoStep)
{
    struct Case
    {
        const char* pattern;
        bool notEmpty;
        int item;
        const char* name;
    };
    // The number is the target block plus one. Item 1 with notEmpty is block 1 and reads as 2;
    // item 0 without it is block -1 and reads as 0. An empty pattern falls back to the copier's
    // name "c".
    const Case cases[] = {
        {"Paste @ here", true, 1, "begin Paste 2 here"},
        {"Paste @ to @", true, 2, "begin Paste 3 to @"},
        {"Paste", true, 2, "begin Paste"},
        {"", true, 2, "begin c"},
        {"Paste @", false, 0, "begin Paste 0"},
    };
    for (const Case& c : cases)
    {
        testing::RecordingUndoPresetManager presetManager;
        ParamCopier::Settings settings;
        settings.transactionName = c.pattern;
        settings.notEmpty = c.notEmpty;
        MakeCopier(settings, &presetManager);
        Target(c.item);
        // Opened and closed even with nothing to paste.
        testing::CallSlot(Copier(), "PasteFirst");
        EXPECT_TRUE(presetManager.undo.IsTransactionOpen()) << c.pattern;
        testing::CallSlot(Copier(), "PasteLast");
        EXPECT_EQ(presetManager.undo.calls, (std::vector<std::string>{c.name, "end"})) << c.pattern;
        // The copier holds a plain pointer to presetManager, which ends with this loop pass, so
        // the copier has to go first.
        own.reset();
    }

    // Pastes between the two join the one step.
    testing::RecordingUndoPresetManager presetManager;
    ParamCopier::Settings settings;
    settings.notEmpty = true;
    MakeCopier(settings, &presetManager);
    testing::CallSlot(Copier(), "CopyAtIndex", 0);
    Target(1);
    TakeSignals();
    for (const char* slot : {"PasteFirst", "Paste", "Paste", "PasteLast"})
        testing::CallSlot(Copier(), slot);
    EXPECT_EQ(presetManager.undo.calls, (std::vector<std::string>{"begin c", "end"}));
    // All four slots paste once, and each paste emits "PasteSignal1" and "PasteSignalVoid".
    EXPECT_EQ(TakeSignals().size(), 8u);
    own.reset();

    // Without an undo system the paste still happens.
    MakeCopier({}, nullptr);
    testing::CallSlot(Copier(), "CopyAtIndex", 0);
    // Default settings leave notEmpty off, so item 2 names block 1.
    Target(2);
    testing::CallSlot(Copier(), "PasteFirst");
    testing::CallSlot(Copier(), "PasteLast");
    EXPECT_EQ(Block(1), Original(0));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
