#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/DeclarativeUI/AttributesHolder.h"
#include "jucebrenviklib/src/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/actions/Signals.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

class SShared;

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
// its image keys and its named signals and slots. Message thread only.
//
// The toolkit clips a child's painting to the child's bounds and gives a
// parent no say over how its children are clipped. A SmartComponent takes
// over the painting of its children (PaintEntireComponent), so that a child
// may paint anywhere inside its GetPaintBounds and a parent may clip its
// children to GetChildrenClipPath.
class SmartComponent : public juce::Component, public Signals, public Slots, public AttributesHolder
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
        // The toolkit's callback: nothing may escape from it.
        void PressFromToolkit();
    };

    // The key under which an image is recorded as absent.
    static constexpr const char* kNoImage = "NO_IMAGE";

    explicit SmartComponent(const std::string& name);
    ~SmartComponent() override;
    SmartComponent(const SmartComponent&) = delete;
    SmartComponent& operator=(const SmartComponent&) = delete;

    // The attributes of every widget by name (tag "smartcomponent").
    const AttributesMap& GetAttributesMap() const override;

    // ---- Toolkit operations ----
    void resized() override;
    void moved() override;
    void setVisible(bool shouldBeVisible) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // ---- Painting hooks over the toolkit ----
    // Whether the component shows a snapshot instead of painting live.
    virtual bool IsPaintedFromSnapshot() const;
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
    virtual void DrawBackground(juce::Graphics&) {}
    virtual void PaintDisabledOverlay(juce::Graphics&) {}
    virtual void PaintBorderHighlight(juce::Graphics&) {}
    // The OpenGL walk of the tree, offset in the frame buffer; and the
    // component's own OpenGL drawing. Render thread, context current.
    virtual void RenderOpenGL(juce::Point<int>) {}
    virtual void RenderOpenGLContent() {}

    // ---- Life-cycle hooks of the builder ----
    // Run after the component's own children are built.
    virtual void UpdateAfterChildrenLoading() {}
    // Run once the whole editor is built.
    virtual void InitAfterAllGUILoaded(SShared&) {}
    // Run in the builder's last step.
    virtual void InitAsynchronouslyAtTheEnd() {}
    // Called at the end of the XML initialisation.
    virtual void PostInitFromXML() {}

    // ---- OpenGL and render context ----
    virtual void OpenGLContextCreated();
    virtual void OpenGLContextClosing();
    virtual bool IsRenderedWithOpenGL() const { return mRenderedWithOpenGL; }
    // Adopts the render context of the nearest SmartComponent ancestor.
    virtual void InheritRenderContext();
    // Tells the render context that the editor has OpenGL content when this
    // component draws with OpenGL.
    virtual void UpdateRenderContextFlag();
    virtual void SetRenderContext(RenderContext* context);
    RenderContext* GetRenderContext() const { return mRenderContext; }
    // True when this component or a visible recorded descendant draws with
    // OpenGL.
    bool HasOpenGLContent() const;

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
    // New size, position kept.
    virtual void SetSize(int width, int height);
    virtual void SetHeight(int height);
    virtual void SetWidth(int width);
    // Run by a colour change; nothing to do in the base.
    virtual void UpdateOnColorChanged() {}
    // Rotates the component about its centre.
    void SetRotation(float degrees);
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

    // ---- Images ----
    // Records the image of path under key; "NO_IMAGE" records that the key
    // has none. False, with the key unchanged, when path is empty or cannot
    // be resolved.
    bool SetImagePath(const std::string& key, const std::string& path, bool flag);
    bool LoadImage(const std::string& key, const std::string& path);
    // The null image for a key without an image.
    const juce::Image& GetImage(const std::string& key);
    bool GetImageSize(const std::string& key, int& width, int& height);
    // The path recorded under key, or an empty text.
    std::string GetImagePath(const std::string& key = "bg-image") const;
    // A non-positive width or height takes the image's.
    void FitSizeToImage(const std::string& key);
    void SetBackgroundImage(const juce::Image& image) { mBackgroundImage = image; }

    // ---- Small accessors ----
    void SetUrl(const std::string& url);
    const std::string& GetUrl() const { return mUrl; }
    bool GetShouldSaveBounds() const { return mShouldSaveBounds; }
    void SetShouldSaveBounds(bool save) { mShouldSaveBounds = save; }
    void SetClickOnReturnKey(bool click) { mClickOnReturnKey = click; }
    juce::Point<int> GetPopupPosition() const { return mPopupPosition; }
    void SetAccessibilityTexts(const std::string& title, const std::string& description,
                               const std::string& helpText, bool notify);

protected:
    // Gives the component's drawables its current area; no drawables yet.
    virtual void UpdateDrawableBounds() {}

    bool mPaintFromSnapshot = false;
    bool mSnapshotDirty = false;
    bool mAncestorPaintsFromSnapshot = false;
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
    // Built-in signals, made on their first request by name.
    std::unique_ptr<boost::signals2::signal<void(int)>> mHeightChangedSignal;
    std::unique_ptr<boost::signals2::signal<void(int)>> mWidthChangedSignal;

private:
    class PaintLayer;

    // The nearest toolkit ancestor that is a SmartComponent.
    SmartComponent* FindSmartParent() const;
    void PaintChildren(juce::Graphics& g);
    // GetPaintBounds in the parent's coordinates, transform included.
    juce::Rectangle<int> GetPaintAreaInParent() const;
    // The toolkit repaints only the bounds when a component moves, resizes
    // or hides: this repaints what was painted beyond them, and what will be.
    void RepaintBeyondBounds();

    // The area last painted, in the parent's coordinates, when it reached
    // beyond the bounds; else empty.
    juce::Rectangle<int> mPaintedBeyondBounds;
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
