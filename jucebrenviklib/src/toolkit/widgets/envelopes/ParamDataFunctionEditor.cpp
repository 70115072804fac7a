/*
 * Keeps the points of a function editor in one binary data parameter: a little-endian count, then
 * a record of x, y and normalised tension for each point. WritePointsToModel packs the points into
 * pointBuffer and sends it, and ReadPointsFromModel fills the same buffer from the parameter and
 * rebuilds the points. The buffer thus also tells the editor's own writes from foreign changes.
 * While updatingFromModel is set, nothing is written back, so a read cannot trigger a write of a
 * half-built shape.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/ParamDataFunctionEditor.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The model's tension range: a normalised 0.5 is straight.
constexpr float kDataTensionRange = 1000.0f;

// Assembled byte by byte, so the stored order does not depend on the host and the pointer needs no
// alignment. The bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513.
uint32_t ReadDataWord(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void WriteDataWord(uint8_t* bytes, uint32_t word)
{
    for (int k = 0; k < 4; ++k)
        bytes[k] = static_cast<uint8_t>(word >> (8 * k));
}

// A stored float that is not finite reads as fallback.
float ReadDataFloat(const uint8_t* bytes, float fallback)
{
    const auto value = std::bit_cast<float>(ReadDataWord(bytes));
    return std::isfinite(value) ? value : fallback;
}

void WriteDataFloat(uint8_t* bytes, float value)
{
    WriteDataWord(bytes, std::bit_cast<uint32_t>(value));
}

size_t DataRecordOffset(size_t index)
{
    // The 4 bytes skipped are the count.
    return 4 + ParamDataFunctionEditor::kRecordBytes * index;
}

} // namespace

ParamDataFunctionEditor::ParamDataFunctionEditor(const XmlNode* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared)
    : FunctionEditor(node, name, shared, {"function-data"})
{
    const IParameterController* data = RoleController(kFunctionDataRole);
    // Every edit writes it: an editor without it could keep nothing.
    if (data == nullptr || !data->IsDataParam())
        BRENVIK_THROW(name + ": Mandatory data param function-data not found");
    ResetPointBuffer();
}

ParamDataFunctionEditor* ParamDataFunctionEditor::Create(const XmlNode* node, const std::string& name,
                                                         DeclarativeUI::SShared& shared)
{
    return new ParamDataFunctionEditor(node, name, shared);
}

IParameterController& ParamDataFunctionEditor::FunctionData() const
{
    // Dereferenced without a test because the constructor throws when the controller is absent.
    return *RoleController(kFunctionDataRole);
}

void ParamDataFunctionEditor::ResetPointBuffer()
{
    pointBuffer.fill(0);
    // A tension of 0 would not be neutral: it maps to the far end of the range, -1000, whereas 0.5
    // maps to 0.
    for (size_t i = 0; i < kMaxPoints; ++i)
        WriteDataFloat(&pointBuffer[DataRecordOffset(i) + 8], 0.5f);
}

void ParamDataFunctionEditor::WritePointsToModel()
{
    if (updatingFromModel)
        return;
    IParameterController& data = FunctionData();
    // The parameter may be smaller than the buffer; the count below is then cut to the whole
    // records that fit, and points beyond it are not stored.
    const auto size = static_cast<size_t>(std::min<uint64_t>(data.GetDataSize(), kBufferBytes));
    pointBuffer.fill(0);
    if (size < 4)
        return;
    const size_t count = std::min({points.size(), kMaxPoints, (size - 4) / kRecordBytes});
    WriteDataWord(pointBuffer.data(), static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* record = &pointBuffer[DataRecordOffset(i)];
        WriteDataFloat(record, points[i].value.x);
        WriteDataFloat(record + 4, points[i].value.y);
        WriteDataFloat(record + 8, points[i].tensionNorm);
    }
    // The whole size is sent, not just the used records, so the zeroed tail overwrites records of
    // removed points.
    data.SetData(pointBuffer.data(), static_cast<uint32_t>(size), /*notify=*/false);
}

void ParamDataFunctionEditor::UpdateViewFromModel(uint32_t paramId)
{
    const size_t role = RoleOf(paramId);
    if (role == kFunctionDataRole)
    {
        // The editor's own write told back changes nothing: rebuilding would
        // take the points from under the mouse.
        const auto [bytes, size] = FunctionData().GetData();
        // The buffer holds what was last written or read. The size test comes before the
        // comparison, which would otherwise run past the buffer's end.
        const bool own = !points.empty() && bytes != nullptr && size <= kBufferBytes &&
                         std::equal(bytes, bytes + size, pointBuffer.begin());
        if (!own)
            ReadPointsFromModel();
        return;
    }
    // The earlier value is restored instead of false, so that a call nested in another update does
    // not lift the block on writing too early.
    const bool wasUpdating = updatingFromModel;
    updatingFromModel = true;
    FunctionEditor::UpdateViewFromModel(paramId);
    updatingFromModel = wasUpdating;
}

void ParamDataFunctionEditor::ReadPointsFromModel()
{
    const bool wasUpdating = updatingFromModel;
    updatingFromModel = true;
    Clear(false);
    ClearSelection();

    pointBuffer.fill(0);
    const auto [bytes, size] = FunctionData().GetData();
    const size_t copied = bytes != nullptr ? static_cast<size_t>(std::min<uint64_t>(size, kBufferBytes)) : 0;
    std::copy(bytes, bytes + copied, pointBuffer.begin());
    // A count beyond the records the value holds, or beyond 72, reads as
    // the records there are.
    const size_t stored = copied >= 4 ? ReadDataWord(pointBuffer.data()) : 0;
    const size_t n = std::min({stored, kMaxPoints, copied >= 4 ? (copied - 4) / kRecordBytes : size_t{0}});
    // Clears whatever follows the accepted records and then corrects the count, so the buffer
    // describes just the points built below.
    std::fill(pointBuffer.begin() + static_cast<std::ptrdiff_t>(DataRecordOffset(n)), pointBuffer.end(), 0);
    WriteDataWord(pointBuffer.data(), static_cast<uint32_t>(n));

    if (n == 0)
    {
        Clear(true);
        // WritePointsToModel returns at once while the flag is set, so it is lifted for this one
        // call. An empty value is thereby replaced by the points that Clear(true) leaves.
        updatingFromModel = false;
        WritePointsToModel();
        updatingFromModel = true;
    }
    else
    {
        points.lastInserted = nullptr;
        for (size_t i = 0; i < n; ++i)
        {
            const uint8_t* record = &pointBuffer[DataRecordOffset(i)];
            const float x = ReadDataFloat(record, 0.0f);
            const float y = ReadDataFloat(record + 4, 0.0f);
            const float tensionNorm = ReadDataFloat(record + 8, 0.5f);
            // The normalised tension becomes a signed one: 0.75 gives (1.5 - 1) * 1000 = 500.
            const auto [point, handle] = points.AddPoint(this, this, /*beforeEqual=*/false, x, y,
                                                         (2.0f * tensionNorm - 1.0f) * kDataTensionRange);
            // The index is asked of the new point, as it need not equal i. The stored value is
            // kept as read, so writing it again does not pass through the conversion.
            points[static_cast<size_t>(point->GetIndex())].tensionNorm = tensionNorm;
            // A restored shape shows its handles' arrows under the mouse only.
            handle->SetArrowsOnHoverOnly(true);
            ShowAdded(point, handle);
        }
        // Done after all points exist, since a segment's handle depends on the points at both its
        // ends.
        for (size_t i = 0; i < points.size(); ++i)
            points.PlaceSegmentHandle(static_cast<int32_t>(i));
        RecolourPoints();
    }
    // Any pressed point belonged to the shape that was just cleared.
    pressedPoint = nullptr;
    points.UpdateLastHandleVisibility();
    // The points are new, so the bound sustain and loop start values are applied to them again,
    // straight through the base class.
    for (const size_t role : {kSustainPoint, kLoopStartPoint})
        if (IsRoleBound(role))
            FunctionEditor::UpdateViewFromModel(GetParamIds()[role]);
    MarkCurveDirty();
    updatingFromModel = wasUpdating;
}

void ParamDataFunctionEditor::UpdateAfterChildrenLoading()
{
    FunctionEditor::UpdateAfterChildrenLoading();
    for (size_t role = 0; role < kRoleCount; ++role)
        if (IsRoleBound(role))
            UpdateViewFromModel(GetParamIds()[role]);
    // Comes after the other roles, and reads without the comparison in UpdateViewFromModel, so the
    // first shape is built in any case.
    ReadPointsFromModel();
}

} // namespace Brenvik::JuceBrenvikLib
