#pragma once

#include <cstdint>
#include <string>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A draggable line across its area, bound to one discrete parameter: the
// line's place shows the value (left 0 to right 1 when it moves
// horizontally, bottom 0 to top 1 otherwise, inside optional margins) and
// dragging it, or its optional handle, sets the nearest step. The handle is
// the child named after the cursor with "_CursorSelector" appended. An
// overlay may tint the area after the line. While dragging, the pointer is
// hidden and unbounded; on release it is put back on the line. Mouse events
// away from the line and handle go through to what lies under. Element
// "cursor". Message thread only.
class Cursor : public DeclarativeUI::SmartComponent,
               public IViewControlled,
               public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kSelectorSuffix = "_CursorSelector";

    // Throws the binding's errors.
    Cursor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
           uint32_t paramId);
    ~Cursor() override;

    // Throws CException without a parameter, or for margins across the
    // direction of motion.
    static Cursor* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);
    void SetAttributes(const XmlNode* node, DeclarativeUI::SShared& shared);

    // ---- Toolkit ----
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool hitTest(int x, int y) override;

    // ---- Widget hooks ----
    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void UpdateViewFromModel(uint32_t paramId);
    void ParamChanged(uint32_t paramId) override { UpdateViewFromModel(paramId); }

    // ---- The selector's events ----
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent& e) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    // The selector may go before the cursor.
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    // Sets the parameter to the step nearest to where e (in the cursor's
    // coordinates) points, in one edit gesture; nothing for a parameter of
    // fewer than two steps, a margin-filled area or an unchanged value.
    void SetValueFromMouse(const juce::MouseEvent& e);
    // Where the pointer goes back after a drag that e (in the cursor's
    // coordinates) ends: on the line, level with the press.
    juce::Point<int> GetPointerReturnPoint(const juce::MouseEvent& e) const;

    float GetPosition() const { return mPosition; }
    juce::Rectangle<float> GetLineBounds() const { return {mCursorX, mCursorY, mCursorWidth, mCursorHeight}; }
    juce::Rectangle<float> GetOverlayBounds() const
    {
        return {mOverlayX, mOverlayY, mOverlayWidth, mOverlayHeight};
    }
    DeclarativeUI::SmartComponent* GetSelector() const { return mSelector; }

private:
    // Places the overlay, the line and the selector for the position.
    void UpdateCursorPosition();
    // The line's and the overlay's sizes, then their places.
    void UpdateSizes();
    juce::MouseCursor ResizeCursor() const;
    // Hides the selector, shown only on hover, when point (cursor
    // coordinates) left both the line and the selector.
    void HideSelectorUnlessOver(juce::Point<int> point);
    void EndDrag(const juce::MouseEvent& e);

    float mPosition = 0.0f;
    bool mHorizontal = false;
    float mCursorX = 0.0f;
    float mCursorY = 0.0f;
    float mCursorWidth = 0.0f;
    float mCursorHeight = 0.0f;
    float mThickness = 5.0f;
    juce::Colour mCursorColour{0xFF000000u};
    float mCornerSize = 0.0f;
    // A child of the cursor, owned by it as a recorded child.
    DeclarativeUI::SmartComponent* mSelector = nullptr;
    float mMarginTop = 0.0f;
    float mMarginBottom = 0.0f;
    float mMarginLeft = 0.0f;
    float mMarginRight = 0.0f;
    bool mSelectorHoverOnly = false;
    bool mSelectorClampToEdges = false;
    juce::Colour mOverlayColour{0x00FFFFFFu};
    float mOverlayX = 0.0f;
    float mOverlayY = 0.0f;
    float mOverlayWidth = 0.0f;
    float mOverlayHeight = 0.0f;
};

} // namespace Brenvik::JuceBrenvikLib
