/*
 * Binds the element names used in XML views to the functions that create the matching widgets.
 * RegisterWidgetKinds is the entry point: it passes one WidgetRegistry through seven helpers,
 * which share nothing but that registry and the kOwnChildren constant. Registering creates no
 * widget; a stored factory does its work later, when it is called with an element, a name, the
 * shared state and the UIBuilder. Most kinds name a fixed create function at compile time, while a
 * few use lambdas to pass extra arguments or to choose between two classes at creation. A name can
 * be looked up only after its helper has run.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/toolkit/widgets/Cursor.h"
#include "jucebrenviklib/src/toolkit/widgets/Flex.h"
#include "jucebrenviklib/src/toolkit/widgets/GLAnimatedImage.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/GraduationComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/Joystick.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/JoystickPath.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/PartialSelector.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/Ribbon.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/VocalFilterComponentXY.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/XYPad.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/ADSREnvelope.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/BasicCurveEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/BasicMultiPointEnvelopEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/CurveEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/CurveSmallView.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvFollowerVisualizer.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/GrainShapeScreen.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/LfoShapeScreen.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/LoopableMultipointEnvelopEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/ModulationCurve.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/MsegPresetBrowser.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/MsegRegenDrawingFeature.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/NoteCurveEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/ParamDataFunctionEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/ParamListFunctionEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/RhythmicPatternEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/StepSequencer.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/TranceGateSequencerEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/TranceGateShapeScreen.h"
#include "jucebrenviklib/src/toolkit/widgets/filterScreen/FilterModelScreens.h"
#include "jucebrenviklib/src/toolkit/widgets/filterScreen/LoFiFilterScreen.h"
#include "jucebrenviklib/src/toolkit/widgets/filterScreen/MultiModeBiquadScreen.h"
#include "jucebrenviklib/src/toolkit/widgets/keldrav1/BrowsableVelocityEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/keldrav1/DeprecatedParamEQ.h"
#include "jucebrenviklib/src/toolkit/widgets/keldrav1/DeprecatedVelocityCurveEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/EightPositionsKeyboard.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/FreePianoRoll.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/FreePianoRollRangeDisplay.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/FreeVelocityRoll.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/Keyboard.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/KeyboardSelector.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/PianoRoll.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/PianoRuler.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/Scales.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/SoftKeyboard.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/VelocityRollWithFloatParams.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/CircularBandsViewer.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/CpuMeter.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/EQSpectrum.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/FeedbackTracer.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/Histogram.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/Led.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/LiveClock.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/MultiBandEQ.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/OpenGLOscilloscope.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/Oscilloscope.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/ParamEQEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/SoftVuMeter.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/Spectrum.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/StreamFeedbackTracer.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/VuMeter.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/VuMeterClip.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/VuMeterPeakDisplay.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/AboutPanel.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/CableManager.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/CablePins.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/CopyBlockComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/CopyIcon.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/CornerComponents.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/DispersionPanel.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/DraggableSlotContainer.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/EffectPedals.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/EffectScreens.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/HighlightContainer.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/HighlightMenu.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/HighlightOverlay.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/MatrixLine.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/ModulationDragSourceDisplay.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/ModuleManager.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/PanelMenuButton.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/Stomps.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/UndoSystemDisplay.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/VoiceModulator.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/FileDropTarget.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/FileNavigator.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/GorselWaveDrawer.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/MiniFileBrowser.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/RangeSelector.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/SampleLoader.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/SampleMarker.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/SampleViewer.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/SampleWaveformViewer.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/SyncedTimeRuler.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/TimeRuler.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/WaveformDisplay.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomRuler.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/DoubleSlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/HoverableSlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/Slider.h"
#include "jucebrenviklib/src/toolkit/widgets/text/CodeBox.h"
#include "jucebrenviklib/src/toolkit/widgets/text/Combobox.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ComboboxCustom.h"
#include "jucebrenviklib/src/toolkit/widgets/text/DynaList.h"
#include "jucebrenviklib/src/toolkit/widgets/text/LocalPresetComboboxBrowser.h"
#include "jucebrenviklib/src/toolkit/widgets/text/LoggerOutputView.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ParamLabel.h"
#include "jucebrenviklib/src/toolkit/widgets/text/SCList.h"
#include "jucebrenviklib/src/toolkit/widgets/text/Spinner.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextLayout.h"
#include "jucebrenviklib/src/toolkit/widgets/text/WebBrowser.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// Short form of Register's third argument, for kinds whose child elements are read by the widget
// itself. Nine kinds pass it: the knobs and faders, the envelope editor, the modulation curve, the
// soft meter, the multiband equaliser and the mini file browser. Calls that leave it out take
// Register's default, so a widget that starts to parse its own children needs this added to its
// registration.
constexpr ChildElements kOwnChildren = ChildElements::ReadByWidget;

// Step-grid note editors and their companions.
void RegisterNoteGridKinds(WidgetRegistry& registry)
{
    // The create function is a template argument, not a runtime value, so each kind gets its own
    // instantiation and what is registered is a plain function address. Nothing is captured that
    // could expire, and a create function whose signature does not fit the adapter fails at
    // compile time.
    registry.Register("pianoroll", &CreateWidgetFromXml<&PianoRoll::Create>);
    registry.Register("velocityroll", &CreateWidgetFromXml<&VelocityRollWithFloatParams::Create>);
    registry.Register("pianoruler", &CreateWidgetFromXml<&PianoRuler::Create>);
    // This kind has two spellings, here and on the next line, and both lead to the same factory. A
    // view written with either form gets a VelocityViewer. Change the two lines together, or views
    // will differ by spelling alone.
    registry.Register("velocityviewer", &CreateWidgetFromXml<&VelocityViewer::Create>);
    registry.Register("velocity-viewer", &CreateWidgetFromXml<&VelocityViewer::Create>);
    registry.Register("sclist", &CreateWidgetFromXml<&SCList::Create>);
}

// The panels' own widgets: knobs and faders, curves and envelopes,
// keyboards, menus, text and layout.
void RegisterPanelKinds(WidgetRegistry& registry)
{
    // Order within this helper carries no meaning, because no name is registered twice. What
    // matters is the literal spelling: names mix hyphens, underscores and joined words, as in
    // curve-editor, double_knob and copyblockcomp, and views have to use the form given here.
    registry.Register("aboutpanel", &CreateWidgetFromXml<&AboutPanel::Create>);
    registry.Register("adsrenvelope", &CreateWidgetFromXml<&ADSREnvelope::Create>);
    registry.Register("basiccurveeditor", &CreateWidgetFromXml<&BasicCurveEditor::Create>);
    // The create function is called CreateCodeBox here, where most kinds use Create. The template
    // accepts any function that fits its parameter, so the name of the static function has no
    // effect on registration.
    registry.Register("codebox", &CreateWidgetFromXml<&CodeBox::CreateCodeBox>);
    registry.Register("combobox", &CreateWidgetFromXml<&Combobox::Create>);
    registry.Register("combobox-custom", &CreateWidgetFromXml<&ComboboxCustom::Create>);
    registry.Register("copyblockcomp", &CreateWidgetFromXml<&CopyBlockComponent::Create>);
    registry.Register("panel-menu", &CreateWidgetFromXml<&PanelMenuButton::Create>);
    registry.Register("copyicon", &CreateWidgetFromXml<&CopyIcon::Create>);
    registry.Register("cpumeter", &CreateWidgetFromXml<&CpuMeter::Create>);
    registry.Register("cursor", &CreateWidgetFromXml<&Cursor::Create>);
    registry.Register("curve-editor", &CreateWidgetFromXml<&CurveEditor::Create>);
    registry.Register("curve-small-view", &CreateWidgetFromXml<&CurveSmallView::Create>);
    // Outside the vocabulary: asked after the product's sliders.
    registry.Register("double_knob", &CreateWidgetFromXml<&DoubleSlider::Create>, kOwnChildren);
    // Some keyboards, and the range selector further down, expose CreateFromXML instead of Create.
    // They still go through the same adapter, so they are registered and called like the other XML
    // kinds.
    registry.Register("eight-positions-keyboard",
                      &CreateWidgetFromXml<&EightPositionsKeyboard::CreateFromXML>);
    // With kOwnChildren the editor takes charge of the elements nested inside it. Without the
    // argument they would get the default treatment instead, although the widget expects to read
    // them itself. The mixer on the next line has no such need stated and keeps the default.
    registry.Register("envelopeeditor", &CreateWidgetFromXml<&EnvelopeEditor::Create>, kOwnChildren);
    registry.Register("envelopemixer", &CreateWidgetFromXml<&EnvelopeMixer::Create>);
    // CreateNamedWidget takes the class itself as its template argument rather than a static
    // create function. Three kinds are registered this way: this one, the modulation drag source
    // display and the web browser. To give such a kind a create function of its own, switch it to
    // CreateWidgetFromXml or a lambda.
    registry.Register("glanimatedimage", &CreateNamedWidget<GLAnimatedImage>);
    registry.Register("grainshapescreen", &CreateWidgetFromXml<&GrainShapeScreen::Create>);
    registry.Register("highlight_overlay", &CreateWidgetFromXml<&HighlightOverlay::Create>);
    registry.Register("highlightcontainer", &CreateWidgetFromXml<&HighlightContainer::Create>);
    registry.Register("highlightmenu", &CreateWidgetFromXml<&HighlightMenu::Create>);
    registry.Register("hoverable_knob", &CreateWidgetFromXml<&HoverableSlider::Create>, kOwnChildren);
    registry.Register("joystick", &CreateWidgetFromXml<&Joystick::Create>);
    registry.Register("keyboard", &CreateWidgetFromXml<&Keyboard::CreateFromXML>);
    registry.Register("keyboardselector", &CreateWidgetFromXml<&KeyboardSelector::Create>);
    registry.Register("led", &CreateWidgetFromXml<&Led::Create>);
    registry.Register("lfoscreen", &CreateWidgetFromXml<&LfoShapeScreen::Create>);
    registry.Register("paramdata-functioneditor", &CreateWidgetFromXml<&ParamDataFunctionEditor::Create>);
    registry.Register("paramlist-functioneditor", &CreateWidgetFromXml<&ParamListFunctionEditor::Create>);
    registry.Register("liveclock", &CreateWidgetFromXml<&LiveClock::Create>);
    registry.Register("localpresetcombobrowser", &CreateWidgetFromXml<&LocalPresetComboboxBrowser::Create>);
    registry.Register("localpresetcombobrowser_controlled",
                      &CreateWidgetFromXml<&LocalPresetComboboxBrowserControlled::Create>);
    // LoggerOutputView::Create takes only the name, so a lambda adapts it to the four-argument
    // factory form. The element, shared state and builder are left unnamed because they are not
    // used: attributes written on this element do not reach the view through this call.
    registry.Register("logger_output",
                      [](const XmlNode*, const std::string& name, SShared&, UIBuilder&) -> SmartComponent*
                      { return LoggerOutputView::Create(name); });
    registry.Register("loopablemultisegment", &CreateWidgetFromXml<&LoopableMultipointEnvelopEditor::Create>);
    // Another kind that reads its own child elements. The simpler curve kinds above, such as
    // curve-editor and curve-small-view, are registered without this argument, so copying one of
    // their lines as a pattern for this kind would change how its children are handled.
    registry.Register("modulation-curve", &CreateWidgetFromXml<&ModulationCurve::Create>, kOwnChildren);
    registry.Register("modulation_drag_source_display", &CreateNamedWidget<ModulationDragSourceDisplay>);
    // Four close names lead to four different classes: multisegment and loopablemultisegment, each
    // with a form that starts with mseg. The prefix is part of the registered name and is not
    // parsed, so a new variant needs a line of its own.
    registry.Register("msegloopablemultisegment",
                      &CreateWidgetFromXml<&MsegLoopableMultipointEnvelopEditor::Create>);
    registry.Register("msegpresetbrowser", &CreateWidgetFromXml<&MsegPresetBrowser::Create>);
    registry.Register("msegmultisegment", &CreateWidgetFromXml<&MsegMultiPointEnvelopEditor::Create>);
    registry.Register("multisegment", &CreateWidgetFromXml<&BasicMultiPointEnvelopEditor::Create>);
    registry.Register("notecurveeditor", &CreateWidgetFromXml<&NoteCurveEditor::Create>);
    registry.Register("param-label", &CreateWidgetFromXml<&ParamLabel::Create>);
    registry.Register("rangeselector", &CreateWidgetFromXml<&RangeSelector::CreateFromXML>);
    registry.Register("rhythmic-pattern-editor", &CreateWidgetFromXml<&RhythmicPatternEditor::Create>);
    registry.Register("resizablecornercomponent", &CreateWidgetFromXml<&ResizableCornerComponent::Create>);
    // ScaleCornerComponent::Create also takes the builder, so the lambda passes on all four
    // arguments. The lambda captures nothing and works only with what it receives, so it stays
    // valid after this helper returns. The resizable corner above goes through the adapter
    // instead.
    registry.Register("scalecornercomponent",
                      [](const XmlNode* element, const std::string& name, SShared& shared,
                         UIBuilder& builder) -> SmartComponent*
                      { return ScaleCornerComponent::Create(element, name, shared, builder); });
    registry.Register("scales", &CreateWidgetFromXml<&Scales::Create>);
    registry.Register("soft-keyboard", &CreateWidgetFromXml<&SoftKeyboard::CreateFromXML>);
    registry.Register("spinner", &CreateWidgetFromXml<&Spinner::Create>);
    registry.Register("text-layout", &CreateWidgetFromXml<&TextLayout::Create>);
    // Both spellings, textbox here and text-box on the next line, share one factory. Neither is
    // converted into the other; each works because it is registered, so dropping one would leave
    // the views that use it without a kind.
    registry.Register("textbox", &CreateWidgetFromXml<&TextBox::CreateTextBox>);
    registry.Register("text-box", &CreateWidgetFromXml<&TextBox::CreateTextBox>);
    registry.Register("timeruler", &CreateWidgetFromXml<&TimeRuler::Create>);
    // The legacy piano's older editor, for its view in a processor slot.
    registry.Register("velocitycurveeditor",
                      [](const XmlNode* element, const std::string& name, SShared& shared,
                         UIBuilder& builder) -> SmartComponent*
                      {
                          // The choice is made each time a widget is created, not at registration,
                          // so one registry can serve different builders. Both conditions must
                          // hold. The legacy instrument's name with slot 2 gives the older editor;
                          // the same name with slot 0 gives the current one, and so does slot 2
                          // with any other name. The name is compared only when the slot index is
                          // not 0.
                          if (builder.GetSlotIndex() != 0 && builder.GetInstrumentName() == "Keldra V")
                              return DeprecatedVelocityCurveEditor::Create(element, name, shared);
                          // The fallback for slot 0 and for other instruments. The lambda declares
                          // SmartComponent* as its return type so that both branches convert to
                          // one pointer type; with deduction, two returns of different class
                          // pointers would not compile.
                          return VelocityCurveEditor::Create(element, name, shared);
                      });
    registry.Register("browsablevelocityeditor", &CreateWidgetFromXml<&BrowsableVelocityEditor::Create>);
    registry.Register("trance-gate-sequencer-editor",
                      &CreateWidgetFromXml<&TranceGateSequencerEditor::Create>);
    registry.Register("trancegateshapescreen", &CreateWidgetFromXml<&TranceGateShapeScreen::Create>);
    registry.Register("zoomablecomponent", &CreateWidgetFromXml<&ZoomableComponent::Create>);
    registry.Register("zoomableheader", &CreateWidgetFromXml<&ZoomableHeader::Create>);
    // One Flex class serves both directions, and the final boolean is the only difference: true
    // for flex-horizontal, false for flex-vertical. The direction is therefore fixed by the
    // element name and not by an attribute read here. The lambda is needed to supply that extra
    // argument.
    registry.Register(
        "flex-horizontal",
        [](const XmlNode* element, const std::string& name, SShared& shared, UIBuilder&) -> SmartComponent*
        { return Flex::Create(element, name, shared, true); });
    registry.Register(
        "flex-vertical",
        [](const XmlNode* element, const std::string& name, SShared& shared, UIBuilder&) -> SmartComponent*
        { return Flex::Create(element, name, shared, false); });
    // A knob and a fader share Slider::Create and the same child handling, so nothing in the
    // registration tells them apart. Any difference in look or behaviour has to come from the
    // element that Slider::Create receives. Keep the two lines in step when changing either.
    registry.Register("knob", &CreateWidgetFromXml<&Slider::Create>, kOwnChildren);
    registry.Register("fader", &CreateWidgetFromXml<&Slider::Create>, kOwnChildren);
}

// Patch cables, modules and pedals.
void RegisterPatchKinds(WidgetRegistry& registry)
{
    // Inputs and outputs are separate kinds here, each with its own class, and so are their
    // stackable forms below. A change to one of the four pin registrations does not carry over to
    // the others.
    registry.Register("cablemanager", &CreateWidgetFromXml<&CableManager::Create>);
    registry.Register("cableinput", &CreateWidgetFromXml<&CableInput::Create>);
    registry.Register("cableoutput", &CreateWidgetFromXml<&CableOutput::Create>);
    registry.Register("stackable_cableinput", &CreateWidgetFromXml<&StackableCableInput::Create>);
    registry.Register("stackable_cableoutput", &CreateWidgetFromXml<&StackableCableOutput::Create>);
    registry.Register("voicemodulator", &CreateWidgetFromXml<&VoiceModulator::Create>);
    registry.Register("modulemanager", &CreateWidgetFromXml<&ModuleManager::Create>);
    registry.Register("effect-pedals", &CreateWidgetFromXml<&EffectPedals::Create>);
    registry.Register("stomps", &CreateWidgetFromXml<&Stomps::Create>);
    registry.Register("stomp-cable", &CreateWidgetFromXml<&StompCable::Create>);
}

// Step editors, voice dispersion, free note editing and the lists built
// from their children.
void RegisterEditorAndListKinds(WidgetRegistry& registry)
{
    // Step editors and voice dispersion.
    registry.Register("step-sequencer", &CreateWidgetFromXml<&StepSequencer::Create>);
    registry.Register("dispersion_panel", &CreateWidgetFromXml<&DispersionPanel::Create>);

    // Free note editing.
    registry.Register("freepianoroll", &CreateWidgetFromXml<&FreePianoRoll::Create>);
    registry.Register("freepianoroll-rangedisplay", &CreateWidgetFromXml<&FreePianoRollRangeDisplay::Create>);
    registry.Register("freevelocityroll", &CreateWidgetFromXml<&FreeVelocityRoll::Create>);
    registry.Register("syncedtimeruler", &CreateWidgetFromXml<&SyncedTimeRuler::Create>);

    // Lists built from their children.
    registry.Register("dynalist", &CreateWidgetFromXml<&DynaList::Create>);
    // The container and the slots it is named for are separate kinds. The container goes through
    // the ordinary adapter, while the slot below needs the builder, so the two lines are not
    // interchangeable in form. Both keep Register's default for child elements.
    registry.Register("draggable_slot_container", &CreateWidgetFromXml<&DraggableSlotContainer::Create>);
    // The builder is handed on because DraggableSlot::Create takes it as a fourth argument. The
    // lambda returns whatever Create returns, null included, and catches nothing, so an exception
    // thrown while the slot is created reaches the caller of the factory.
    registry.Register("draggable_slot",
                      [](const XmlNode* element, const std::string& name, SShared& shared,
                         UIBuilder& builder) -> SmartComponent*
                      { return DraggableSlot::Create(element, name, shared, builder); });
    registry.Register("undosystemdisplay",
                      [](const XmlNode* element, const std::string& name, SShared& shared,
                         UIBuilder& builder) -> SmartComponent*
                      { return UndoSystemDisplay::Create(element, name, shared, builder); });
    // The list is a different class from the single display above, not a mode of it. Both receive
    // the builder, so a change to that signature has to be made in both lambdas.
    registry.Register("undosystemdisplaylist",
                      [](const XmlNode* element, const std::string& name, SShared& shared,
                         UIBuilder& builder) -> SmartComponent*
                      { return UndoSystemDisplayList::Create(element, name, shared, builder); });
}

// Routing matrix rows, value scales and the pads that move two
// parameters.
void RegisterMatrixAndPadKinds(WidgetRegistry& registry)
{
    // Routing matrix rows and their grid.
    registry.Register("matrixline", &CreateWidgetFromXml<&MatrixLine::Create>);
    registry.Register("matrixhighlight", &CreateWidgetFromXml<&MatrixHighlight::Create>);
    // Value scales beside knobs and sliders.
    registry.Register("graduation", &CreateWidgetFromXml<&GraduationComponent::Create>);
    // Two parameters moved together by a pin.
    registry.Register("xypad", &CreateWidgetFromXml<&XYPad::Create>);
    // The pin is registered beside the pad as a kind of its own, so it can be named as an element
    // in a view. Registration does not tie the two together or check that a pin stands inside a
    // pad.
    registry.Register("xyparameterpin", &CreateWidgetFromXml<&XYParameterPin::Create>);
    registry.Register("ribbon", &CreateWidgetFromXml<&Ribbon::Create>);
}

// Filter and effect screens, level meters and equalisers.
void RegisterScreenAndMeterKinds(WidgetRegistry& registry)
{
    // Filter responses and level meters.
    registry.Register("filterscreen_multimode", &CreateWidgetFromXml<&MultiModeBiquadScreen::Create>);
    // Of the level meters registered in this helper, only this one reads its own child elements.
    // The vumeter and imagevumeter kinds below keep the default, so swapping one element name for
    // another can also change how nested elements are treated.
    registry.Register("softvumeter", &CreateWidgetFromXml<&SoftVuMeter::Create>, kOwnChildren);

    // Equaliser editors; the legacy product keeps its four-band parametric form.
    registry.Register("multibandeq", &CreateWidgetFromXml<&MultiBandEQ::Create>, kOwnChildren);
    registry.Register("param-eq",
                      [](const XmlNode* element, const std::string& name, SShared& shared,
                         UIBuilder& builder) -> SmartComponent*
                      {
                          // Only the instrument name decides here; unlike the velocity curve
                          // editor, the slot index is not consulted. For the legacy instrument,
                          // slot 0 and slot 3 both give the older equaliser, and any other name
                          // gives ParamEQ. The test runs at each creation, so the result follows
                          // the builder that is passed in.
                          if (builder.GetInstrumentName() == "Keldra V")
                              return DeprecatedParamEQ::Create(element, name, shared);
                          return ParamEQ::Create(element, name, shared);
                      });
    // Meter read-outs, image meters and the harmonic and slider-row editors.
    registry.Register("vumeterclip", &CreateWidgetFromXml<&VuMeterClip::Create>);
    registry.Register("vumeterpeak", &CreateWidgetFromXml<&VuMeterPeakDisplay::Create>);
    registry.Register("vumeter", &CreateWidgetFromXml<&VuMeter::Create>);
    registry.Register("imagevumeter", &CreateWidgetFromXml<&ImageVuMeter::Create>);
    registry.Register("histogram", &CreateWidgetFromXml<&Histogram::Create>);
    registry.Register("gorsel-wavedrawer", &CreateWidgetFromXml<&GorselWaveDrawer::Create>);
    // Effect and filter response screens.
    registry.Register("filterscreen_trelm", &CreateWidgetFromXml<&TrelmFilterScreen::Create>);
    // Each filter model has its own class and its own full name. The filterscreen_ prefix is only
    // a naming pattern: nothing splits it off here, so a further model needs its own registration
    // and is not found through the prefix.
    registry.Register("filterscreen_ms20", &CreateWidgetFromXml<&MS20FilterScreen::Create>);
    registry.Register("filterscreen_phaser", &CreateWidgetFromXml<&PhaserFilterScreen::Create>);
    registry.Register("filterscreen_comb", &CreateWidgetFromXml<&CombFilterScreen::Create>);
    registry.Register("filterscreen_formant", &CreateWidgetFromXml<&FormantFilterScreen::Create>);
    registry.Register("filterscreen_surgeon", &CreateWidgetFromXml<&SurgeonFilterScreen::Create>);
    registry.Register("filterscreen_cluster", &CreateWidgetFromXml<&ClusterFilterScreen::Create>);
    registry.Register("filterscreen_lofi", &CreateWidgetFromXml<&LoFiFilterScreen::Create>);
    registry.Register("distortion-screen", &CreateWidgetFromXml<&DistortionScreen::Create>);
    registry.Register("reverb-screen", &CreateWidgetFromXml<&ReverbScreen::Create>);
    // Joystick routes, the vocal pad and the partial bars.
    registry.Register("joystick-path", &CreateWidgetFromXml<&JoystickPath::Create>);
    registry.Register("vocalfilter", &CreateWidgetFromXml<&VocalFilterComponentXY::Create>);
    registry.Register("partialselector", &CreateWidgetFromXml<&PartialSelector::Create>);
    // Live spectra of the engine's streams, and the equaliser curves over them.
    registry.Register("spectrum", &CreateWidgetFromXml<&Spectrum::Create>);
    // A separate class from the plain spectrum above. The two names are registered independently,
    // so replacing the factory of one leaves the other as it was.
    registry.Register("eq_spectrum", &CreateWidgetFromXml<&EQSpectrum::Create>);
}

// Views of the sample memories and the engine host's streams, and the
// file widgets.
void RegisterStreamViewKinds(WidgetRegistry& registry)
{
    // Sample views over the sample memories.
    registry.Register("sampleviewer", &CreateWidgetFromXml<&SampleViewer::Create>);
    registry.Register("discretesampleviewer", &CreateWidgetFromXml<&DiscreteSampleViewer::Create>);
    registry.Register("zoomruler", &CreateWidgetFromXml<&ZoomRuler::Create>);
    registry.Register("samplemarker", &CreateWidgetFromXml<&SampleMarker::Create>);
    registry.Register("samplewaveformviewer", &CreateWidgetFromXml<&SampleWaveformViewer::Create>);
    registry.Register("sampleloader", &CreateWidgetFromXml<&SampleLoader::Create>);
    // Scopes and tracers over the engine host's streams.
    registry.Register("oscilloscope", &CreateWidgetFromXml<&Oscilloscope::Create>);
    // The OpenGL scope is chosen by element name. There is no switch here between it and the plain
    // oscilloscope and no fallback from one to the other, so a view decides which of the two it
    // gets.
    registry.Register("opengl_oscilloscope", &CreateWidgetFromXml<&OpenGLOscilloscope::Create>);
    registry.Register("circular-bands-view", &CreateWidgetFromXml<&CircularBandsViewer::Create>);
    registry.Register("feedbacktracer", &CreateWidgetFromXml<&FeedbackTracer::Create>);
    registry.Register("streamfeedbacktracer", &CreateWidgetFromXml<&StreamFeedbackTracer::Create>);
    registry.Register("env-follower-visualizer", &CreateWidgetFromXml<&EnvFollowerVisualizer::Create>);
    // Files dropped, listed and chosen; the oscillator shape; the web view.
    registry.Register("filedroptarget", &CreateWidgetFromXml<&FileDropTarget::Create>);
    registry.Register("file_navigator", &CreateWidgetFromXml<&FileNavigator::Create>);
    // The only kind in this helper that passes kOwnChildren. The file navigator above does not, so
    // the elements nested in the two browsers are not handled alike.
    registry.Register("mini_file_browser", &CreateWidgetFromXml<&MiniFileBrowser::Create>, kOwnChildren);
    registry.Register("webbrowser", &CreateNamedWidget<WebBrowser>);
    registry.Register("waveformdisplay", &CreateWidgetFromXml<&WaveformDisplay::Create>);
}

} // namespace

// The registry is filled in place and stays with the caller; nothing is returned. The factories
// hold no reference to it or to any local, so they remain usable for as long as the registry does.
// A second call on the same registry would offer every name again, which makes the outcome depend
// on how Register treats a repeated name.
void RegisterWidgetKinds(WidgetRegistry& registry)
{
    // The seven groups have no name in common, so their order does not decide which factory a name
    // gets. A new helper must be called from this list as well: the helpers are local to this
    // source file, and one that is not called leaves its kinds unregistered.
    RegisterNoteGridKinds(registry);
    RegisterPanelKinds(registry);
    RegisterPatchKinds(registry);
    RegisterEditorAndListKinds(registry);
    RegisterMatrixAndPadKinds(registry);
    RegisterScreenAndMeterKinds(registry);
    RegisterStreamViewKinds(registry);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
