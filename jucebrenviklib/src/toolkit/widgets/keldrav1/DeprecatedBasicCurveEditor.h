#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The older curve editor: straight segments between points that are small
// child components dragged by the user, kept in x order, the first and last
// never removed. A click on the background adds a point (up to maxPoints),
// a popup click on an inner point removes it. The curve is drawn as a
// glowing line over a fill fading towards the bottom; the editor's
// background image is its points' image and is not painted itself. It has
// no parameters: the velocity curve editor binds it. Message thread only.
class DeprecatedBasicCurveEditor : public DeclarativeUI::SmartComponent
{
public:
    class DeprecatedBasicPoint : public DeclarativeUI::SmartComponent
    {
    public:
        DeprecatedBasicPoint(const std::string& name, DeprecatedBasicCurveEditor& owner);

        void mouseEnter(const juce::MouseEvent& e) override;
        void mouseExit(const juce::MouseEvent& e) override;
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseDrag(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
        void DrawBackground(juce::Graphics& g) override;

        int32_t GetPointIndex() const { return mPointIndex; }
        bool IsPressed() const { return mPressed; }

    private:
        friend class DeprecatedBasicCurveEditor;
        juce::Point<int> mDragStart;
        bool mPressed = false;
        DeprecatedBasicCurveEditor& mOwner;
        int32_t mPointIndex = 0;
    };

    explicit DeprecatedBasicCurveEditor(const std::string& name);
    ~DeprecatedBasicCurveEditor() override;

    virtual void OnPointDragged(int32_t index, juce::Point<int> position);
    virtual void OnPointPressed(int32_t index, const juce::MouseEvent& e);
    // Adds a point at a normalised position (0 to 1 each, y downward); the
    // paths are not rebuilt.
    virtual void AddPoint(float x, float y);
    // The first and the last point stay.
    virtual void RemovePoint(int32_t index);
    virtual void RebuildCurvePaths();
    // Back to the diagonal from bottom left to top right.
    virtual void ResetPoints();

    void mouseDown(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    // Moves point index to the left and top edges (x, y), held between its
    // neighbours and inside the editor.
    void PlacePoint(int32_t index, int32_t x, int32_t y);
    void PlaceAllPoints();

    // Side of a point at the current height.
    int32_t ScaledPointSize() const;
    size_t GetPointCount() const { return mPoints.size(); }
    DeprecatedBasicPoint& GetPoint(size_t index) const { return *mPoints.at(index); }
    // Removes every point; the paths are not rebuilt.
    void DeleteAllPoints();
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    const juce::Path& GetFillPath() const { return mFillPath; }

    bool firstAxisFixed = false;
    bool lastAxisFixed = false;
    int32_t gapSize = 0;
    bool isModified = true;
    int32_t maxPoints = 32;

protected:
    int32_t GetDesignHeight() const { return mDesignHeight; }
    // The click that removes an inner point.
    static bool IsPopupClick(const juce::ModifierKeys& mods);

private:
    void Renumber();

    juce::Path mCurvePath;
    juce::Path mFillPath;
    int32_t mDesignHeight = 0;
    int32_t mPointSize = 40;
    juce::Rectangle<int> mLastBounds;
    std::deque<std::unique_ptr<DeprecatedBasicPoint>> mPoints;
};

} // namespace Brenvik::JuceBrenvikLib
