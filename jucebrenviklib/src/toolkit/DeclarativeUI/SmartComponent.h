#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesHolder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/graphics/ADrawable.h"
#include "jucebrenviklib/src/toolkit/graphics/IComponentFX.h"
#include "jucebrenviklib/src/toolkit/graphics/IDrawable.h"
#include "jucebrenviklib/src/toolkit/graphics/IScaleSource.h"

namespace Brenvik::JuceBrenvikLib
{
class IAccessibilityLayer;
}

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

class SShared;
class ISmartComponentListener;

// Answers the signal and slot names a component does not know itself (the
// parameter binding installs itself here).
class IRegisterSignalSlotListener
{
public:
    virtual ~IRegisterSignalSlotListener() = default;
    // Creates and registers a signal (slot) of that name on component; true
    // when done.
    virtual bool onSmartComponentSignalRegistered(SmartComponent* component, const std::string& name) = 0;
    virtual bool onSmartComponentSlotRegistered(SmartComponent* component, const std::string& name) = 0;
};

// Where the position attributes of a view node put a widget, before it is
// checked against its parent.
struct XmlPlacement
{
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// How a parent places a recorded child again when the parent is resized.
enum PositionMode : int32_t
{
    // Never moved by the parent.
    kPositionFixed = 0,
    // Follows the parent's size through the fractions taken at registration.
    kPositionRelative = 1,
    // The bounds taken at registration, times the parent's UI scale.
    kPositionScaled = 2,
    // The bounds taken at registration, times half the display scale.
    kPositionDesktopScaled = 3,
};

// The base of every widget that view XML can name. It owns the children it
// records, finds them by name, lays them out again on each resize, keeps
// its image keys and its named signals and slots, tells its listeners of its
// events and paints itself. Its look is its own drawable base, with a hover
// and a disabled drawable that take every value they leave unset from it.
// Message thread only.
//
// The toolkit clips a child's painting to the child's bounds and gives a
// parent no say over how its children are clipped. A SmartComponent takes
// over the painting of its children (PaintEntireComponent), so that a child
// may paint anywhere inside its GetPaintBounds and a parent may clip its
// children to GetChildrenClipPath.
class SmartComponent : public juce::Component,
                       public ADrawable,
                       public IDrawable::RepaintHandler,
                       public Signals,
                       public Slots
{
public:
    // One child owned by this component, with its bounds at registration.
    struct RecordedChild
    {
        std::string name;
        std::unique_ptr<SmartComponent> child;
        // Fractions of the parent's width and height at registration; not
        // finite when the parent was empty then.
        double relX = 0.0;
        double relY = 0.0;
        double relW = 0.0;
        double relH = 0.0;
        // Pixels at registration.
        double absX = 0.0;
        double absY = 0.0;
        double absW = 0.0;
        double absH = 0.0;
    };

    // The accessibility handler of a widget: one press action, which the
    // widget receives as the Return key.
    class SmartComponentAH : public juce::AccessibilityHandler
    {
    public:
        SmartComponentAH(SmartComponent& component, juce::AccessibilityRole role);

        // Widget families redefine what a press does.
        virtual void OnPress();

    protected:
        SmartComponent* mComponent;

    private:
        // The one press action, which reaches OnPress of handler.
        static juce::AccessibilityActions createActions(SmartComponentAH& handler);
        // The toolkit's callback: nothing may escape from it.
        void PressFromToolkit();
    };

    // The key under which an image is recorded as absent.
    static constexpr const char* kNoImage = "NO_IMAGE";

    explicit SmartComponent(const std::string& name);
    ~SmartComponent() override;
    SmartComponent(const SmartComponent&) = delete;
    SmartComponent& operator=(const SmartComponent&) = delete;

    // The attributes of every widget by name (tag "smartcomponent"), with
    // those of its drawables ("hover-" and "disable-" for the states).
    const AttributesMap& GetAttributesMap() const override;

    // ---- Drawables ----
    // The disabled drawable when the component or an ancestor is disabled,
    // else the hover drawable while hovered, else the base drawable.
    ADrawable& GetCurrentDrawable();
    // Widgets may choose another state drawable (a pressed push button).
    virtual const ADrawable& GetCurrentDrawable() const;
    ADrawable& GetHoverDrawable() { return mHoverDrawable; }
    ADrawable& GetDisableDrawable() { return mDisableDrawable; }
    using ADrawable::InitFromXML;

    // ---- Toolkit operations ----
    // Each turns the event into signals, a log line and listener calls;
    // nothing thrown by a slot or a listener reaches the toolkit.
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    // Listeners may veto the change; the signals announce the requested
    // state either way.
    void setVisible(bool shouldBeVisible) override;
    void enablementChanged() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;
    void moved() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // ---- Listeners ----
    // A listener is kept once; notifications follow ascending pointer order.
    void AddListener(ISmartComponentListener* listener);
    void RemoveListener(ISmartComponentListener* listener);
    const std::set<ISmartComponentListener*>& GetListeners() const { return mListeners; }
    void SetRegistrationListener(IRegisterSignalSlotListener* listener) { mRegistrationListener = listener; }
    // The showing state of the component was re-evaluated.
    virtual void ShowingChanged(bool showing);
    // Logs a mouse event in "gui_event" when that category logs at level 1.
    void LogMouseEvent(const std::string& kind, const juce::MouseEvent& e) const;
    std::string DescribeMouseEvent(int x, int y) const;
    // Ends a drag that hid and freed the cursor: puts the cursor back at
    // point, or where the drag started.
    void EndUnboundedMouseDrag(const juce::MouseEvent& e, juce::Point<int> point, bool usePoint);
    // Shows the hover look as if the mouse were over the component.
    void SetSimulatedHover(bool pressed, const juce::MouseEvent* e = nullptr);
    // Whether the cursor is parked away during an unbounded drag; fixed once
    // by the first component read from a view.
    static void SetParkCursorOnUnboundedDrag(bool park);
    // A mouse event with every field 0, from the desktop's main mouse source.
    juce::MouseEvent MakeSyntheticMouseEvent();
    void SetAccessibilityLayer(IAccessibilityLayer* layer) { mAccessibilityLayer = layer; }
    IAccessibilityLayer* GetAccessibilityLayer() const { return mAccessibilityLayer; }
    // The component of the accessibility layers that may take the keyboard
    // focus after (or before) component; null when none does. Candidates
    // passed over become their layer's current item; no focus moves.
    static SmartComponent* FindNextFocusable(SmartComponent* component, bool forward);
    void SetClickOnMouseDown(bool click) { mClickOnMouseDown = click; }
    bool GetClickOnMouseDown() const { return mClickOnMouseDown; }
    // The toolkit's repaint on mouse activity, which it does not let read.
    void SetRepaintsOnMouseActivity(bool repaint)
    {
        mRepaintsOnMouseActivity = repaint;
        setRepaintsOnMouseActivity(repaint);
    }
    bool RepaintsOnMouseActivity() const { return mRepaintsOnMouseActivity; }
    void SetReactToMouseWhenDisabled(bool react) { mReactToMouseWhenDisabled = react; }
    bool GetReactToMouseWhenDisabled() const { return mReactToMouseWhenDisabled; }
    bool GetRequestedVisible() const { return mRequestedVisible; }

    // ---- Built-in signals and slots ----
    // Text of the component; the signals follow and the size may follow it.
    void SetText(std::string_view text) override;
    void FitWidthToText();
    void FitHeightToText(const std::string& text, int extra);
    void SetFitToText(bool width, bool height, int padding)
    {
        mFitWidthToText = width;
        mFitHeightToText = height;
        mPaddingForFitToText = padding;
    }
    // The colour of a colour text: hexadecimal 0xAARRGGBB, anything
    // unreadable gives 0x00FFFFFF (no colour).
    static juce::Colour ColourFromText(const std::string& text);
    // The same, with none for a text without a number, which is so told
    // apart from one asking for transparent white.
    static std::optional<juce::Colour> ParseColourText(const std::string& text);
    // "SetBgColor" gives "bg-color"; empty when the name is not a "Set" name.
    static std::string SlotNameToAttributeName(std::string_view slotName);
    // The last resort of a slot request: the slots that write an attribute
    // of the component's attribute map.
    bool RegisterSetAttributeSlot(std::string_view name);
    bool GetTooltipDisplayOnlyParamName() const { return mTooltipDisplayOnlyParamName; }
    ComponentFXStack& GetComponentFX() { return mComponentFX; }
    void AddComponentFX(std::unique_ptr<IComponentFX> effect) { mComponentFX.push_back(std::move(effect)); }

    // ---- Painting hooks over the toolkit ----
    // Whether the component shows a snapshot instead of painting live. Any
    // thread: the OpenGL render thread asks too.
    virtual bool IsPaintedFromSnapshot() const;
    // Whether a paint that reaches the component through its parent would
    // not be seen, a window of its own covering it: it is left out.
    virtual bool IsCoveredForParentPaint() const { return false; }
    // The area the component may paint in, in its parent's coordinates; the
    // component's bounds unless a widget paints beyond them (shadows, glows).
    virtual juce::Rectangle<int> GetPaintBounds() const;
    // A path, in this component's coordinates, that its children are
    // clipped to; none by default.
    virtual std::optional<juce::Path> GetChildrenClipPath() const;
    // Brings snapshots up to date before an OpenGL frame; the base forwards
    // to every visible child.
    virtual void RefreshSnapshot();
    // Paints the component, its children and what lies over them, honouring
    // the hooks above. Snapshots of the component go through here too.
    void PaintEntireComponent(juce::Graphics& g);
    // Repaints the whole paint area, which may reach outside the bounds.
    void RepaintPaintBounds();

    // Hooks of the component's drawing: paint calls UpdateBeforePaint just
    // before DrawBackground; widgets call the overlay and highlight.
    virtual void UpdateBeforePaint() {}
    virtual void DrawBackground(juce::Graphics& g);
    virtual void PaintDisabledOverlay(juce::Graphics& g);
    virtual void PaintBorderHighlight(juce::Graphics& g);
    // A drawable of the component changed: repaints its area, as far as it
    // lies in the paint bounds.
    void DrawableChanged(IDrawable& drawable) override { RepaintDrawable(drawable); }
    void RepaintDrawable(IDrawable& drawable);
    // The image key the background shows in the current state.
    std::string GetCurrentBackgroundImageKey() const;
    // The OpenGL walk of the tree, offset in the frame buffer; and the
    // component's own OpenGL drawing. Render thread, context current.
    virtual void RenderOpenGL(juce::Point<int> offset);
    virtual void RenderOpenGLContent() {}
    // The components the OpenGL walk visits under this one, in order, with
    // their bounds here: the visible SmartComponent children.
    using OpenGLChild = std::pair<SmartComponent*, juce::Rectangle<int>>;
    virtual std::vector<OpenGLChild> GetOpenGLChildren() const;
    // The component with its children, and the OpenGL content under it when
    // the editor renders with OpenGL; the null image without a display.
    juce::Image CreateSnapshot();
    // Asks for a new OpenGL frame when the component is showing.
    virtual void TriggerOpenGLRepaint();
    // fromSnapshot shows the cached snapshot instead of painting live; dirty
    // makes the next OpenGL frame (or RefreshSnapshot) render it again.
    struct SnapshotPaint
    {
        bool fromSnapshot = false;
        bool dirty = false;
    };
    void SetPaintFromSnapshot(SnapshotPaint paint)
    {
        mPaintFromSnapshot = paint.fromSnapshot;
        mSnapshotDirty = paint.dirty;
    }
    const juce::Image& GetSnapshot() const { return mSnapshot; }
    // The outline of the current state's drawable (a shaped widget's own),
    // and its inside of the border; the local bounds until the drawable base
    // joins the component.
    virtual juce::Path GetShapePath() const;
    virtual juce::Path GetInnerShapePath() const;
    // The shapes the effects draw around: the current drawable's outline and
    // its inside of the border.
    virtual ComponentShape GetComponentOutline() const { return GetCurrentDrawable().GetOutline(); }
    virtual ComponentShape GetComponentInnerOutline() const { return GetCurrentDrawable().GetInnerOutline(); }

    // ---- Painting settings ----
    void SetHighlighted(bool highlighted) { mHighlighted = highlighted; }
    void SetContrastBorder(bool contrast) { mContrastBorder = contrast; }
    // Fractions of the size; excluded from painting when w and h are > 0.
    void SetExcludedRegion(juce::Rectangle<float> region) { mExcludedRegion = region; }
    // Fractions of the size; replaces the bounds in GetPaintBounds.
    void SetPaintBoundsRect(juce::Rectangle<double> rect) { mPaintBoundsRect = rect; }
    void SetDisabledOverlayColour(juce::Colour colour) { mDisabledOverlayColour = colour; }
    void SetOpenGLOverlayColour(juce::Colour colour) { mOpenGLOverlayColour = colour; }
    void SetNoise(bool noise, float alpha)
    {
        mNoise = noise;
        mNoiseAlpha = alpha;
    }
    void SetBackgroundImageLayout(float marginX, float marginY, bool clipToCorners)
    {
        mBgImageMarginX = marginX;
        mBgImageMarginY = marginY;
        mBgImageCorners = clipToCorners;
    }
    void SetClipChildren(bool clip, bool insideBorders)
    {
        mClipChildren = clip;
        mClipInsideBorders = insideBorders;
    }

    // ---- Life-cycle hooks of the builder ----
    // Run after the component's own children are built.
    virtual void UpdateAfterChildrenLoading() {}
    // Run once the whole editor is built.
    virtual void InitAfterAllGUILoaded(SShared&) {}
    // Run in the builder's last step.
    virtual void InitAsynchronouslyAtTheEnd() {}
    // Called near the end of InitFromXML so that a widget class reads the
    // further attributes of its element.
    virtual void PostInitFromXML(const XmlNode* /*node*/, const XmlNode* /*style*/, SShared& /*shared*/) {}

    // ---- Reading from view XML ----
    // Reads the attributes every widget understands from node, else from its
    // predefined style, into widget, which the builder has just created,
    // added to its parent and whose position variables it has reset.
    // Throws CException; the steps after a failing one are not run.
    // WhenGiven places the widget only when node (or its style) names a
    // position or a size: the view's root keeps the size the editor gives it.
    enum class XmlGeometry
    {
        Required,
        WhenGiven,
    };
    static void InitFromXML(const XmlNode* node, SmartComponent* widget, SShared& shared,
                            XmlGeometry geometry = XmlGeometry::Required);
    // Whether the widget lays its children out as flex items; the flex
    // container says yes, and its children then read their flex attributes.
    virtual bool IsFlexContainer() const { return false; }
    juce::FlexItem::AlignSelf GetAlignSelf() const { return mAlignSelf; }
    const std::string& GetTooltipText() const { return mTooltipText; }
    // Widgets whose tooltip follows the pointer set it as it moves.
    void SetTooltipText(std::string text) { mTooltipText = std::move(text); }
    int GetTooltipDelayMs() const { return mTooltipDelayMs; }
    int GetTooltipOffsetX() const { return mTooltipOffsetX; }
    int GetTooltipOffsetXLeft() const { return mTooltipOffsetXLeft; }
    int GetTooltipOffsetY() const { return mTooltipOffsetY; }
    bool GetTooltipOnLeft() const { return mTooltipOnLeft; }
    void SetTooltipPlacement(int offsetX, int offsetXLeft, int offsetY, bool onLeft)
    {
        mTooltipOffsetX = offsetX;
        mTooltipOffsetXLeft = offsetXLeft;
        mTooltipOffsetY = offsetY;
        mTooltipOnLeft = onLeft;
    }
    // A click on the widget opens something a tooltip must not cover (a
    // combo box's list).
    virtual bool HidesTooltipOnClick() const { return false; }
    // The component the tooltip box shows its lines in; null when none or
    // gone.
    SmartComponent* GetTooltipContainer() const { return mTooltipContainer.getComponent(); }
    const std::vector<std::unique_ptr<IDrawable>>& GetExtraDrawables() const { return mExtraDrawables; }
    // Paints drawable after the text, as a drawable of the element's
    // "graphics" child: over the component's area, at its scale.
    void AddExtraDrawable(std::unique_ptr<IDrawable> drawable);
    // Hands the extra drawables over; the widget no longer paints them.
    std::vector<std::unique_ptr<IDrawable>> TakeExtraDrawables();

    // ---- OpenGL and render context ----
    virtual void OpenGLContextCreated();
    virtual void OpenGLContextClosing();
    virtual bool IsRenderedWithOpenGL() const { return mRenderedWithOpenGL; }
    // What it draws with OpenGL shows within its area: the frame's painted
    // layers leave that area to the drawing, above the component's own
    // background and below its children.
    virtual bool LeavesItsAreaToOpenGL() const { return IsRenderedWithOpenGL(); }
    // Leaves its area to OpenGL, and the frame's layer being painted is layer.
    bool IsPaintingLayer(RenderContext::PaintedLayer layer) const;
    // Adopts the render context of the nearest SmartComponent ancestor.
    virtual void InheritRenderContext();
    // Tells the render context that the editor has OpenGL content when this
    // component draws with OpenGL.
    virtual void UpdateRenderContextFlag();
    virtual void SetRenderContext(RenderContext* context);
    RenderContext* GetRenderContext() const { return mRenderContext; }
    // True when this component or a visible recorded descendant draws with
    // OpenGL.
    virtual bool HasOpenGLContent() const;

    // ---- Layout ----
    // Places every recorded child again by its position mode.
    virtual void UpdateChildrenBounds();
    // Forwards to every recorded child; root views extend it.
    virtual void RefreshTree();
    // Height of the display under the component, from the component's top.
    virtual int GetAvailableHeightOnDisplay() const;
    // The render context's UI scale; 1 without a context.
    virtual float GetScale() const;
    // The bounds times GetScale, as the smallest enclosing integer rectangle.
    virtual juce::Rectangle<int> GetScaledBounds() const;
    // Makes the current bounds the ones the parent keeps on relayout; widgets
    // call it after moving or resizing themselves.
    void SaveBoundsToParentRecord();
    // Writes bounds into the records of the nearest SmartComponent ancestor:
    // a place the component is on its way to.
    void SaveBoundsToParentRecord(juce::Rectangle<int> bounds);
    // New size, position kept.
    virtual void SetSize(int width, int height);
    virtual void SetHeight(int height);
    virtual void SetWidth(int width);
    // Run by a colour change; nothing to do in the base.
    virtual void UpdateOnColorChanged() {}
    // Rotates the component about its centre, after its base transform.
    void SetRotation(float degrees);
    // The transform the component keeps under any rotation (a root's zoom);
    // none in the base.
    virtual juce::AffineTransform GetBaseTransform() const { return {}; }
    float GetRotation() const { return mRotation; }
    PositionMode GetPositionMode() const { return mPositionMode; }
    void SetPositionMode(PositionMode mode) { mPositionMode = mode; }

    // ---- Visibility and opacity ----
    virtual void OpenComponent() { setVisible(true); }
    virtual void CloseComponent() { setVisible(false); }
    // 1 or more opens, anything else closes.
    virtual void OpenOrClose(int value);
    // Above 0 closes, anything else opens.
    virtual void CloseOrOpen(int value);
    // alpha in 0..1; with recursive, every recorded descendant too.
    virtual void SetAlpha(bool recursive, float alpha);
    // The mouse is over the component itself, or a keyboard or remote press
    // is in progress.
    virtual bool IsHovered() const;

    // ---- Recorded children ----
    // Takes ownership of child and records its current bounds.
    virtual void RegisterChild(SmartComponent* child);
    // The first child recorded under name, now owned by the caller; null
    // when there is none. The toolkit child list is left as it is.
    virtual SmartComponent* ReleaseChildByName(const std::string& name);
    // Forgets child without deleting it.
    virtual void UnregisterChild(SmartComponent* child);
    // Forgets and deletes child.
    virtual void DeleteChild(SmartComponent* child);
    // Forgets and deletes every recorded child.
    virtual void ClearRecordedChildren();
    const std::vector<RecordedChild>& GetRecordedChildren() const { return mRecordedChildren; }
    const std::string& GetLastChildName() const { return mLastChildName; }

    // The first recorded child of that name; with recursive, then the
    // descendants depth first. Callers pass 0 for depth. A miss is logged
    // once and gives null.
    SmartComponent* GetChild(const std::string& name, bool recursive, int depth = 0);
    // As GetChild, but a miss throws CException (message, or a default).
    SmartComponent* GetRequiredChild(const std::string& name, bool recursive,
                                     const std::string& message = "");
    // Takes the child out of its parent's records and toolkit child list.
    std::unique_ptr<SmartComponent> RemoveChild(const std::string& name, bool recursive, int depth = 0);

    // ---- Position from the view description ----
    // Where the position attributes of node (else its style) place the
    // widget: reads the parent and previous sibling into the variables and
    // evaluates the expressions. reference is the size an image gives the
    // widget ((-1, -1) for an image of unknown size). Throws CException.
    XmlPlacement ComputeXmlPlacement(const XmlNode* node, const XmlNode* style, SShared& shared,
                                     juce::Point<double> reference);
    // Sets "PW" and "PH" from the parent and the "PX*" and "PY*" variables
    // from the previous recorded sibling. Throws CException.
    void PublishParentVariables(SShared& shared);
    // Checks placement against the parent (when the build and the widget
    // check bounds), applies it and sets "THIS_W" and "THIS_H".
    void ApplyXmlPlacement(const XmlPlacement& placement, SShared& shared);
    // The end of the widget's reading: "THIS_W" and "THIS_H" go, and with
    // graphics to read the variables describe the widget itself.
    void EndXmlPlacement(SShared& shared, const XmlPlacement& placement, bool hasGraphics);
    // The size node's "bg-image" gives, else the current size.
    juce::Point<double> GetXmlReferenceSize(const XmlNode* node, const XmlNode* style);
    void SetCheckBounds(bool check) { mCheckBounds = check; }
    juce::Rectangle<int> GetXmlBounds() const { return mXmlBounds; }

    // ---- Images ----
    // Records the image of path under key; "NO_IMAGE" records that the key
    // has none. False, with the key unchanged, when path is empty or cannot
    // be resolved.
    // tryNumbered also accepts a strip or numbered frames for the path.
    bool SetImagePath(const std::string& key, const std::string& path, bool tryNumbered);
    bool LoadImage(const std::string& key, const std::string& path);
    // The null image for a key without an image.
    virtual const juce::Image& GetImage(const std::string& key);
    bool GetImageSize(const std::string& key, int& width, int& height);
    // Frame index (from 1) of the image strip or numbered files recorded
    // under key, and its size read from the file; the null image, or false,
    // for a key without an image.
    const juce::Image& GetImageDrawable(const std::string& key, int index);
    bool GetImageFrameSize(const std::string& key, int index, int& width, int& height);
    // The path recorded under key, or an empty text.
    std::string GetImagePath(const std::string& key = "bg-image") const;
    // A non-positive width or height takes the image's.
    void FitSizeToImage(const std::string& key);
    // The image painted in place of the background, stretched over the
    // component; the null image paints the background again. Image
    // animations hand their frames over here, then repaint. imagesChanged:
    // the image comes from another set than the ones before it (widgets
    // that cache what they were shown drop their cache).
    virtual void SetDisplayedImage(const juce::Image& image, bool imagesChanged);
    void SetBackgroundImage(const juce::Image& image) { SetDisplayedImage(image, /*imagesChanged=*/false); }

    // ---- Small accessors ----
    void SetUrl(const std::string& url);
    const std::string& GetUrl() const { return mUrl; }
    bool GetShouldSaveBounds() const { return mShouldSaveBounds; }
    void SetShouldSaveBounds(bool save) { mShouldSaveBounds = save; }
    void SetClickOnReturnKey(bool click) { mClickOnReturnKey = click; }
    // Where popups of the component are anchored; (2147483647, 2147483647)
    // when not given. Sliders let their features answer.
    virtual juce::Point<int> GetPopupPosition() const { return mPopupPosition; }
    // Text boxes copy the texts onto their editor.
    virtual void SetAccessibilityTexts(const std::string& title, const std::string& description,
                                       const std::string& helpText, bool notify);

protected:
    // Tells the listeners of a release that clicks nothing (a press that
    // ended away from the widget): a drag across widgets ends there.
    void NotifyMouseUpOnly(const juce::MouseEvent& e);
    // Makes the component's cached image the layer through which a parent's
    // painting reaches PaintEntireComponent (a widget that installed an
    // image of its own puts the layer back).
    void InstallPaintLayer();
    // Gives the base drawable and the extra drawables the component's area.
    virtual void UpdateDrawableBounds();

    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

    // ---- Hooks of the drawables ----
    // Where painting and the built-in slots reach the component's drawables
    // (base, hover, disabled); widget classes may redefine them.
    enum class DrawablePart
    {
        BackgroundFill,
        Border,
        Text,
        ExtraDrawables,
        OverlayFill,
    };
    enum class DrawableColour
    {
        Text,
        DisabledText,
        Background,
        Border,
        Foreground,
    };
    // Whether the component paints drawable now (its current state drawable,
    // one of its parts or an extra drawable).
    virtual bool PaintsDrawable(const IDrawable& drawable) const;
    // Paints one part of the current (state) drawable.
    virtual void PaintDrawablePart(juce::Graphics& g, DrawablePart part);
    virtual void SetDrawableColour(DrawableColour which, juce::Colour colour);
    virtual void SetDrawableBorderShown(bool shown);
    virtual void SetDrawableUnderlined(bool underlined);
    // The background fill colour of the base drawable, inherited.
    virtual juce::Colour GetBackgroundFillColour() const;
    // The colours the hover and disabled drawables set themselves; none
    // means the state inherits the base drawable's.
    enum class StateColour
    {
        HoverFill,
        DisabledFill,
        DisabledText,
        DisabledBorder,
    };
    virtual std::optional<juce::Colour> GetStateColour(StateColour which) const;
    // The colour the state shows: its own, else the base drawable's;
    // transparent black when neither sets one.
    juce::Colour GetInheritedStateColour(StateColour which) const;
    virtual void SetStateColour(StateColour which, std::optional<juce::Colour> colour);
    // The base drawable reads node with no prefix, and the hover (disabled)
    // drawable with "hover-" ("disable-") when the element has such
    // attributes.
    virtual void InitDrawablesFromXML(const XmlNode* node, const XmlNode* style, SShared& shared, bool hover,
                                      bool disable);
    // The drawable that a child element of "graphics" names ("drawable",
    // "line" or "drawable-image"); null for a kind that cannot be made.
    virtual std::unique_ptr<IDrawable> CreateGraphicsDrawable(std::string_view kind,
                                                              const std::string& title);
    // The effects "fx1", "fx2", ... that the element declares.
    virtual ComponentFXStack CreateComponentFXFromXML(const XmlNode* node, const XmlNode* style,
                                                      SShared& shared);
    // The component's own look and feel from a "lookandfeel" element.
    virtual void InitLookAndFeelFromXML(const XmlNode* lookAndFeel, SShared& shared);
    // The drawable's ellipsizing of its text, inherited.
    virtual bool IsTextEllipsized() const;
    // The text colour of the current drawable, inherited.
    virtual juce::Colour GetCurrentTextColour() const;
    virtual std::string GetDrawableText() const { return ADrawable::GetText(); }
    virtual void SetDrawableText(std::string_view text) { ADrawable::SetText(text); }
    virtual juce::Font GetTextFont() const { return GetTextPart().GetFont(); }
    // The height of text as the text part lays it out.
    virtual float MeasureTextHeight(const std::string& text) const;
    // The text part lays its text out on several lines.
    virtual bool IsTextMultiLine() const;
    // The vector image of an ".svg" path, owned by the image manager; null
    // when the file cannot be read.
    virtual juce::Drawable* GetSvgDrawable(const std::string& path);
    // Writes an attribute of the component's attribute map by a slot;
    // attributeName empty: the two-argument slots that name the attribute.
    virtual bool RegisterAttributeSlot(const std::string& slotName, const std::string& attributeName);
    // Moves the keyboard focus to target (Tab and shortcuts).
    virtual void MoveKeyboardFocusTo(SmartComponent& target);

    // Written by the message thread's paint, and read (the ancestor's also
    // written) by the OpenGL render thread's walk.
    std::atomic<bool> mPaintFromSnapshot{false};
    bool mSnapshotDirty = false;
    std::atomic<bool> mAncestorPaintsFromSnapshot{false};
    bool mRenderedWithOpenGL = false;
    bool mSimulatedPress = false;
    bool mClickOnReturnKey = true;
    bool mShouldSaveBounds = true;
    float mRotation = 0.0f;
    // The bounds computed from the XML description.
    juce::Rectangle<int> mXmlBounds;
    juce::Image mBackgroundImage;
    std::string mUrl;
    juce::Point<int> mPopupPosition{2147483647, 2147483647};
    // Image key to resolved path, or "NO_IMAGE".
    std::unordered_map<std::string, std::string> mImagePaths;
    std::vector<RecordedChild> mRecordedChildren;
    PositionMode mPositionMode = kPositionRelative;
    std::string mLastChildName;
    RenderContext* mRenderContext = nullptr;
    bool mHighlighted = false;
    bool mContrastBorder = false;
    IAccessibilityLayer* mAccessibilityLayer = nullptr;
    ComponentFXStack mComponentFX;
    juce::Rectangle<float> mExcludedRegion;
    juce::Rectangle<double> mPaintBoundsRect;
    bool mCheckBounds = true;
    juce::Image mSnapshot;
    juce::Colour mDisabledOverlayColour{juce::uint8(0x55), juce::uint8(0x55), juce::uint8(0x55),
                                        juce::uint8(0xd4)};
    juce::Colour mOpenGLOverlayColour{0x00ffffffu};
    bool mNoise = false;
    float mNoiseAlpha = 1.0f;
    bool mRequestedVisible = true;
    bool mReactToMouseWhenDisabled = false;
    bool mBgImageCorners = false;
    float mBgImageMarginX = 0.0f;
    float mBgImageMarginY = 0.0f;
    bool mClipChildren = false;
    bool mClipInsideBorders = false;
    bool mFitHeightToText = false;
    bool mFitWidthToText = false;
    int mPaddingForFitToText = 0;
    bool mTooltipDisplayOnlyParamName = false;
    bool mClickOnMouseDown = false;
    bool mRepaintsOnMouseActivity = false;
    bool mNoAlphaHitTest = false;
    float mAlphaHitTestThreshold = 64.0f / 255.0f;
    // Flex item settings, read when the parent is a flex container.
    juce::FlexItem::AlignSelf mAlignSelf = juce::FlexItem::AlignSelf::autoAlign;
    int mFlexOrder = 0;
    int mFlex = -1;
    int mMinWidth = 0;
    int mMaxWidth = -1;
    int mMinHeight = 0;
    int mMaxHeight = -1;
    int mFlexMarginLeft = 0;
    int mFlexMarginRight = 0;
    int mFlexMarginTop = 0;
    int mFlexMarginBottom = 0;
    bool mForceScaleResize = true;
    std::string mTooltipText;
    int mTooltipDelayMs = 350;
    int mTooltipOffsetX = 1;
    int mTooltipOffsetXLeft = 1;
    int mTooltipOffsetY = 1;
    bool mTooltipOnLeft = false;
    juce::Component::SafePointer<SmartComponent> mTooltipContainer;
    std::unique_ptr<juce::LookAndFeel> mLookAndFeel;
    // The drawables of the element's "graphics" child, painted in order.
    std::vector<std::unique_ptr<IDrawable>> mExtraDrawables;
    std::set<ISmartComponentListener*> mListeners;
    IRegisterSignalSlotListener* mRegistrationListener = nullptr;

    // Built-in signals, made on their first request by name.
    using VoidSignal = boost::signals2::signal<void()>;
    using IntSignal = boost::signals2::signal<void(int)>;
    using StringSignal = boost::signals2::signal<void(const std::string&)>;
    std::unique_ptr<StringSignal> mComponentChangedSignal;
    std::unique_ptr<StringSignal> mMouseDownSignal;
    std::unique_ptr<VoidSignal> mMouseDownVoidSignal;
    std::unique_ptr<VoidSignal> mMouseUpVoidSignal;
    std::unique_ptr<IntSignal> mMouseClickSignal;
    std::unique_ptr<VoidSignal> mMouseDoubleClickVoidSignal;
    std::unique_ptr<IntSignal> mMouseHoverSignal;
    std::unique_ptr<VoidSignal> mIsVisibleSignal;
    std::unique_ptr<VoidSignal> mIsNotVisibleSignal;
    std::unique_ptr<IntSignal> mVisibilityChangedSignal;
    std::unique_ptr<VoidSignal> mSwitchToVisibleSignal;
    std::unique_ptr<VoidSignal> mSwitchToNotVisibleSignal;
    std::unique_ptr<IntSignal> mIsShownSignal;
    std::unique_ptr<IntSignal> mEnablementChangedSignal;
    std::unique_ptr<IntSignal> mHeightChangedSignal;
    std::unique_ptr<IntSignal> mWidthChangedSignal;
    std::unique_ptr<IntSignal> mComponentDraggedYSignal;
    std::unique_ptr<StringSignal> mTextChangedSignal;
    std::unique_ptr<VoidSignal> mTextChangedVoidSignal;
    std::unique_ptr<StringSignal> mNewTooltipMessageSignal;

private:
    class PaintLayer;
    class XmlSteps;

    // Calls f for each listener in set order.
    template <typename F> void NotifyListeners(F&& f);
    // The listeners hear of the mouse: the component and its ancestors are
    // enabled, or it reacts to the mouse when disabled.
    bool MouseGatePasses() const;
    bool RegisterFixedSlot(const std::string& name);
    // The excluded region in own pixels; empty when none.
    juce::Rectangle<int> GetExcludedArea() const;
    // Refreshes mAncestorPaintsFromSnapshot from the nearest SmartComponent
    // ancestor.
    void UpdateAncestorPaintsFromSnapshot();
    void DrawEffects(juce::Graphics& g, IComponentFX::Layer layer);
    // A toolkit callback body: exceptions are logged, never passed on.
    template <typename F> void Guarded(const char* where, F&& f);

    // The fill or border of a state drawable that holds a state colour
    // (not the disabled text colour).
    ColouredDrawable& StateColourPart(StateColour which);
    const ColouredDrawable& StateColourPart(StateColour which) const;
    // Each child element of a "graphics" element becomes an extra drawable.
    void InitGraphicsFromXML(const XmlNode* graphics, SShared& shared);
    // Gives an extra drawable the component's area, repaints and scale.
    void AttachExtraDrawable(IDrawable& drawable);
    // The nearest toolkit ancestor that is a SmartComponent.
    SmartComponent* FindSmartParent() const;
    void PaintChildren(juce::Graphics& g);
    // GetPaintBounds in the parent's coordinates, transform included.
    juce::Rectangle<int> GetPaintAreaInParent() const;
    // The toolkit repaints only the bounds, clipped to the parent's, when a
    // component moves, resizes or hides: this repaints what was painted
    // beyond them, and what will be.
    void RepaintBeyondBounds();
    // Whether the paint area reaches beyond the bounds or the parent's.
    bool PaintsBeyondParent() const;

    // The area last painted, in the parent's coordinates, when it reached
    // beyond the bounds or the parent; else empty.
    juce::Rectangle<int> mPaintedBeyondBounds;
    // The drawables read the GUI scale of the component's render context.
    class ScaleOfComponent : public IScaleSource
    {
    public:
        explicit ScaleOfComponent(const SmartComponent& owner) : mOwner(owner) {}
        float GetUIScale() const override { return mOwner.GetScale(); }

    private:
        const SmartComponent& mOwner;
    };
    ScaleOfComponent mScaleOfComponent{*this};
    // The "hover-" and "disable-" states; their parent is the base drawable.
    ADrawable mHoverDrawable;
    ADrawable mDisableDrawable;
};

// A new drawable of the dynamic type of drawable, null for null. Throws
// CException for a type it cannot copy.
std::unique_ptr<IDrawable> CopyDrawable(const IDrawable* drawable);

// Appends the recorded descendants of parent that are a Found, depth first
// in the order they were recorded, each before its own children.
template <typename Found, typename Out = Found>
void CollectRecordedDescendants(const SmartComponent& parent, std::vector<Out*>& out)
{
    for (const SmartComponent::RecordedChild& record : parent.GetRecordedChildren())
    {
        if (record.child == nullptr)
            continue;
        if (auto* found = dynamic_cast<Found*>(record.child.get()))
            out.push_back(found);
        CollectRecordedDescendants<Found>(*record.child, out);
    }
}

// Logs what a guarded toolkit callback caught.
void LogCallbackException(const char* where, const char* what);

// Runs a toolkit callback body: what it throws is logged, never passed on.
template <typename F> void GuardCallback(const char* where, F&& body)
{
    try
    {
        body();
    }
    catch (const std::exception& error)
    {
        LogCallbackException(where, error.what());
    }
    catch (...)
    {
        LogCallbackException(where, "unknown exception");
    }
}

template <typename F> void SmartComponent::Guarded(const char* where, F&& f)
{
    GuardCallback(where, std::forward<F>(f));
}

template <typename F> void SmartComponent::NotifyListeners(F&& f)
{
    if (mListeners.empty())
        return;
    // A listener may leave, or close the component, from its callback.
    const std::vector<ISmartComponentListener*> listeners(mListeners.begin(), mListeners.end());
    const juce::Component::SafePointer<SmartComponent> self(this);
    for (ISmartComponentListener* listener : listeners)
    {
        if (self == nullptr)
            return;
        if (mListeners.count(listener) != 0)
            f(*listener);
    }
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
