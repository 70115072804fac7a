#pragma once

#include <cstdint>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A square handle centred on a point of a drawn curve. It grows while
// hovered and reports every gesture to its owner, which decides what the
// gesture does: the point never moves itself. Message thread only.
class DraggablePoint : public DeclarativeUI::SmartComponent, private juce::Timer
{
public:
    // The look of the points of one owner, read once from the owner's
    // element and copied into every point it creates.
    struct PointAttributes
    {
        // 0 circle, 1 square; any other value draws no body.
        int32_t shape = 0;
        bool filled = false;
        juce::Colour colour{0xFFFFFFFFu};
        // 0x00FFFFFF: the colour is used instead.
        juce::Colour fillColour{0x00FFFFFFu};
        juce::Colour circledColour{0x00FFFFFFu};
        bool circled = false;
        std::string image;
        bool displayImage = false;
        bool displayOnHover = false;
        bool displayShadow = false;
        juce::Colour shadowColour{0xFF000000u};
        // In units of the drawn diameter.
        float shadowSize = 0.0f;
        float shadowX = 0.0f;
        float shadowY = 0.0f;
        float borderThickness = 2.0f;
        juce::Colour dotColour{0x00000000u};
        float dotSize = 0.0f;
        bool flatDesign = false;
    };

    // What a point tells the editor it sits on. The owner must also be a
    // juce::Component: positions are clamped to its size.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void PointDragged(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                                  const juce::MouseEvent& e) = 0;
        virtual void PointReleased(DraggablePoint&, int32_t, juce::Point<int>, const juce::MouseEvent&) {}
        virtual void PointPressed(DraggablePoint&, int32_t, juce::Point<int>, const juce::MouseEvent&) {}
        virtual void PointDoubleClicked(DraggablePoint&, int32_t, const juce::MouseEvent&) {}
        virtual void PointEntered(DraggablePoint&, int32_t, const juce::MouseEvent&) {}
        virtual void PointExited(DraggablePoint&, int32_t, const juce::MouseEvent&) {}
        virtual void PointWheelMoved(DraggablePoint&, int32_t, const juce::MouseEvent&,
                                     const juce::MouseWheelDetails&)
        {
        }
        // Where the owner's curve ends, for actions that follow it.
        virtual float GetEndPosition() { return 0.0f; }

        PointAttributes& GetPointAttributes() { return mPointAttributes; }
        const PointAttributes& GetPointAttributes() const { return mPointAttributes; }

    protected:
        PointAttributes mPointAttributes;
    };

    // centre is the centre of the point in the owner; size the side at scale
    // 1. owner may be null (the point then keeps its initial look).
    DraggablePoint(const std::string& name, Owner* owner, int32_t index, juce::Point<int> centre,
                   int32_t referenceSize);
    ~DraggablePoint() override;

    // Reads the point look of node (else of its predefined style) into the
    // owner's record. The readers' exceptions pass on.
    static void GetPointAttribute(Owner& owner, const XmlNode* node, DeclarativeUI::SShared& shared);

    void SetAttributes(const PointAttributes& attributes);
    void SetFilled(bool filled);
    void SetFillColour(juce::Colour colour);
    void SetCircled(bool circled);
    void SetColour(juce::Colour colour);
    // Whether a round point shows its "bg-image" in place of its body.
    void SetDisplayImage(bool display);
    bool GetDisplayImage() const { return mLook.displayImage; }
    // The width of the outline at scale 1.
    void SetBorderThickness(float thickness);
    float GetBorderThickness() const { return mLook.borderThickness; }
    juce::Colour GetColour() const { return mLook.colour; }
    juce::Colour GetFillColour() const { return mLook.fillColour; }
    bool IsFilled() const { return mLook.filled; }
    bool IsCircled() const { return mLook.circled; }
    // The editors mark the point whose values they show, and the sustain
    // point, which is drawn with its ring.
    void SetSelected(bool selected);
    bool IsSelected() const { return mSelected; }
    void SetSustain(bool sustain);
    bool IsSustain() const { return mSustain; }
    // Draws the component's text over the point.
    void SetLabelShown(bool shown);

    int32_t GetIndex() const { return mIndex; }
    void SetIndex(int32_t index) { mIndex = index; }
    // The centre divided by the owner's size; (1, 1) until the owner had one.
    juce::Point<float> GetRelativePosition() const { return mRelativePosition; }
    void SetRelativePosition(juce::Point<float> position) { mRelativePosition = position; }
    // Where the point was when pressed: a drag adds the mouse movement to it.
    // Edge scrolling moves it so that the point keeps up with the mouse.
    juce::Point<int> GetMouseDownCentre() const { return mMouseDownCentre; }
    void SetMouseDownCentre(juce::Point<int> centre) { mMouseDownCentre = centre; }
    float GetDrawnDiameter() const { return mDiameter; }
    float GetRestDiameter() const;
    float GetHoverDiameter() const;
    bool IsAnimating() const { return isTimerRunning(); }

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool hitTest(int x, int y) override;
    void DrawBackground(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

    // One step of the hover animation; the timer runs it every 20 ms.
    void timerCallback() override;

private:
    juce::Component* OwnerComponent() const;
    juce::Point<int> Centre() const;
    juce::Point<int> Clamped(juce::Point<int> centre) const;
    float Scale() const;
    static PointAttributes NoLook();

    Owner* mOwner = nullptr;
    int32_t mIndex = 0;
    juce::Point<int> mMouseDownCentre;
    juce::Point<float> mRelativePosition{1.0f, 1.0f};
    int32_t mReferenceSize = 1;
    float mDiameter = 0.0f;
    // The look taken from the owner; until then a point draws in transparent
    // black.
    PointAttributes mLook = NoLook();
    bool mGrowing = false;
    bool mShrinking = false;
    bool mSelected = false;
    bool mSustain = false;
    bool mLabelShown = false;
};

} // namespace Brenvik::JuceBrenvikLib
