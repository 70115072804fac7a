#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationParamControllers.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/SourceEditorBase.h"

namespace Brenvik::JuceBrenvikLib
{

struct ParametersAttributes;

// The source editor of slot-based instruments: the routings of a
// destination are its modulation slots in use. Element
// "source-editor-with-slots". Message thread only.
class SourceEditorWithSlots : public SourceEditorBase, public ModulationSlotsParamController
{
public:
    static constexpr float kAssignedAmount = 0.625f;
    static constexpr float kNoAmount = 0.5f;

    SourceEditorWithSlots(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                          const ParametersAttributes& parameters);
    ~SourceEditorWithSlots() override;
    // Throws CException on a declaration fault.
    static SourceEditorWithSlots* Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared);

    std::vector<ModulationInfo> GetModulationsForDest(uint32_t dest) override;
    std::optional<int32_t> AssignSrc(uint8_t src, uint32_t dest) override;
    std::optional<int32_t> AssignSidechain(uint8_t, uint32_t, uint8_t, std::optional<int32_t>) override
    {
        return std::nullopt;
    }
    void RemoveModulation(int32_t amountParamId) override;
    void RemoveSidechain(int32_t) override {}
    void CleanUpSidechain(uint8_t, uint32_t, std::optional<int32_t>) override {}

private:
    bool SlotInUse(uint32_t slot, uint32_t dest);
};

// The source editor of matrix-based instruments: one amount cell (and
// optional activation and sidechain cells) per source and destination.
// While "current-mod-src" or "current-mod-dest" is set the editor stays
// closed. Element "source-editor-with-matrix". Message thread only.
class SourceEditorWithMatrix : public SourceEditorBase, public IViewControlledWithParamList
{
public:
    enum Role : size_t
    {
        kFirstAmount = 0,
        kFirstActivated,
        kFirstSidechain,
        kFirstSidechainAmount,
        kFirstSidechainActivated,
        kCurrentModSrc,
        kCurrentModDest,
        kParamGetter,
        kRoleCount,
    };
    static constexpr float kAssignedAmount = 0.625f;
    static constexpr float kAssignedSidechainAmount = 0.75f;
    static constexpr float kNoAmount = 0.5f;
    static const std::vector<std::string>& GetRoleNames();

    SourceEditorWithMatrix(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                           const std::vector<uint32_t>& roleIds);
    ~SourceEditorWithMatrix() override;
    // Throws CException on a declaration fault or without "first-amount".
    static SourceEditorWithMatrix* Create(const XmlNode* node, const std::string& name,
                                          DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;

    std::vector<ModulationInfo> GetModulationsForDest(uint32_t dest) override;
    bool IsAmountActivated(uint8_t src, uint32_t dest) override;
    bool IsSidechainActivated(uint8_t src, uint32_t dest) override;
    std::optional<int32_t> AssignSrc(uint8_t src, uint32_t dest) override;
    std::optional<int32_t> AssignSidechain(uint8_t src, uint32_t dest, uint8_t sidechainSrc,
                                           std::optional<int32_t> extraParamId) override;
    void RemoveModulation(int32_t amountParamId) override;
    void RemoveSidechain(int32_t paramId) override;
    void CleanUpSidechain(uint8_t src, uint32_t dest, std::optional<int32_t> extraParamId) override;

    // The id of a role's cell; -1 for an unset role, or (logged) an index
    // out of range.
    int32_t CellId(Role role, uint32_t src, uint32_t dest) const;

private:
    int32_t RoleId(Role role) const;
    // Reads and writes go through the working position; -1 reads nothing
    // and writes nothing.
    std::optional<float> ReadValue(int32_t paramId);
    int32_t ReadItem(int32_t paramId);
    void WriteValue(int32_t paramId, float value);
    float ItemValue(uint32_t item) const;
};

} // namespace Brenvik::JuceBrenvikLib
