/*
 * Drives the note curve editor through a fake parameter model and checks what it stores, shows and
 * paints. Each test puts a block into the model, builds the widget from XML with Build, then
 * either calls the editor's edit methods or changes the model and calls ParamChanged, as a host
 * would. Results are read back from the model's data, from its call log and from the editor's
 * accessors. Build has to run before editor is used, and it empties the call log so that only
 * later writes count.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/NoteCurveEditor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeWidgetsTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using EnvelopeTesting::EnvelopeParam;
using EnvelopeTesting::EnvelopeTestBuilder;
using Block = NoteCurveEditor::CurveBlock;

// Ids start at 1 while positions start at 0, so each id is its position plus one: block position
// 128 is id 129.
constexpr uint32_t kNoteCurveBlockId = 129;
constexpr uint32_t kNoteCurveTableId = 130;

// A size below the block's cuts it off, as a truncated preset would; a larger one is padded with
// zeros.
std::vector<uint8_t> NoteCurveBytes(const Block& block, size_t size = sizeof(Block))
{
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), &block, std::min(size, sizeof(Block)));
    return bytes;
}

// Notes 0-127 are ids 1-128, the curve block 129, the note table 130; the
// editor is 254 x 200, so note k sits at x = 2k.
class NoteCurveEditorTest : public ::testing::Test,
                            protected EnvelopeTesting::EnvelopeEditorRig<NoteCurveEditor>
{
protected:
    NoteCurveEditorTest()
    {
        for (uint32_t k = 0; k < 128; ++k)
            model.params[k + 1] = EnvelopeParam("Note" + std::to_string(k), 0.0f);
        model.params[kNoteCurveBlockId] = EnvelopeParam("Curve", 0.0f);
        model.params[kNoteCurveBlockId].dataSize = sizeof(Block);
        model.params[kNoteCurveTableId] = EnvelopeParam("Table", 0.0f);
        // Room for 128 floats of 4 bytes.
        model.params[kNoteCurveTableId].dataSize = 512;
        // Bottom left, top middle, half way at the right.
        Block block;
        // Fields not set here are 0, which puts point 0 at the left edge and point 1 at the top.
        block.count = 3;
        block.x[1] = 0.5f;
        block.x[2] = 1.0f;
        block.y[0] = 1.0f;
        block.y[2] = 0.5f;
        SetBlock(NoteCurveBytes(block));
        root.setBounds(0, 0, 300, 300);
    }
    ~NoteCurveEditorTest() override { root.ClearRecordedChildren(); }

    void SetBlock(std::vector<uint8_t> bytes) { model.params[kNoteCurveBlockId].data = std::move(bytes); }
    // Builds the widget with the first paramCount parameters and returns the builder's error text,
    // empty on success. The editor pointer is null when no component of that name and type was
    // built. It can be called repeatedly in one test; each call replaces the builder and its
    // widgets.
    std::string Build(const std::string& attributes = "", size_t paramCount = 130)
    {
        std::string params;
        for (uint32_t id = 1; id <= paramCount; ++id)
            params += "<multiple_params param=\"" + model.params[id].name + "\"/>";
        root.ClearRecordedChildren();
        builder = std::make_unique<EnvelopeTestBuilder>(root, model);
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><notecurveeditor title=\"n\" x=\"0\" y=\"0\" "
            "w=\"254\" h=\"200\" segment-color=\"ff20c0ff\" max-points=\"8\" max-tension=\"10\" " +
                attributes + ">" + params + "</notecurveeditor></components></rootnode>");
        builder->BuildUI(main);
        editor = dynamic_cast<NoteCurveEditor*>(builder->FindComponent("n"));
        // Drops whatever the build itself caused, so that DataWrites starts from nothing.
        model.calls.clear();
        return builder->GetLastError();
    }
    Block StoredBlock() const
    {
        Block block;
        const std::vector<uint8_t>& bytes = model.params.at(kNoteCurveBlockId).data;
        // Data shorter than the block leaves the remaining fields at their defaults.
        std::memcpy(&block, bytes.data(), std::min(bytes.size(), sizeof(Block)));
        return block;
    }
    std::vector<float> StoredTable() const
    {
        const std::vector<uint8_t>& bytes = model.params.at(kNoteCurveTableId).data;
        std::vector<float> table(bytes.size() / sizeof(float));
        std::memcpy(table.data(), bytes.data(), table.size() * sizeof(float));
        return table;
    }
    // The sizes of the data writes after the build, by parameter id.
    std::vector<std::string> DataWrites() const
    {
        std::vector<std::string> writes;
        for (const std::string& call : model.calls)
            if (call.rfind("data ", 0) == 0)
            {
                const size_t colon = call.find(':');
                // A logged write has the id after "data " and one character per byte after the
                // colon, so a table write with 512 characters there becomes "130:512".
                writes.push_back(call.substr(5, colon - 5) + ":" + std::to_string(call.size() - colon - 1));
            }
        return writes;
    }
};

TEST_F(NoteCurveEditorTest, DraggingAPointWritesTheBlockAndTheNoteTable)
{
    ASSERT_EQ(Build(), "");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetActiveCount(), 3);
    DraggablePoint& middle = *editor->GetPoints()[1];
    // Taken before the drag, since the point's bounds change with it.
    const juce::Point<int> centre = middle.getBounds().getCentre();
    editor->PointDragged(
        middle, 1, centre + juce::Point<int>(0, 50),
        EnvelopeTesting::MouseAt(*editor, static_cast<float>(centre.x), static_cast<float>(centre.y + 50)));
    const std::vector<std::string> writes = DataWrites();
    ASSERT_FALSE(writes.empty());
    // The table comes last because SaveGuiData writes the block before it: 128 floats make 512
    // bytes.
    EXPECT_EQ(writes.back(), "130:512");
    EXPECT_NE(std::find(writes.begin(), writes.end(), "129:384"), writes.end());
    const Block block = StoredBlock();
    EXPECT_EQ(block.count, 3u);
    // The end point was not dragged, so its values must come back exactly and not through a
    // rounded pixel position.
    EXPECT_EQ(block.x[2], 1.0f);
    // Lower on screen is a larger stored y.
    EXPECT_GT(block.y[1], 0.2f);
    EXPECT_EQ(block.y[2], 0.5f);
    EXPECT_EQ(StoredTable().size(), 128u);
}

// The bend handles of the segments a dragged point changes follow it at
// once, to where a rebuild of the same curve puts them.
TEST_F(NoteCurveEditorTest, ADraggedPointTakesTheBendHandlesAlong)
{
    Block bent;
    bent.count = 3;
    bent.x[1] = 0.5f;
    bent.x[2] = 1.0f;
    bent.y[0] = 1.0f;
    bent.y[2] = 0.5f;
    // Bends of opposite sign put both handles off the straight line, so a handle left behind would
    // show up in the comparison.
    bent.bend[0] = 4.0f;
    bent.bend[1] = -3.0f;
    SetBlock(NoteCurveBytes(bent));
    ASSERT_EQ(Build(), "");
    ASSERT_NE(editor, nullptr);
    DraggablePoint& middle = *editor->GetPoints()[1];
    const juce::Point<int> to = middle.getBounds().getCentre() + juce::Point<int>(20, 60);
    editor->PointDragged(
        middle, 1, to, EnvelopeTesting::MouseAt(*editor, static_cast<float>(to.x), static_cast<float>(to.y)));
    const auto handles = [this]
    {
        std::vector<juce::Rectangle<int>> bounds;
        // One handle fewer than points; entries beyond the active segments are left out.
        for (int32_t s = 0; s + 1 < editor->GetActiveCount(); ++s)
            bounds.push_back(editor->GetSegmentHandles()[static_cast<size_t>(s)]->getBounds());
        return bounds;
    };
    const std::vector<juce::Rectangle<int>> dragged = handles();
    ASSERT_EQ(dragged.size(), 2u);
    // The block the drag has just stored is fed back, so the rebuild starts from the same curve
    // and must give the same bounds.
    SetBlock(model.params.at(kNoteCurveBlockId).data);
    editor->ParamChanged(kNoteCurveBlockId);
    const std::vector<juce::Rectangle<int>> rebuilt = handles();
    // Compared as text so that a failure prints the rectangles.
    for (size_t s = 0; s < dragged.size(); ++s)
        EXPECT_EQ(dragged[s].toString(), rebuilt[s].toString()) << "segment " << s;
}

TEST_F(NoteCurveEditorTest, NoteTableFollowsTheCurveBetweenTheFirstAndLastAnchor)
{
    ASSERT_EQ(Build(), "");
    ASSERT_NE(editor, nullptr);
    const std::array<float, 128> table = editor->ComputeNoteTable();
    // Adds the same 16 pixels to a point's corner as ComputeNoteTable, so both measure from the
    // same spot.
    const auto anchorX = [this](size_t i) { return editor->GetPoints()[i]->getX() + 16; };
    const auto anchorTable = [this](size_t i)
    { return 1.0f - static_cast<float>(editor->GetPoints()[i]->getY() + 16) / 200.0f; };
    for (size_t k = 0; k < 128; ++k)
    {
        const auto px = static_cast<int32_t>(2 * k);
        SCOPED_TRACE(k);
        if (px < anchorX(0))
        {
            // Before the first anchor the pixel height stays 0, which reads as 1 - 0 / 200.
            EXPECT_EQ(table[k], 1.0f);
        }
        else if (px < anchorX(1))
        {
            // Rising straight from the bottom point to the top point.
            EXPECT_TRUE(table[k] >= anchorTable(0) - 1e-5f && table[k] <= anchorTable(1) + 1e-5f);
        }
        else if (px < anchorX(2))
        {
            EXPECT_TRUE(table[k] <= anchorTable(1) + 1e-5f && table[k] >= anchorTable(2) - 1e-5f);
        }
    }
    // The first note at or past the last anchor reads the top, later ones 0.
    size_t last = 0;
    // Searches for the note instead of naming it, because its number depends on where the last
    // point component is placed.
    while (last < 128 && static_cast<int32_t>(2 * last) < anchorX(2))
        ++last;
    if (last < 128)
    {
        EXPECT_EQ(table[last], 1.0f);
        for (size_t k = last + 1; k < 128; ++k)
            EXPECT_EQ(table[k], 0.0f) << k;
    }
    // Notes are 2 pixels apart, so halving the anchor's x gives the note on it or one pixel to its
    // left: an x of 127 gives note 63 at pixel 126. The tolerance covers that pixel.
    const size_t mid = static_cast<size_t>(anchorX(1) / 2);
    EXPECT_NEAR(table[mid], anchorTable(1), 0.02f);
}

TEST_F(NoteCurveEditorTest, ABlockWithTooFewPointsIsRepairedInTheParameter)
{
    ASSERT_EQ(Build(), "");
    ASSERT_NE(editor, nullptr);
    Block empty;
    empty.count = 0;
    SetBlock(NoteCurveBytes(empty));
    // Set up before the change so that it catches the message.
    Brenvik::testing::LogCapture log({"preset"});
    // A change report reads the block with repair on, unlike the build, so the corrected count
    // must also reach the parameter.
    editor->ParamChanged(kNoteCurveBlockId);
    EXPECT_EQ(log.Matching("Note curve editor : corrupted preset data").size(), 1u);
    EXPECT_EQ(StoredBlock().count, 2u);
    EXPECT_EQ(editor->GetActiveCount(), 2);
}

TEST_F(NoteCurveEditorTest, BadBlocksStayInsideTheEditor)
{
    // Each case is one damaged block: its count, how many of its bytes are stored, the x of point
    // 1 and the number of points the editor should end up with.
    struct Case
    {
        const char* what;
        uint32_t count;
        size_t size;
        float x1;
        int32_t expectedCount;
    };
    const std::vector<Case> cases = {
        {"count beyond the block", 1000000, sizeof(Block), 0.5f, 8},
        {"short block", 3, 20, 0.5f, 3},
        {"not a number", 3, sizeof(Block), std::numeric_limits<float>::quiet_NaN(), 3},
    };
    ASSERT_EQ(Build(), "");
    ASSERT_NE(editor, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Block block;
        block.count = c.count;
        block.x[1] = c.x1;
        block.x[2] = 1.0f;
        SetBlock(NoteCurveBytes(block, c.size));
        // The same editor takes the cases one after another, so each must also replace the state
        // left by the one before.
        editor->ParamChanged(kNoteCurveBlockId);
        EXPECT_EQ(editor->GetActiveCount(), c.expectedCount);
        for (int32_t i = 0; i < editor->GetActiveCount(); ++i)
        {
            const float x = editor->GetBlock().x[static_cast<size_t>(i)];
            EXPECT_TRUE(x >= 0.0f && x <= 1.0f) << i;
        }
    }
}

TEST_F(NoteCurveEditorTest, ParameterCountDependsOnSendingToTheEngine)
{
    struct Case
    {
        std::string attributes;
        size_t params;
        bool built;
    };
    // The table needs position 129 and thus 130 parameters. Without sending, 129 are enough, and
    // 128 lack the curve block itself.
    const std::vector<Case> cases = {
        {"", 130, true},
        {"", 129, false},
        {"send-to-processor=\"0\"", 129, true},
        {"send-to-processor=\"0\"", 128, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes + " " + std::to_string(c.params));
        const std::string error = Build(c.attributes, c.params);
        EXPECT_EQ(editor != nullptr, c.built);
        if (!c.built)
        {
            EXPECT_NE(error.find("Note curve editor - Wrong number of parameters"), std::string::npos)
                << error;
        }
    }
    ASSERT_EQ(Build("send-to-processor=\"0\"", 129), "");
    // With sending off, SaveGuiData stops after the block, so one write is expected and no table.
    editor->SendValuesFrom(0);
    EXPECT_EQ(DataWrites(), (std::vector<std::string>{"129:384"}));
}

TEST_F(NoteCurveEditorTest, NoteFeedbackLightsAMarkerThatFadesOut)
{
    ASSERT_EQ(Build(), "");
    ASSERT_NE(editor, nullptr);
    // Id 61 is note 60. Its value is still 0, so neither the counter nor the timer may start.
    editor->ParamChanged(61);
    EXPECT_EQ(editor->GetMarkerCounter(60), 0);
    EXPECT_FALSE(editor->IsMarkerTimerRunning());
    model.params[61].value = 1.0f;
    editor->ParamChanged(61);
    EXPECT_EQ(editor->GetMarkerCounter(60), 20);
    EXPECT_TRUE(editor->IsMarkerTimerRunning());
    // A full-height marker at note 60 (x = 120) in the segment colour.
    const juce::Image lit = EnvelopeTesting::Paint(*editor);
    // At counter 20 the centre column has (20 * 0.01 * 5) squared = 1, full alpha. Row 190 lies
    // well inside a marker that reaches from the bottom to the top.
    EXPECT_EQ(lit.getPixelAt(120, 190).getAlpha(), 255);
    // Calls the ticks directly instead of waiting; the twentieth takes the counter to 0 and must
    // also stop the timer.
    for (int tick = 0; tick < 20; ++tick)
        editor->timerCallback();
    EXPECT_EQ(editor->GetMarkerCounter(60), 0);
    EXPECT_FALSE(editor->IsMarkerTimerRunning());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
