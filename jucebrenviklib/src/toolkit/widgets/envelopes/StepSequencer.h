#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// What a "step-sequencer" element says.
struct SStepSequencerAttribute
{
    juce::Colour accentColour{0x00000000u};
    juce::Colour currentColour{0x00000000u};
    juce::Colour axisColour{0x00000000u};
    bool drawGradient = true;
    float gradientAlpha = 0.3f;
    float resetValue = 0.5f;
    float stepMargin = 4.0f;
    bool glowOnAxis = false;
    uint64_t maxStep = 0;
    uint64_t minStep = 1;
    bool link = true;
    bool accent = true;
    bool autoLayout = false;
    bool uniformStepsColour = false;
    juce::Colour gridColour{0x00000000u};
    uint64_t horizontalGrid = 1;
    uint64_t verticalGrid = 1;
};

// A row of step sliders (the element's children, one per step, each bound
// to its step's parameter) edited with one gesture across all of them:
// pencil, line or erase; a right press on a step drags that slider alone.
// Its own parameters, in list order: the sequence length, the playing step,
// then optionally one link and one accent flag per step and two grid
// selectors. Every value change goes through a step slider, inside an edit
// gesture per touched step, closed at the release (or at the end of a
// slot). Slots "SelectCurrentTool", "EraseAll", "Randomize", "ShiftLeft",
// "ShiftRight". Message thread only.
class StepSequencer : public DeclarativeUI::SmartComponent,
                      public IViewControlled,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    enum StepTool : int32_t
    {
        kPencil = 0,
        kLine = 1,
        kErase = 2,
        // A right press: the pressed slider drags on its own.
        kDirectDrag = 3,
    };

    // Throws CException on fewer than 2 steps or too few link or accent
    // parameters, or on a grid selector whose items are not numbers.
    StepSequencer(const std::string& name, const SStepSequencerAttribute& attributes,
                  DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids);
    ~StepSequencer() override;

    static StepSequencer* Create(const XmlNode* node, const std::string& name,
                                 DeclarativeUI::SShared& shared);
    // Throws CException on a missing "max-step" or a bad value.
    static SStepSequencerAttribute ReadAttributes(const XmlNode* node, DeclarativeUI::SShared& shared);
    // Tests pick the sequence "Randomize" draws.
    static void SeedRandom(int64_t seed);

    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;
    void PaintBorderHighlight(juce::Graphics& g) override;
    void ParamChanged(uint32_t paramId) override;
    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* step, const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* step, const juce::MouseEvent& e) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* step, const juce::MouseEvent& e) override;

    // The one way a step value changes: value (0 bottom, 1 top) is clamped
    // and handed to step's slider inside an edit gesture.
    void UpdateStepSlider(uint64_t step, float value);
    // The slots' operations.
    void SelectTool(int32_t tool);
    void EraseAll();
    void Randomize();
    void ShiftSteps(bool right);

    uint64_t GetStepCount() const { return mMaxStep; }
    int32_t GetTool() const { return mTool; }
    uint64_t GetCurrentStep() const { return mCurrentStep; }
    int64_t GetLength() const { return mLength; }
    uint64_t GetHorizontalGrid() const { return mHorizontalGrid; }
    uint64_t GetVerticalGrid() const { return mVerticalGrid; }
    size_t GetHorizontalGridParamIdx() const { return mHorizontalGridParamIdx; }
    size_t GetVerticalGridParamIdx() const { return mVerticalGridParamIdx; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetSteps() const { return mSteps; }
    // The column line i's colour factor for a grid of count columns.
    static float ColumnLineFactor(uint64_t count, uint64_t i);

protected:
    bool RegisterSlotImpl(const std::string& name) override;

private:
    struct EditedStep
    {
        DeclarativeUI::SmartComponent* step = nullptr;
        int32_t paramId = -1;
    };

    void RefreshFromParameters();
    void UpdateStepAppearance();
    void ApplyTool(float x, float y);
    uint64_t StepAt(float x) const;
    // The value step's slider shows, 0 bottom to 1 top.
    float ShownValue(uint64_t step);
    void SetStepsDragOwn(bool own);
    void CloseEdits(const DeclarativeUI::SmartComponent* except);
    void LoadGridTable(size_t index, std::vector<uint8_t>& table);
    float NormalisedAt(size_t index);

    std::vector<float> mLinkValues;
    std::vector<int32_t> mDefaultStepWidths;
    std::vector<float> mAccentValues;
    int32_t mTool = kPencil;
    int32_t mSelectedTool = kPencil;
    uint64_t mDragStartStep = 0;
    float mDragStartValue = 0.0f;
    uint64_t mPointerStep = 0;
    float mPointerValue = 0.0f;
    uint64_t mCurrentStep = 0;
    int64_t mLength = 0;
    uint64_t mMaxStep = 0;
    uint64_t mMinStep = 0;
    std::vector<uint32_t> mParameterIds;
    juce::Colour mStepBackgroundColour;
    juce::Colour mNormalStepColour;
    juce::Colour mAccentColour;
    juce::Colour mCurrentColour;
    juce::Colour mInactiveStepColour;
    juce::Colour mAxisColour;
    juce::Colour mGridColour;
    float mGradientAlpha = 0.3f;
    float mResetValue = 0.5f;
    float mStepMargin = 4.0f;
    bool mDrawGradient = true;
    bool mGlowOnAxis = false;
    bool mUniformStepsColour = false;
    size_t mLengthParamIdx = 0;
    size_t mPositionParamIdx = 1;
    size_t mLinkParamStart = 0;
    size_t mAccentParamStart = 0;
    size_t mHorizontalGridParamIdx = 0;
    size_t mVerticalGridParamIdx = 0;
    bool mLink = true;
    bool mAccent = true;
    bool mAutoLayout = false;
    std::vector<EditedStep> mEditedSteps;
    uint64_t mHorizontalGrid = 1;
    uint64_t mVerticalGrid = 1;
    std::vector<uint8_t> mHorizontalGridTable;
    std::vector<uint8_t> mVerticalGridTable;
    std::vector<DeclarativeUI::SmartComponent*> mSteps;
    // The pressed step whose tooltip a drag switched off.
    IViewControlled* mTooltipOff = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib
