#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/DestinationEditorBase.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationParamControllers.h"

namespace Brenvik::JuceBrenvikLib
{

struct ParametersAttributes;

// The destination editor of slot-based instruments: a source's routings are
// the slots, of every destination, that hold it. Element
// "destination-editor-with-slots". Message thread only.
class DestinationEditorWithSlots : public DestinationEditorBase, public ModulationSlotsParamController
{
public:
    static constexpr float kNoAmount = 0.5f;

    DestinationEditorWithSlots(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                               const ParametersAttributes& parameters);
    ~DestinationEditorWithSlots() override;
    // Throws CException on a declaration fault.
    static DestinationEditorWithSlots* Create(const XmlNode* node, const std::string& name,
                                              DeclarativeUI::SShared& shared);

    std::vector<DestinationInfo> GetModulationsForSource(int32_t source) override;
    int32_t GetSourceActivationParamId(int32_t source) override;
};

// The destination editor of matrix-based instruments: a source's routings
// are its cells whose amount is set. With "allow-hiding-dests" the slot
// "HideDest" keeps chosen destinations out of it. Element
// "destination-editor-with-matrix". Message thread only.
class DestinationEditorWithMatrix : public DestinationEditorBase, public ModulationMatrixParamController
{
public:
    static constexpr float kNoAmount = 0.5f;

    DestinationEditorWithMatrix(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                                const ParametersAttributes& parameters);
    ~DestinationEditorWithMatrix() override;
    // Throws CException on a declaration fault.
    static DestinationEditorWithMatrix* Create(const XmlNode* node, const std::string& name,
                                               DeclarativeUI::SShared& shared);

    std::vector<DestinationInfo> GetModulationsForSource(int32_t source) override;
    int32_t GetSourceActivationParamId(int32_t source) override;

    // Empty unless hiding is allowed; one byte per destination.
    const std::vector<uint8_t>& GetHiddenDests() const { return mHiddenDests; }

private:
    std::vector<uint8_t> mHiddenDests;
};

} // namespace Brenvik::JuceBrenvikLib
