#include "jucebrenviklib/src/toolkit/widgets/envelopes/ParamDataFunctionEditor.h"

#include <algorithm>
#include <cmath>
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
using EnvelopeTesting::MouseAt;

// A point as the value stores it: x, level, normalised tension.
struct StoredPoint
{
    float x;
    float y;
    float tension;
};

// The value of "function-data": a count, then the records, little-endian.
std::vector<uint8_t> Value(uint32_t count, const std::vector<StoredPoint>& records, size_t size)
{
    std::vector<uint8_t> bytes(size, 0);
    const auto put = [&](size_t at, uint32_t word)
    {
        for (int k = 0; k < 4 && at + static_cast<size_t>(k) < size; ++k)
            bytes[at + static_cast<size_t>(k)] = static_cast<uint8_t>(word >> (8 * k));
    };
    put(0, count);
    for (size_t i = 0; i < records.size(); ++i)
    {
        const float fields[] = {records[i].x, records[i].y, records[i].tension};
        for (size_t f = 0; f < 3; ++f)
        {
            uint32_t word = 0;
            std::memcpy(&word, &fields[f], 4);
            put(4 + 12 * i + 4 * f, word);
        }
    }
    return bytes;
}

std::vector<StoredPoint> Records(const std::vector<uint8_t>& bytes)
{
    std::vector<StoredPoint> records;
    if (bytes.size() < 4)
        return records;
    const uint32_t count = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    for (size_t i = 0; i < count && 16 + 12 * i <= bytes.size(); ++i)
    {
        float fields[3];
        std::memcpy(fields, &bytes[4 + 12 * i], 12);
        records.push_back({fields[0], fields[1], fields[2]});
    }
    return records;
}

// 1 "Fn Data" (868 bytes unless a case says otherwise), 2 the sustain
// point, 3 the loop start. The editor is 440 x 240 with 40-pixel points:
// the drawable area is [20, 420] x [20, 220].
class ParamDataFunctionEditorTest : public ::testing::Test,
                                    protected EnvelopeTesting::EnvelopeEditorRig<ParamDataFunctionEditor>
{
protected:
    static constexpr uint32_t kData = 1;

    ParamDataFunctionEditorTest()
    {
        SetValue(Value(0, {}, ParamDataFunctionEditor::kBufferBytes));
        model.params[2] = EnvelopeParam("Fn Sustain", 0.0f);
        model.params[3] = EnvelopeParam("Fn LoopStart", 0.0f);
        root.setBounds(0, 0, 440, 240);
    }
    ~ParamDataFunctionEditorTest() override { root.ClearRecordedChildren(); }

    void SetValue(const std::vector<uint8_t>& bytes)
    {
        DeclarativeUI::testing::FakeParam& data = model.params[kData];
        data.name = "Fn Data";
        data.dataSize = bytes.size();
        data.data = bytes;
    }
    // A change from elsewhere (a preset, undo): the editor is told.
    void ChangeValue(const std::vector<uint8_t>& bytes)
    {
        SetValue(bytes);
        model.ChangeFromHost(kData, 0.0f);
    }
    const std::vector<uint8_t>& Stored() { return model.params[kData].data; }

    // The build's error, empty when the editor was built.
    std::string Build(const std::string& attributes = "", const std::string& dataRole = "function-data")
    {
        root.ClearRecordedChildren();
        builder = std::make_unique<EnvelopeTestBuilder>(root, model);
        const std::string main = folder.Write(
            "main.xml", "<rootnode syntax_version=\"2\"><components><paramdata-functioneditor title=\"fn\" "
                        "x=\"0\" y=\"0\" w=\"440\" h=\"240\" point-size=\"40\" " +
                            attributes + "><multiple_params param=\"Fn Data\" title=\"" + dataRole +
                            "\"/><multiple_params param=\"Fn Sustain\" title=\"sustain-point\"/>"
                            "<multiple_params param=\"Fn LoopStart\" title=\"loopstart-point\"/>"
                            "</paramdata-functioneditor></components></rootnode>");
        builder->BuildUI(main);
        editor = dynamic_cast<ParamDataFunctionEditor*>(builder->FindComponent("fn"));
        return builder->GetLastError();
    }
    std::vector<StoredPoint> Shown() const
    {
        std::vector<StoredPoint> shown;
        for (const FunctionPoint& record : editor->GetPoints())
            shown.push_back({record.value.x, record.value.y, record.tensionNorm});
        return shown;
    }
};

void ExpectPoints(const std::vector<StoredPoint>& actual, const std::vector<StoredPoint>& expected,
                  const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t k = 0; k < actual.size(); ++k)
    {
        EXPECT_NEAR(actual[k].x, expected[k].x, 1e-5f) << what << " point " << k;
        EXPECT_NEAR(actual[k].y, expected[k].y, 1e-5f) << what << " point " << k;
        EXPECT_NEAR(actual[k].tension, expected[k].tension, 1e-5f) << what << " point " << k;
    }
}

// The view element builds the editor on its data parameter, quietly; one
// without the data parameter is refused with a clear error.
TEST_F(ParamDataFunctionEditorTest, TheViewElementBuildsTheEditorOnItsDataParameter)
{
    ::Brenvik::testing::LogCapture log({"gui"}, kLogWarning);
    ASSERT_EQ(Build(), "");
    ASSERT_NE(editor, nullptr) << "a plain component stands for the editor";
    EXPECT_TRUE(log.Matching("is not built yet").empty());

    EXPECT_NE(Build("", "no-such-role").find("no-such-role"), std::string::npos);
    model.params[4] = EnvelopeParam("Fn Plain", 0.0f);
    model.params[kData].dataSize = 0;
    EXPECT_NE(Build().find("Mandatory data param function-data not found"), std::string::npos);
}

// What the parameter holds is shown: tensions clamped to max-tension on the
// handles while the records keep theirs, a count of 0 repaired with the
// default points written back, a count past the value's records or past 72
// read as the records there are, values that are not finite at the edges.
TEST_F(ParamDataFunctionEditorTest, ShowsWhatTheParameterHoldsAndRepairsAnEmptyValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const size_t full = ParamDataFunctionEditor::kBufferBytes;
    struct Case
    {
        const char* what;
        std::string attributes;
        std::vector<uint8_t> value;
        std::vector<StoredPoint> shown;
        std::vector<float> handleTensions;
    };
    const std::vector<StoredPoint> two{{0.0f, 0.0f, 0.75f}, {0.5f, 1.0f, 0.5f}};
    const std::vector<Case> cases{
        {"two points", "", Value(2, two, full), two, {500.0f, 0.0f}},
        {"max-tension 300", "max-tension=\"300\"", Value(2, two, full), two, {300.0f, 0.0f}},
        {"a count past the records", "", Value(9, two, 4 + 2 * 12), two, {500.0f, 0.0f}},
        {"not finite", "", Value(1, {{nan, nan, nan}}, full), {{0.0f, 0.0f, 0.5f}}, {0.0f}},
        {"empty: the default point", "", Value(0, {}, full), {{0.5f, 0.0f, 0.5f}}, {0.0f}},
    };
    for (const Case& c : cases)
    {
        SetValue(c.value);
        ASSERT_EQ(Build(c.attributes), "") << c.what;
        ASSERT_NE(editor, nullptr);
        ExpectPoints(Shown(), c.shown, c.what);
        for (size_t k = 0; k < c.handleTensions.size(); ++k)
        {
            EXPECT_NEAR(editor->GetPoints()[k].Tension(), c.handleTensions[k], 0.5f) << c.what << " " << k;
            // A restored shape shows its handles' arrows on hover only.
            EXPECT_EQ(editor->GetPoints()[k].handle->IsArrowsOnHoverOnly(), c.value[0] != 0) << c.what;
        }
    }
    // The repair was written back.
    ExpectPoints(Records(Stored()), {{0.5f, 0.0f, 0.5f}}, "written back");
    EXPECT_EQ(Stored().size(), full);

    // A hundred records: the first 72 are shown.
    std::vector<StoredPoint> hundred;
    for (int k = 0; k < 100; ++k)
        hundred.push_back({static_cast<float>(k) / 100.0f, 0.5f, 0.5f});
    SetValue(Value(100, hundred, 4 + 12 * 100));
    ASSERT_EQ(Build(), "");
    ExpectPoints(Shown(), std::vector<StoredPoint>(hundred.begin(), hundred.begin() + 72), "a count past 72");

    // Without edge continuity there is no segment after the last point.
    SetValue(Value(3, {{0.0f, 0.2f, 0.5f}, {0.5f, 0.8f, 0.5f}, {1.0f, 0.2f, 0.5f}}, full));
    ASSERT_EQ(Build("edge-continuity=\"false\""), "");
    EXPECT_TRUE(editor->GetPoints()[1].handle->isVisible());
    EXPECT_FALSE(editor->GetPoints()[2].handle->isVisible());
}

// A drawn point writes every record, the rest of the value zero; a tension
// of -1000 is stored as 0. The editor's own write told back leaves its
// points as they are; a change from elsewhere rebuilds them.
TEST_F(ParamDataFunctionEditorTest, EditsWriteTheRecordsAndChangesFromElsewhereRebuild)
{
    SetValue(Value(2, {{0.0f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}}, ParamDataFunctionEditor::kBufferBytes));
    ASSERT_EQ(Build(), "");
    ASSERT_NE(editor, nullptr);
    // A click at (320, 70) on empty space: x 0.75, level 0.75.
    editor->mouseDown(MouseAt(*editor, 320, 70, {}, {320, 70}));
    editor->mouseUp(MouseAt(*editor, 320, 70, {}, {320, 70}));
    const std::vector<uint8_t>& stored = Stored();
    ASSERT_EQ(stored.size(), ParamDataFunctionEditor::kBufferBytes);
    ExpectPoints(Records(stored), {{0.0f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.75f, 0.75f, 0.5f}}, "drawn");
    EXPECT_TRUE(std::all_of(stored.begin() + 40, stored.end(), [](uint8_t b) { return b == 0; }));

    editor->GetPoints()[0].handle->SetCurvature(-1000.0f);
    editor->CurvatureChanged(0);
    editor->WritePointsToModel();
    EXPECT_EQ(Records(Stored()).at(0).tension, 0.0f);

    // Told back: the points stay the same objects, nothing is written.
    const DraggablePoint* third = editor->GetPoints()[2].point.get();
    model.calls.clear();
    model.ChangeFromHost(kData, 0.0f);
    EXPECT_EQ(editor->GetPoints()[2].point.get(), third);
    EXPECT_TRUE(std::none_of(model.calls.begin(), model.calls.end(),
                             [](const std::string& call) { return call.rfind("data ", 0) == 0; }));

    ChangeValue(Value(1, {{0.25f, 0.5f, 0.5f}}, ParamDataFunctionEditor::kBufferBytes));
    ExpectPoints(Shown(), {{0.25f, 0.5f, 0.5f}}, "rebuilt");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
