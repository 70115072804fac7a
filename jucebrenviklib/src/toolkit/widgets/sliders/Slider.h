#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/math/mapping/PotardMapping.h"
#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

struct ParametersAttributes;

// How a Slider shows its value; the names are the texts of "style".
enum SliderStyle : int32_t
{
    kRotaryKnob = 0,
    kVerticalFader = 1,
    kVerticalBar = 2,
    kVerticalFaderAndBar = 3,
    kHorizontalFader = 4,
    kHorizontalBar = 5,
    kHorizontalFaderAndBar = 6,
    kDraggableText = 7,
    kDraggableIcon = 8,
};

// What a slider element says, read once before the slider is built.
struct SSliderAttribute
{
    std::string image;
    int32_t imageCount = 0;
    SliderStyle style = kRotaryKnob;
    MappingTools::PotardMapping mapping;
    int32_t precision = -1;
    int32_t fineTunePrecision = -1;
    int32_t resetMs = -1;
    int32_t faderCursorSize = 0;
    bool styleReverse = false;
    bool mappingGiven = false;
    int32_t discreteValueOffset = 0;
    float origin = 0.0f;
    bool fineTune = true;
    bool followMouse = false;
    bool unboundedDrag = true;
    bool circular = false;
    bool showGhost = false;
    float innerWidth = 1.0f;
    int32_t shiftPx = 0;
    int32_t croppingMin = 0;
    int32_t croppingMax = 0;
};

class Slider;

// Glides the slider's parameter back to its default after a release, one
// step every 10 ms. Tests drive it by calling timerCallback.
class TimerReset : public juce::Timer
{
public:
    ~TimerReset() override { stopTimer(); }
    void timerCallback() override;

    Slider* owner = nullptr;
    // 0 or less: no glide.
    int32_t resetMs = 0;
    int32_t stepsLeft = 0;
    // Position where the glide started, and the default's position.
    float startPosition = 0.0f;
    float targetPosition = 0.0f;
};

// The older self-contained slider of the view XML (elements "knob" and
// "fader"): one parameter shown as a frame of an image strip, a fader, a
// bar, a draggable text or a draggable icon. Relative drags move the value
// (250 px for the whole range, 4000 px in fine mode), faders and bars jump to
// a click, a double-click resets to the default, and a release may glide back
// to it. Each press is one host edit gesture, closed after the release or,
// with a glide, after its last step. Message thread only.
class Slider : public DeclarativeUI::SmartComponent, public IViewControlled, public juce::TextEditor::Listener
{
public:
    // Throws the binding's errors and CException for "discrete-value-offset"
    // on a parameter that is not discrete.
    Slider(const std::string& name, const SSliderAttribute& attributes,
           DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~Slider() override;

    // Elements "knob" and "fader". Throws CException on a bad element.
    static Slider* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);
    // Reads the element (and its predefined style); throws CException.
    static SSliderAttribute GetSliderAttribute(const XmlNode* node, DeclarativeUI::SShared& shared);
    // Ctrl or the right button, on every platform.
    static bool IsPopupClick(const juce::MouseEvent& e);

    // ---- Binding hooks ----
    void ParamChanged(uint32_t paramId) override;
    // The value text of the parameter at list index (-1: the current one).
    virtual std::string GetValueText(int32_t listIndex);
    std::string GetWidgetValueText(uint32_t) override { return GetValueText(-1); }
    void ShowDisplayValue(uint32_t, float value) override { SetGhostValue(value); }
    virtual void SetGhostValue(float value);

    // ---- Values ----
    // Writes position p (reversed, discretised and rounded as set up) to the
    // marked parameters and announces it.
    void SetPosition(float p);
    // The position of the current value: discretised, reversed when set.
    float GetCurrentPosition();
    // Pixels for the whole range under the event's modifiers; sets the fine
    // mode flag.
    virtual float GetDragSensitivity(const juce::MouseEvent& e);

    // ---- Toolkit ----
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    bool hitTest(int x, int y) override;
    void inputAttemptWhenModal() override;
    void textEditorTextChanged(juce::TextEditor&) override {}
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override { CloseTextEditor(); }
    void textEditorFocusLost(juce::TextEditor&) override { CloseTextEditor(); }
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;
    // A width or height of 0 or less takes that of the picture under key
    // (frame frameIndex of a strip).
    void SetSizeFromImage(const std::string& key);
    // Where a fader's cursor picture (iw x ih) is drawn for position v.
    juce::Rectangle<int> GetFaderCursorBounds(int imageWidth, int imageHeight, float v) const;
    // Where, in the slider, the pointer goes back after an unbounded drag
    // that left position v.
    juce::Point<int> GetUnboundedReleasePoint(float v);

    // ---- State ----
    SliderStyle GetStyle() const { return mStyle; }
    bool IsStyleReverse() const { return mStyleReverse; }
    bool IsUnboundedDrag() const { return mUnboundedDrag; }
    // An action that drives the slider keeps the pointer free.
    void SetUnboundedDrag(bool unbounded) { mUnboundedDrag = unbounded; }
    // The parameter's number of values, -1 when it is not discrete.
    int32_t GetValueCount() const { return mValueCount; }
    int32_t GetImageCount() const { return mImageCount; }
    int32_t GetFrameIndex() const { return mFrameIndex; }
    const MappingTools::PotardMapping& GetMapping() const { return mMapping; }
    float GetPrecisionDelta() const { return mPrecisionDelta; }
    bool HasOpenGesture() const { return mGestureParamId >= 0; }
    TimerReset& GetResetTimer() { return mResetTimer; }
    juce::TextEditor* GetTextEditor() const { return mTextEditor.get(); }
    int32_t GetDiscretizationSteps() const { return mDiscretizationSteps; }
    // Frame n (from 1) of the strip under key; a single picture is frame 1.
    const juce::Image& GetImageFrame(const std::string& key, int32_t frame);
    // A grouped drag over several sliders drives this one through its mouse
    // callbacks: its own drag handling stands aside.
    void SetExternallyDriven(bool driven) { mExternallyDriven = driven; }
    bool IsExternallyDriven() const { return mExternallyDriven; }
    // Set: a press jumps only outside the cursor's tolerance; clear: always.
    void SetPressedFirst(bool pressedFirst) { mPressedFirst = pressedFirst; }
    bool IsPressedFirst() const { return mPressedFirst; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

    // Creation steps shared with the derived sliders: the picture or strip
    // of path under "image" (messages name kind, "slider" or "double
    // slider"), and the binding of every parameter of the element.
    void LoadSliderImages(const std::string& path, const std::string& kind);
    void BindFromXML(const XmlNode* node, DeclarativeUI::SShared& shared,
                     const ParametersAttributes& parameters);

    // k / (valueCount - 1) for the parameter's index k at x; x unchanged
    // when the parameter is not discrete.
    float Discretise(float x);
    // The mapping's display value of a normalised value, and back.
    float ToDisplay(float x) const { return mMapping.ToPlain(x); }
    float FromDisplay(float y) const { return mMapping.ToNormalized(y); }
    // The size of that frame, read from the file without decoding it.
    bool GetImageFrameSize(const std::string& key, int32_t frame, int& width, int& height);
    // Disabled, or an ancestor is, and the widget does not react then.
    bool DisabledGate() const { return !isEnabled() && !mReactToMouseWhenDisabled; }
    bool IsLearnEngaged();
    void OpenGesture();
    void CloseGesture();
    // Stops a running glide and closes the gesture it held open.
    void StopGlide();
    void CloseTextEditor();
    // The event's position in the top-level component's coordinates.
    juce::Point<int> TopLevelPosition(const juce::MouseEvent& e) const;

    // ---- Drawing steps ----
    // Paints the learn overlay over area (the image's alpha when given).
    void PaintMidiOverlay(juce::Graphics& g, juce::Rectangle<int> area, const juce::Image* image);
    void DrawImageStrip(juce::Graphics& g, float v);
    void DrawFaderCursor(juce::Graphics& g, float v);
    void DrawVerticalBar(juce::Graphics& g, float v);
    void DrawHorizontalBar(juce::Graphics& g, float v);
    void DrawDraggableText(juce::Graphics& g);
    void DrawDraggableIcon(juce::Graphics& g, float v);
    juce::Colour GetHoverColour() const;
    juce::Colour GetGhostBarColour() const;

    int32_t mImageCount = 0;
    int32_t mValueCount = -1;
    float mPosition = 0.0f;
    int32_t mPressX = 0;
    int32_t mPressY = 0;
    SliderStyle mStyle = kRotaryKnob;
    bool mStyleReverse = false;
    bool mCircular = false;
    int32_t mFaderCursorSize = 0;
    int32_t mDiscreteValueOffset = 0;
    float mOrigin = 0.0f;
    bool mFineTune = true;
    bool mFollowMouse = false;
    bool mShowGhost = false;
    float mInnerWidth = 1.0f;
    int32_t mShiftPx = 0;
    int32_t mCroppingMin = 0;
    int32_t mCroppingMax = 0;
    bool mUnboundedDrag = true;
    MappingTools::PotardMapping mMapping;
    float mPrecisionDelta = 0.0f;
    bool mFineTuneActive = false;
    TimerReset mResetTimer;
    int32_t mFrameIndex = 1;
    std::unique_ptr<boost::signals2::signal<void(double, double)>> mValueScaledChanged;
    std::unique_ptr<juce::TextEditor> mTextEditor;
    juce::Colour mFocusedBackgroundColour{0x00ffffffu};
    juce::Colour mFocusedBorderColour{0x00ffffffu};
    bool mTypeValue = false;
    float mGhostValue = -1.0f;
    int32_t mGhostFrameIndex = 1;
    int32_t mLoadHeight = 0;
    bool mMoved = false;
    int32_t mDiscretizationSteps = -1;
    bool mExternallyDriven = false;
    bool mPressedFirst = true;
    // The parameter whose gesture is open; -1 when none.
    int32_t mGestureParamId = -1;
    // The press went to MIDI learn or the parameter's click handler: the
    // release only closes the gesture.
    bool mPressTaken = false;

private:
    friend class TimerReset;
    void Init(const SSliderAttribute& attributes);
};

} // namespace Brenvik::JuceBrenvikLib
