#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/basics/ScaleTable.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class ButtonBase;
class ISlider;

// The scale selector ("scales"): twelve note buttons (children named
// <name>_C ... <name>_B) choose the semitones of a scale, optionally with
// twelve bar sliders weighting them 1 to 6. The user's scale is a 12-bit
// mask in the "user-scale-data" parameter (4096 values); the optional
// "scale-preset" parameter shows a named scale of the scale table instead,
// or the user's scale on its "Custom" item. The widget draws nothing of its
// own. Message thread only.
class Scales : public DeclarativeUI::SmartComponent,
               public IViewControlledWithParamList,
               public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr size_t kUserScaleDataIdx = 0;
    static constexpr size_t kScalePresetIdx = 1;
    static constexpr int32_t kScaleMaskValues = 4096;
    static constexpr int32_t kScaleWeightValues = 6;
    static constexpr size_t kScaleNotes = 12;
    // The "scale-preset" item that shows the user's scale.
    static constexpr const char* kCustomItemName = "Custom";

    // The parameter roles, in list order.
    static const std::vector<std::string>& GetParamNames();

    // ids: one per role, as GetParamIdsFromNames gives them.
    Scales(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
           const std::vector<uint32_t>& ids);
    ~Scales() override;

    // The widget factory's entry for "scales". Throws CException on a
    // missing or wrongly sized parameter or an unknown scale name.
    static Scales* Create(const XmlNode* element, const std::string& name, DeclarativeUI::SShared& shared);

    // Finds the note buttons and weight sliders and shows the parameters.
    // Throws CException when a button is missing or the sliders do not fit.
    void UpdateAfterChildrenLoading() override;
    void ParamChanged(uint32_t paramId) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    // The weight index 0 to 5 (weight - 1) a slider shows.
    static int32_t GetWeightIndex(ISlider& slider);

    const std::array<uint8_t, kScaleNotes>& GetUserMask() const { return mUserMask; }
    const std::array<uint8_t, kScaleNotes>& GetUserWeights() const { return mUserWeights; }
    const std::vector<std::string>& GetScalesToUse() const { return mScalesToUse; }
    // Null until the children are loaded, or once the buttons went.
    ButtonBase* GetNoteButton(size_t note) const { return mNoteButtons[note]; }
    // Empty, or one per note; null for a slider that went.
    const std::vector<ISlider*>& GetWeightSliders() const { return mWeightSliders; }
    // The scale "scale-preset" shows; null when it shows the user's scale.
    const ScaleData* GetShownPreset();

private:
    bool HasPresetParam() const;
    uint32_t UserScaleParamId() const { return mParamIds[kUserScaleDataIdx]; }
    uint32_t PresetParamId() const { return mParamIds[kScalePresetIdx]; }
    // Which offered scale each "scale-preset" item shows (-1: the user's),
    // and the item written when the user edits the scale.
    void MapPresetItems();
    void ShowUserScale();
    void ShowPreset();
    void ShowMask(uint32_t mask);
    void WriteUserMask();
    // Selects the user's scale (no echo) and makes it what the buttons and
    // sliders show.
    void CaptureUserScale();
    int32_t IndexOfButton(const juce::Component* component) const;
    int32_t IndexOfSlider(const juce::Component* component) const;
    template <typename F> void GuardScales(const char* where, F&& f);

    std::array<ButtonBase*, kScaleNotes> mNoteButtons{};
    std::vector<ISlider*> mWeightSliders;
    std::array<uint8_t, kScaleNotes> mUserMask{};
    std::array<uint8_t, kScaleNotes> mUserWeights{};
    std::vector<std::string> mScalesToUse;
    std::vector<ScaleData> mScaleList;
    // Per "scale-preset" item: index in mScaleList, -1 for the user's scale.
    std::vector<int32_t> mPresetTargets;
    int32_t mCustomPresetIndex = 0;
};

} // namespace Brenvik::JuceBrenvikLib
