#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class Button;

// An on/off pattern of up to 16 steps with a variable length (element
// "rhythmic-pattern-editor"). The steps are the toggle buttons the view
// places inside it, in the order they were built; the pattern lives in the
// 17-byte data parameter "pattern" (the length, then one byte per step) and
// the length is chosen by the discrete "length", whose item texts are the
// possible lengths. Steps at or beyond the length are disabled and their
// clicks change only the editor's copy until the length grows over them.
// Message thread only.
class RhythmicPatternEditor : public DeclarativeUI::SmartComponent,
                              public IViewControlledWithParamList,
                              public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr size_t kMaxSteps = 16;
    static constexpr size_t kRecordSize = kMaxSteps + 1;
    enum Role : size_t
    {
        kPattern = 0,
        kLength,
        kRoleCount,
    };
    using Record = std::array<uint8_t, kRecordSize>;

    // Throws CException for a missing or non-data "pattern", a "length"
    // that is not discrete or an item text that is no integer.
    RhythmicPatternEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                          const std::vector<uint32_t>& ids, const std::vector<std::string>& names);
    ~RhythmicPatternEditor() override;

    static RhythmicPatternEditor* Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void ParamChanged(uint32_t paramId) override;

    const Record& GetRecord() const { return mRecord; }
    const std::vector<Button*>& GetStepButtons() const { return mButtons; }
    const std::vector<uint8_t>& GetLengthTable() const { return mLengths; }

private:
    void CollectButtons();
    void WriteRecord();
    void PatternChanged();
    void LengthChanged();

    Record mRecord{};
    std::vector<Button*> mButtons;
    std::vector<uint8_t> mLengths;
};

} // namespace Brenvik::JuceBrenvikLib
