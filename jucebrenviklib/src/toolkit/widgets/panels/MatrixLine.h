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

// One row of a routing matrix: up to 24 square cells whose on/off states
// are the bits of one parameter's value (bit i, column i). Only the columns
// of the row's mask are drawn and clickable; a press toggles its column's
// bit. With "mouse-to-parent" the row reports the pointer to its parent.
// Element "matrixline". Message thread only.
class MatrixLine : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    static constexpr const char* kImageOnKey = "img-on";
    static constexpr const char* kImageOffKey = "img-off";
    static constexpr int32_t kMaxColumns = 24;

    // Throws the binding's errors.
    MatrixLine(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               uint32_t paramId, uint32_t columnMask, int32_t columnCount, bool mouseToParent);
    ~MatrixLine() override;

    // Throws CException without a parameter, with an "nb-column" outside 2 to
    // 24, a bad "mouse-to-parent" or a cell image that is not found.
    static MatrixLine* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    // The low columnCount bits of mask.
    static uint32_t MaskColumns(long mask, int32_t columnCount);
    // The parameter value as its bit field: NaN and negatives read as 0.
    static uint32_t BitsOf(float value);

    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void ParamChanged(uint32_t paramId) override;
    void DrawBackground(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    bool IsHovered() const override;

    uint32_t GetColumnMask() const { return mColumnMask; }
    int32_t GetColumnCount() const { return mColumnCount; }
    bool GetMouseToParent() const { return mMouseToParent; }
    float GetColumnSpacing() const { return mColumnSpacing; }
    // The column a press at x of the row falls on; -1 outside the columns.
    int32_t ColumnAt(float x) const;

private:
    uint32_t mParamId;
    uint32_t mColumnMask;
    int32_t mColumnCount;
    bool mMouseToParent;
    float mColumnSpacing = 0.0f;
    int32_t mLineHeight = 0;
};

// The container and grid of a routing matrix: its children are the rows,
// stacked vertically. Draws a thin grid through the cell centres and,
// while the pointer is over the matrix, thicker lines in the highlight
// colour through the row and column under it. Element "matrixhighlight".
// Message thread only.
class MatrixHighlight : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    struct Options
    {
        int32_t columnCount = 0;
        uint32_t gridColour = 0;
        uint32_t highlightColour = 0;
    };

    MatrixHighlight(const std::string& name, const Options& options);

    // Throws CException for "columns" of 1, negative or over 24.
    static MatrixHighlight* Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* row, const juce::MouseEvent& e) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* row, const juce::MouseEvent& e) override;
    void onSmartComponentMouseMove(DeclarativeUI::SmartComponent* row, const juce::MouseEvent& e) override;

    int32_t GetHighlightedColumn() const { return mHighlightedColumn; }
    int32_t GetHighlightedRowY() const { return mHighlightedRowY; }
    bool IsMatrixHovered() const { return mHovered; }
    const std::vector<int32_t>& GetColumnX() const { return mColumnX; }
    const std::vector<int32_t>& GetRowY() const { return mRowY; }
    // The first column whose centre lies within half a spacing of x (in the
    // highlight's coordinates); -1 when none.
    int32_t ColumnAt(int32_t x) const;

private:
    void SetHovered(bool hovered);

    int32_t mColumnCount;
    int32_t mRowCount = 0;
    int32_t mHighlightedColumn = 0;
    int32_t mHighlightedRowY = 0;
    bool mHovered = false;
    float mColumnSpacing = 0.0f;
    int32_t mRowHeight = 0;
    int32_t mGridLeft = 0;
    int32_t mHalfRowHeight = 0;
    std::vector<int32_t> mColumnX;
    std::vector<int32_t> mRowY;
    uint32_t mGridColour;
    uint32_t mHighlightColour;
};

} // namespace Brenvik::JuceBrenvikLib
