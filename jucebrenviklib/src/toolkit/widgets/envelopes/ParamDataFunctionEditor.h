#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "jucebrenviklib/src/toolkit/widgets/envelopes/FunctionEditor.h"

namespace Brenvik::JuceBrenvikLib
{

// The function editor whose points live in one data parameter,
// "function-data": a point count (unsigned 32 bits) and one record per point
// of x, level and the normalised tension of the segment it starts (three
// floats), all little-endian, in the editor's order. Every edit writes the
// record; any other change of the parameter rebuilds every point. Element
// "paramdata-functioneditor". Message thread only.
class ParamDataFunctionEditor final : public FunctionEditor
{
public:
    static constexpr size_t kMaxPoints = 72;
    static constexpr size_t kRecordBytes = 12;
    // The count, then 72 records: 868 bytes.
    static constexpr size_t kBufferBytes = 4 + kMaxPoints * kRecordBytes;
    // The role of "function-data", after the thirteen of every editor.
    static constexpr size_t kFunctionDataRole = kRoleCount;

    // Throws CException as FunctionEditor does, and without a "function-data"
    // data parameter.
    ParamDataFunctionEditor(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    static ParamDataFunctionEditor* Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared& shared);

    // Writes the points into "function-data"; nothing while the points are
    // rebuilt from it. Records past the parameter's size, or past 72, are
    // left out.
    void WritePointsToModel() override;
    // "function-data" rebuilds the points (the selection goes); a count of 0
    // is repaired with the default points, written back. Other roles as the
    // base reads them.
    void UpdateViewFromModel(uint32_t paramId) override;
    void UpdateAfterChildrenLoading() override;

    // What the editor last wrote or read, laid out as the parameter's value.
    const std::array<uint8_t, kBufferBytes>& GetPointBuffer() const { return pointBuffer; }

private:
    // Count 0 and every record (0, 0, 0.5).
    void ResetPointBuffer();
    void ReadPointsFromModel();
    IParameterController& FunctionData() const;

    std::array<uint8_t, kBufferBytes> pointBuffer{};
};

} // namespace Brenvik::JuceBrenvikLib
