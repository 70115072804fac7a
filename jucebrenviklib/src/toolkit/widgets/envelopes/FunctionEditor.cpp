#include "jucebrenviklib/src/toolkit/widgets/envelopes/FunctionEditor.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/basics/WidgetRoleLists.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/CopyBlockComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/MiniFileBrowser.h"
#include "wrapperlib/src/core/actions/ISamplesManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr const char* kWhere = "jucebrenviklib/src/toolkit/widgets/FunctionEditor";

std::vector<uint8_t> DefaultRowChoices()
{
    std::vector<uint8_t> rows;
    for (uint8_t r = 1; r <= 24; ++r)
        rows.push_back(r);
    return rows;
}

// A grid parameter's items as column or row counts; an item that is no
// count keeps the table as it was.
void ReadGridChoices(const IParameterController* controller, std::vector<uint8_t>& choices)
{
    if (controller == nullptr)
        return;
    std::vector<uint8_t> read;
    for (const std::string& item : controller->GetItems().mNames)
    {
        char* end = nullptr;
        const long count = std::strtol(item.c_str(), &end, 10);
        if (end == item.c_str() || count < 1 || count > 255)
        {
            BRENVIK_LOG("gui", kLogWarning, "[FunctionEditor] grid item is not a count: ", item);
            return;
        }
        read.push_back(static_cast<uint8_t>(count));
    }
    if (!read.empty())
        choices = std::move(read);
}

uint8_t GridChoice(const std::vector<uint8_t>& choices, float value)
{
    const auto c = static_cast<int32_t>(choices.size());
    const float scaled = std::isfinite(value) ? value * static_cast<float>(c) : 0.0f;
    return choices[static_cast<size_t>(std::clamp(static_cast<int32_t>(scaled), 0, c - 1))];
}

std::vector<uint32_t> RoleIds(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                              const std::vector<std::string>& roles)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    return IViewControlledWithParamList::GetParamIdsFromNames(nullptr, roles.size(), roles, parameters.ids,
                                                              parameters.names);
}

int32_t FeedbackType(const std::string& text)
{
    if (text.empty() || text == "smooth-scanner")
        return 0;
    if (text == "hard-scanner")
        return 1;
    if (text == "vertical-bar")
        return 2;
    if (text == "point")
        return 3;
    throw CException("[FunctionEditor] Unknown feedback type " + text, kWhere, __LINE__);
}

// A "/" between the parts unless one already stands there.
std::string JoinPath(const std::string& first, const std::string& second)
{
    if (second.empty() || second.front() == '/' || (!first.empty() && first.back() == '/') || first.empty())
        return first + second;
    return first + "/" + second;
}

// The index a discrete parameter stands for: the nearest of count steps.
int32_t IntegerValue(const IParameterController& controller, uint32_t fallbackCount)
{
    const int32_t items = controller.GetItemCount();
    const auto steps = static_cast<float>(items > 1 ? items - 1 : std::max<uint32_t>(fallbackCount, 2) - 1);
    const float v = controller.GetValue();
    return std::isfinite(v) ? static_cast<int32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * steps)) : 0;
}

bool Contains(const auto& items, const auto* item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

// The role list of the editor's parameters: the base roles, then extra.
std::vector<std::string> RoleNames(const std::vector<std::string>& extraRoles)
{
    std::vector<std::string> roles = WidgetRoleLists::FunctionEditorRoles();
    roles.insert(roles.end(), extraRoles.begin(), extraRoles.end());
    return roles;
}

} // namespace

FunctionEditor::FunctionEditor(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                               const std::vector<std::string>& extraRoles)
    : SmartComponent(name), IViewControlledWithParamList(
                                shared.mGenerator, RoleIds(node, name, shared, RoleNames(extraRoles)), this),
      points(40, 30), gridChoicesY(DefaultRowChoices())
{
    mRenderedWithOpenGL = true;
    const WidgetAttributeReader read(node, shared);
    constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
    edgeContinuity = read.Flag("edge-continuity", true);
    resetValue = read.Number("reset-value", 0.0f);
    pointColour = read.Colour("point-color", pointColour);
    unselectedFillColour = read.Colour("unselected-fill-point-color", unselectedFillColour);
    selectedFillColour = read.Colour("selected-fill-point-color", pointColour);
    specificPointColour = read.Colour("point-specific-color", specificPointColour);
    curveColour = read.Colour("curve-color", curveColour);
    gridColour = read.Colour("grid-color", gridColour);
    pointSize = read.Integer("point-size", pointSize, kMaxInt);
    pointBorderSize = read.Number("point-border-size", pointBorderSize);
    circleAround = read.Flag("selected-point-circle-around", true);
    handleSize = read.Integer("segment-handle-size", handleSize, kMaxInt);
    pointsLimit = XMLUtils::GetOptionalAttributeWithMax<unsigned>("points-limit", node, read.Style(),
                                                                  pointsLimit, shared.GetNumericConstants(),
                                                                  std::numeric_limits<unsigned>::max());
    maxTension = read.Number("max-tension", maxTension);
    stereoFeedback = read.Flag("stereo-feedback", false);
    feedbackColour = read.Colour("feedback-color", feedbackColour);
    feedbackWidth = read.Number("feedback-width", feedbackWidth);
    midiCurve = read.Flag("midi-curve", false);
    feedbackType = FeedbackType(XMLUtils::GetAttributeString("feedback-type", node, read.Style()));
    if (feedbackType == 3)
        feedbackPointSize = read.Integer("feedback-point-size", feedbackPointSize, kMaxInt);
    isSamplePath = read.Flag("is-sample-path", false);
    presetFolder = read.Text("preset-folder", "");
    ReadPinAttributes(node, shared);
    // Sample presets live under the samples' root, the others under the
    // view's own folder.
    rootFolder = isSamplePath ? (shared.mSamplesManager != nullptr ? shared.mSamplesManager->GetRootFolder()
                                                                   : std::string())
                              : shared.mResourcesFolder;
    presetFolderPath = JoinPath(rootFolder, presetFolder);

    DraggablePoint::GetPointAttribute(*this, node, shared);
    pointsContainer = std::make_unique<DeclarativeUI::SmartComponent>(name + "PtsContainer");
    pointsContainer->setInterceptsMouseClicks(false, true);
    pointsContainer->setVisible(true);
    addAndMakeVisible(*pointsContainer);
    setWantsKeyboardFocus(true);

    ReadGridChoices(RoleController(kHorizontalGrid), gridChoicesX);
    ReadGridChoices(RoleController(kVerticalGrid), gridChoicesY);
    bipolar = resetValue == 0.5f;
    setMouseCursor(juce::MouseCursor::CrosshairCursor);

    points.pointSize = pointSize;
    points.handleSize = handleSize;
    points.maxTension = maxTension;
    points.edgeContinuity = edgeContinuity;
    points.ScreenProperty::SetScreenSize(static_cast<float>(getWidth()), static_cast<float>(getHeight()),
                                         static_cast<float>(pointSize) * 0.5f);

    if (stereoFeedback)
        for (const size_t role : {kFeedbackPhase2, kFeedbackSegment2})
            if (!IsRoleBound(role))
                throw CException("Mandatory param " + WidgetRoleLists::FunctionEditorRoles()[role] +
                                     " not found ",
                                 kWhere, __LINE__);
    sustainColour = pointColour;
    loopStartColour = pointColour;

    startPin = std::make_unique<LooperPin>(name + "StartPin", LooperPin::kStart, this);
    endPin = std::make_unique<LooperPin>(name + "EndPin", LooperPin::kEnd, this);
    for (LooperPin* pin : {startPin.get(), endPin.get()})
        pin->setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

FunctionEditor::~FunctionEditor()
{
    selectedPoints.clear();
    selectedSegments.clear();
    pointsContainer->removeAllChildren();
    if (functionResetSignal != nullptr)
        functionResetSignal->disconnect_all_slots();
}

IParameterController* FunctionEditor::RoleController(size_t role) const
{
    if (role >= GetParamIds().size() || GetParamIds()[role] == kNoParamId)
        return nullptr;
    return FindControllerAt(role);
}

juce::Component& FunctionEditor::GetPointsContainer() const
{
    return *pointsContainer;
}

float FunctionEditor::IndexValue(int32_t index) const
{
    return pointsLimit <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(pointsLimit - 1);
}

juce::Colour ParseSlotColour(const std::string& text)
{
    // Reading stops at the first character that is no hexadecimal digit;
    // only no digits at all or a number past 64 bits fail.
    char* end = nullptr;
    errno = 0;
    const unsigned long long argb = std::strtoull(text.c_str(), &end, 16);
    if (end == text.c_str() || errno == ERANGE)
        return juce::Colour(0x00FFFFFFu);
    return juce::Colour(static_cast<uint32_t>(argb & 0xFFFFFFFFull));
}

void FunctionEditor::MarkCurveDirty()
{
    curveDirty = true;
    repaint();
}

// ---- Parameters ----

void FunctionEditor::ParamChanged(uint32_t paramId)
{
    UpdateViewFromModel(paramId);
}

size_t FunctionEditor::RoleOf(uint32_t paramId) const
{
    const auto& ids = GetParamIds();
    const auto found = std::find(ids.begin(), ids.end(), paramId);
    return paramId == kNoParamId || found == ids.end() ? ids.size()
                                                       : static_cast<size_t>(found - ids.begin());
}

void FunctionEditor::UpdateViewFromModel(uint32_t paramId)
{
    const size_t role = RoleOf(paramId);
    if (role >= GetParamIds().size())
        return;
    const IParameterController* controller = RoleController(role);
    if (controller == nullptr)
        return;
    const bool wasUpdating = updatingFromModel;
    updatingFromModel = true;
    const float v = controller->GetValue();
    switch (role)
    {
    case kHorizontalGrid:
        gridStepsX = GridChoice(gridChoicesX, v);
        points.gridCountX = gridStepsX;
        repaint();
        break;
    case kVerticalGrid:
        gridStepsY = GridChoice(gridChoicesY, v);
        points.gridCountY = gridStepsY;
        repaint();
        break;
    case kSnapToGrid:
        points.snapActive = v >= 0.5f;
        break;
    case kSustainPoint:
    case kLoopStartPoint:
        (role == kSustainPoint ? sustainIndex : loopStartIndex) = IntegerValue(*controller, pointsLimit);
        PlacePins();
        repaint();
        RecolourPoints();
        break;
    case kTensionMode:
        points.sCurveTension = v > 0.5f;
        for (size_t i = 0; i < points.size(); ++i)
            points.PlaceSegmentHandle(static_cast<int32_t>(i));
        MarkCurveDirty();
        break;
    case kFeedbackPhase:
    case kFeedbackSegment:
    case kFeedbackPhase2:
    case kFeedbackSegment2:
    {
        const size_t channel = role >= kFeedbackPhase2 ? 1 : 0;
        if (channel == 1 && !stereoFeedback)
            break;
        const IParameterController* phase = RoleController(channel == 0 ? kFeedbackPhase : kFeedbackPhase2);
        const IParameterController* segment =
            RoleController(channel == 0 ? kFeedbackSegment : kFeedbackSegment2);
        feedbackPhase[channel] = phase != nullptr ? phase->GetValue() : 0.0f;
        feedbackSegment[channel] = segment != nullptr ? IntegerValue(*segment, 2) : 0;
        if (DrawsWithOpenGL(GetRenderContext()))
            PublishCurveFrame();
        TriggerOpenGLRepaint();
        repaint();
        break;
    }
    case kBipolar:
        bipolar = v >= 0.5f;
        repaint();
        break;
    case kDrawMode:
        drawMode = IntegerValue(*controller, 2);
        setMouseCursor(drawMode != 0 ? drawCursor : juce::MouseCursor::NormalCursor);
        break;
    default:
        break;
    }
    updatingFromModel = wasUpdating;
}

// ---- Slots and signal ----

bool FunctionEditor::RegisterSignalImpl(const std::string& name)
{
    if (name != "FunctionReset")
        return SmartComponent::RegisterSignalImpl(name);
    return EnsureSignal(functionResetSignal, name, e_void_void);
}

bool FunctionEditor::RegisterSlotImpl(const std::string& name)
{
    using VoidSlot = std::function<void()>;
    using TextSlot = std::function<void(const std::string&)>;
    const auto colourSlot = [this, &name](auto apply)
    {
        RegisterSlot(name, e_void_string, TextSlot([apply](const std::string& text) { apply(text); }));
        return true;
    };
    if (name == "DoubleCurve")
        RegisterSlot(name, e_void_void, VoidSlot([this] { DoubleCurve(); }));
    else if (name == "Clear")
        RegisterSlot(name, e_void_void, VoidSlot([this] { Clear(true); }));
    else if (name == "Shift" && edgeContinuity)
        RegisterSlot(name, e_void_int, std::function<void(int)>([this](int d) { Shift(d); }));
    else if (name == "SetFunctionMode")
        RegisterSlot(name, e_void_int, std::function<void(int)>([this](int m) { SetFunctionMode(m); }));
    else if (name == "MirrorVertical")
        RegisterSlot(name, e_void_void, VoidSlot([this] { MirrorVertical(); }));
    else if (name == "MirrorHorizontal")
        RegisterSlot(name, e_void_void, VoidSlot([this] { MirrorHorizontal(); }));
    else if (name == "SetCurrentPresetRelativeToPresetRootFolder")
        RegisterSlot(name, e_void_string,
                     TextSlot(
                         [this](const std::string& relative)
                         {
                             IParameterController* controller = RoleController(kCurrentPresetPath);
                             if (controller == nullptr)
                                 return;
                             // Cut or padded with zero bytes: the parameter's
                             // data size is all it holds.
                             const std::string path = JoinPath(rootFolder, relative);
                             const uint64_t size = controller->GetDataSize();
                             if (size == 0 || size > UINT32_MAX)
                                 return;
                             std::vector<char> buffer(static_cast<size_t>(size), '\0');
                             std::copy_n(path.begin(), std::min<size_t>(buffer.size(), path.size()),
                                         buffer.begin());
                             controller->SetData(buffer.data(), static_cast<uint32_t>(size), true);
                         }));
    else if (name == "SetCurveColor")
        return colourSlot(
            [this](const std::string& text)
            {
                curveColour = ParseSlotColour(text);
                for (FunctionPoint& record : points)
                    record.handle->SetColour(curveColour);
                MarkCurveDirty();
            });
    else if (name == "SetPointColor")
        return colourSlot(
            [this](const std::string& text)
            {
                pointColour = ParseSlotColour(text);
                SetFunctionMode(functionMode);
            });
    else if (name == "SetSpecificPointColor")
        return colourSlot(
            [this](const std::string& text)
            {
                specificPointColour = ParseSlotColour(text);
                SetFunctionMode(functionMode);
            });
    else if (name == "SetLoopColor")
        return colourSlot(
            [this](const std::string& text)
            {
                loopColour = ParseSlotColour(text);
                repaint();
            });
    else if (name == "SetPinColor")
        return colourSlot(
            [this](const std::string& text)
            {
                pinColour = ParseSlotColour(text);
                repaint();
            });
    else
        return SmartComponent::RegisterSlotImpl(name);
    return true;
}

// ---- Function mode and loop points ----

void FunctionEditor::SetFunctionMode(int32_t mode)
{
    const std::string& sustain = WidgetRoleLists::FunctionEditorRoles()[kSustainPoint];
    const std::string& loopStart = WidgetRoleLists::FunctionEditorRoles()[kLoopStartPoint];
    if (mode == 1 && !IsRoleBound(kSustainPoint))
        throw CException("[FunctionEditor] Must declare parameter " + sustain + " to use the envelope mode",
                         kWhere, __LINE__);
    if (mode == 2 && (!IsRoleBound(kSustainPoint) || !IsRoleBound(kLoopStartPoint)))
        throw CException("[FunctionEditor] Must declare parameters " + sustain + " and " + loopStart +
                             " to use the loopable envelope mode",
                         kWhere, __LINE__);
    functionMode = mode;
    sustainColour = mode != 0 ? specificPointColour : pointColour;
    loopStartColour = mode == 2 ? specificPointColour : pointColour;
    RecolourPoints();
    for (LooperPin* pin : {startPin.get(), endPin.get()})
        pin->setVisible(mode == 2);
    repaint();
}

void FunctionEditor::SetSustainPoint(int32_t index)
{
    IParameterController* controller = RoleController(kSustainPoint);
    if (index < 0 || static_cast<uint32_t>(index) >= pointsLimit || controller == nullptr)
        return;
    sustainIndex = index;
    controller->SetValue(false, IndexValue(index));
    PlacePins();
    repaint();
    // The loop start stays before the loop end, or on it when the loop may
    // be empty.
    const int32_t gap = supportEmptyLoop ? 0 : 1;
    if (loopStartIndex > sustainIndex - gap && !updatingFromModel)
        SetLoopStartPoint(std::max(sustainIndex - gap, 0));
    RecolourPoints();
}

void FunctionEditor::SetLoopStartPoint(int32_t index)
{
    IParameterController* controller = RoleController(kLoopStartPoint);
    if (index < 0 || static_cast<uint32_t>(index) >= pointsLimit || controller == nullptr)
        return;
    if (functionMode == 2 && sustainIndex < index)
    {
        loopStartIndex = sustainIndex;
        SetSustainPoint(index);
    }
    else
    {
        loopStartIndex = index;
    }
    controller->SetValue(false, IndexValue(loopStartIndex));
    PlacePins();
    repaint();
    RecolourPoints();
}

void FunctionEditor::RecolourPoints()
{
    for (size_t i = 0; i < points.size(); ++i)
    {
        DraggablePoint& point = *points[i].point;
        const auto index = static_cast<int32_t>(i);
        const juce::Colour colour = index == sustainIndex     ? sustainColour
                                    : index == loopStartIndex ? loopStartColour
                                                              : pointColour;
        // Each setter repaints the point only when its value changes.
        point.SetColour(colour);
        point.SetFilled(true);
        point.SetFillColour(unselectedFillColour);
        point.SetBorderThickness(pointBorderSize);
        point.setVisible(true);
    }
}

juce::Point<float> FunctionEditor::PointCentre(size_t index) const
{
    return points[index].pixel;
}

void FunctionEditor::PlacePins()
{
    const auto top = static_cast<int32_t>(margin);
    if (loopStartIndex >= 0 && static_cast<size_t>(loopStartIndex) < points.size())
        startPin->setTopLeftPosition(static_cast<int32_t>(PointCentre(static_cast<size_t>(loopStartIndex)).x),
                                     top);
    if (sustainIndex >= 0 && static_cast<size_t>(sustainIndex) < points.size())
        endPin->setTopLeftPosition(
            static_cast<int32_t>(PointCentre(static_cast<size_t>(sustainIndex)).x) - endPin->getWidth(), top);
}

void FunctionEditor::SizePins()
{
    const auto side = static_cast<int32_t>(pinSize * (static_cast<float>(getHeight()) - 2.0f * margin));
    for (LooperPin* pin : {startPin.get(), endPin.get()})
        pin->setSize(side, side);
}

// ---- Layout ----

void FunctionEditor::ApplyScreenSize(float scale)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float half = static_cast<float>(pointSize) * scale / 2.0f;
    ScreenProperty::SetScreenSize(w, h, half);
    // The model's snap thresholds follow its drawable area.
    points.SetScreenSize(w, h, half);
}

juce::Image MakeDrawCursorImage()
{
    juce::Image image(juce::Image::ARGB, 30, 30, true);
    juce::Graphics g(image);
    g.setFont(ALookAndFeel::GetInstance()->GetIconFont().withHeight(30.0f));
    g.setColour(juce::Colours::black);
    g.drawSingleLineText(juce::String::charToString(static_cast<juce::juce_wchar>(0xE9FE)), -5, 30);
    return image;
}

void FunctionEditor::UpdateAfterChildrenLoading()
{
    ApplyScreenSize(GetScale());
    // The pencil's tip, at its bottom left, is where it draws.
    drawCursor = juce::MouseCursor(MakeDrawCursorImage(), 0, 29);
    SizePins();
    for (LooperPin* pin : {startPin.get(), endPin.get()})
    {
        pin->setVisible(functionMode == 2);
        addChildComponent(*pin);
        pin->toBack();
    }
    copyButton = nullptr;
    fileBrowser = nullptr;
    for (juce::Component* child : getChildren())
    {
        if (auto* button = dynamic_cast<CopyBlockComponent*>(child);
            button != nullptr && copyButton == nullptr)
            copyButton = button;
        if (auto* browser = dynamic_cast<MiniFileBrowser*>(child);
            browser != nullptr && fileBrowser == nullptr)
            fileBrowser = browser;
    }
}

void FunctionEditor::UpdateChildrenBounds()
{
    const float scale = GetScale();
    ApplyScreenSize(scale);
    points.uiScale = scale;
    const auto pointSide = static_cast<int32_t>(static_cast<float>(pointSize) * scale);
    const auto handleSide = static_cast<int32_t>(static_cast<float>(handleSize) * scale);
    for (FunctionPoint& record : points)
    {
        record.point->setSize(pointSide, pointSide);
        record.pixel = points.ToPixel(record.value);
        points.PlacePoint(record);
        record.handle->setSize(handleSide, handleSide);
    }
    for (size_t i = 0; i < points.size(); ++i)
        points.PlaceSegmentHandle(static_cast<int32_t>(i));
    pointsContainer->setBounds(getLocalBounds());
    SmartComponent::UpdateChildrenBounds();
    if (!points.empty())
        curveDirty = true;
    SizePins();
    PlacePins();
}

void FunctionEditor::ShowingChanged(bool showing)
{
    SmartComponent::ShowingChanged(showing);
    if (showing)
        pointsContainer->repaint();
}

// ---- Editing ----

void FunctionEditor::ShowAdded(DraggablePoint* point, BendableSegment* handle)
{
    handle->SetColour(curveColour);
    handle->repaint();
    point->setVisible(true);
    pointsContainer->addAndMakeVisible(*point);
    pointsContainer->addAndMakeVisible(*handle);
    handle->toBack();
}

void FunctionEditor::Clear(bool addDefaultPoints)
{
    selectedPoints.clear();
    selectedSegments.clear();
    pointsContainer->removeAllChildren();
    points.clear();
    points.lastInserted = nullptr;
    pressedPoint = nullptr;
    if (addDefaultPoints)
    {
        float b = resetValue;
        if (b == 0.0f)
            if (const IParameterController* bipolarParam = RoleController(kBipolar))
                if (bipolarParam->GetValue() > 0.5f)
                    b = 0.5f;
        const float e = midiCurve ? 1.0f : 1.0f - b;
        const float m = margin;
        const auto h = static_cast<float>(getHeight());
        AddPointAt(edgeContinuity ? static_cast<int32_t>(static_cast<float>(getWidth()) * 0.5f) : 0,
                   static_cast<int32_t>((h - 2.0f * m) * e + m));
        if (!edgeContinuity)
        {
            const float last = midiCurve ? 0.0f : e;
            AddPointAt(getWidth(), static_cast<int32_t>((h - 2.0f * m) * last + m));
        }
    }
    if (!updatingFromModel)
    {
        SetSustainPoint(0);
        SetLoopStartPoint(0);
    }
    RecolourPoints();
    WritePointsToModel();
    points.UpdateLastHandleVisibility();
    MarkCurveDirty();
}

void FunctionEditor::AddPointAt(int32_t px, int32_t py)
{
    if (points.size() >= pointsLimit)
    {
        pressedPoint = nullptr;
        return;
    }
    const float m = points.margin;
    juce::Point<float> pixel{std::clamp(static_cast<float>(px), m, std::max(m, points.width - m)),
                             std::clamp(static_cast<float>(py), m, std::max(m, points.height - m))};
    // Snapped before it takes its place: a grid line beyond a neighbour puts
    // the new point beyond that neighbour.
    if (!updatingFromModel && points.snapActive)
        pixel = points.SnapToGrid(pixel);
    const juce::Point<float> value = points.ToValue(pixel);
    const auto [point, handle] = points.AddPoint(this, this, false, value.x, value.y, 0.0f);
    const int32_t index = point->GetIndex();
    pressedPoint = point;
    ShowAdded(point, handle);
    MarkCurveDirty();
    if (!updatingFromModel)
    {
        if (index <= sustainIndex && points.size() > 1)
            SetSustainPoint(sustainIndex + 1);
        if (index <= loopStartIndex && points.size() > 1)
            SetLoopStartPoint(loopStartIndex + 1);
        if (!batchEdit)
            WritePointsToModel();
    }
}

void FunctionEditor::DeletePoint(int32_t a)
{
    const auto n = static_cast<int32_t>(points.size());
    if (a < 0 || a >= n)
        return;
    if (!edgeContinuity && (a == 0 || a == n - 1))
        return;
    FunctionPoint& record = points[static_cast<size_t>(a)];
    DraggablePoint* point = record.point.get();
    BendableSegment* handle = record.handle.get();
    pointsContainer->removeChildComponent(point);
    pointsContainer->removeChildComponent(handle);
    std::erase(selectedPoints, point);
    std::erase(selectedSegments, handle);
    if (n == 1)
    {
        Clear(true);
        return;
    }
    if (pressedPoint == point)
        pressedPoint = nullptr;
    if (points.lastInserted == &record)
        points.lastInserted = nullptr;
    points.erase(points.begin() + a);
    const int32_t left = n - 1;
    const auto wrappedA = static_cast<size_t>(a % left);
    const size_t previous = a == 0 ? static_cast<size_t>(left - 1) : static_cast<size_t>(a - 1);
    points[previous].next = points[wrappedA].point.get();
    points.Renumber(a == n - 1 ? 0 : static_cast<size_t>(a));
    points.PlaceSegmentHandle(static_cast<int32_t>(previous));
    points.PlaceSegmentHandle(static_cast<int32_t>(wrappedA));
    points.UpdateLastHandleVisibility();

    const int32_t s = sustainIndex;
    if (s == 0)
    {
    }
    else if (s < a)
    {
        if (loopStartIndex >= a)
            SetLoopStartPoint(loopStartIndex - 1);
    }
    else if (s == a && functionMode == 2 && loopStartIndex == a - 1 && a < left)
    {
    }
    else
    {
        SetSustainPoint(s - 1);
        if (sustainIndex != 0 && loopStartIndex >= a)
            SetLoopStartPoint(loopStartIndex - 1);
    }
    RecolourPoints();
    if (!batchEdit)
    {
        WritePointsToModel();
        curveDirty = true;
    }
    PlacePins();
    repaint();
}

void FunctionEditor::DeleteSelectedPoints()
{
    // Refused end points stay selected; the loop passes over them.
    const std::vector<DraggablePoint*> chosen = selectedPoints;
    for (DraggablePoint* point : chosen)
        if (Contains(selectedPoints, point))
            DeletePoint(point->GetIndex());
    ClearSelection();
}

void FunctionEditor::ClearSelection()
{
    // A handle out of the selection shows its arrows on hover again.
    for (BendableSegment* handle : selectedSegments)
    {
        handle->SetColour(curveColour);
        handle->SetArrowsOnHoverOnly(true);
        handle->repaint();
    }
    for (DraggablePoint* point : selectedPoints)
        if (point->IsCircled())
        {
            point->SetCircled(false);
            point->repaint();
        }
    selectedPoints.clear();
    selectedSegments.clear();
    RecolourPoints();
}

void FunctionEditor::DoubleCurve()
{
    const auto added = points.DoubleCurve(this, this, pointsLimit);
    if (added.empty())
        return;
    for (const auto& [point, handle] : added)
    {
        if (point->GetColour() != pointColour)
        {
            point->SetColour(pointColour);
            point->repaint();
        }
        ShowAdded(point, handle);
    }
    RecolourPoints();
    WritePointsToModel();
    MarkCurveDirty();
}

void FunctionEditor::Shift(int32_t direction)
{
    if (points.empty())
        return;
    const auto n = static_cast<int32_t>(points.size());
    const int32_t wraps = points.Shift(direction);
    const bool wasUpdating = updatingFromModel;
    updatingFromModel = true;
    SetSustainPoint(((sustainIndex + wraps) % n + n) % n);
    SetLoopStartPoint(((loopStartIndex + wraps) % n + n) % n);
    updatingFromModel = wasUpdating;
    RecolourPoints();
    WritePointsToModel();
    PlacePins();
    MarkCurveDirty();
}

void FunctionEditor::MirrorVertical()
{
    for (FunctionPoint& record : points)
    {
        record.value.y = 1.0f - record.value.y;
        record.pixel = points.ToPixel(record.value);
        points.PlacePoint(record);
        // A segment's bend is a shape between its two levels, so the same
        // tension draws the mirrored curve.
    }
    for (size_t i = 0; i < points.size(); ++i)
        points.PlaceSegmentHandle(static_cast<int32_t>(i));
    WritePointsToModel();
    MarkCurveDirty();
}

void FunctionEditor::MirrorHorizontal()
{
    points.MirrorHorizontal();
    WritePointsToModel();
    MarkCurveDirty();
}

// ---- Points ----

void FunctionEditor::PointDragged(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                                  const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || menuShowing)
        return;
    // Shift inverts snapping; without a snap parameter it is off.
    const IParameterController* snap = RoleController(kSnapToGrid);
    points.snapActive = (snap != nullptr && snap->GetValue() >= 0.5f) != e.mods.isShiftDown();
    points.MovePoint(index, static_cast<float>(centre.x), static_cast<float>(centre.y), false);
    if (!propagatingDrag)
    {
        propagatingDrag = true;
        for (DraggablePoint* other : selectedPoints)
            if (other != &point)
                other->mouseDrag(e.getEventRelativeTo(other));
        propagatingDrag = false;
    }
    if (index == loopStartIndex || index == sustainIndex)
    {
        PlacePins();
        repaint();
    }
    WritePointsToModel();
    MarkCurveDirty();
}

void FunctionEditor::PointPressed(DraggablePoint& point, int32_t index, juce::Point<int>,
                                  const juce::MouseEvent& e)
{
    // The right button alone opens the menu: Ctrl is the command key here
    // and toggles the selection, so both stay within reach without a Cmd key.
    if (e.mods.isPopupMenu())
    {
        if (!menuShowing)
            RunPointMenu(index, Contains(selectedPoints, &point));
        return;
    }
    point.SetColour(index == sustainIndex     ? sustainColour
                    : index == loopStartIndex ? loopStartColour
                                              : pointColour);
    point.SetFilled(true);
    point.SetFillColour(selectedFillColour);
    if (e.mods.isCtrlDown() || e.mods.isCommandDown())
    {
        if (Contains(selectedPoints, &point))
        {
            std::erase(selectedPoints, &point);
            point.SetFillColour(unselectedFillColour);
            point.SetCircled(false);
        }
        else
        {
            selectedPoints.push_back(&point);
            point.SetCircled(circleAround);
        }
    }
    else if (!Contains(selectedPoints, &point))
    {
        ClearSelection();
        point.SetFillColour(selectedFillColour);
    }
    for (DraggablePoint* selected : selectedPoints)
    {
        selected->SetMouseDownCentre(selected->getBounds().getCentre());
        selected->SetFilled(true);
        selected->SetFillColour(selectedFillColour);
    }
    point.repaint();
}

void FunctionEditor::RunPointMenu(int32_t index, bool selected)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&getLookAndFeel());
    const auto last = static_cast<int32_t>(points.size()) - 1;
    if (selected)
    {
        menu.addItem(2, "Delete selected points");
    }
    else
    {
        if ((index != 0 && index != last) || edgeContinuity)
            menu.addItem(1, "Delete point");
        if (functionMode == 2)
        {
            if (sustainIndex >= index)
                menu.addItem(3, "Set loop start");
            if (index >= loopStartIndex)
                menu.addItem(4, "Set loop end");
        }
        else if (functionMode == 1)
        {
            menu.addItem(4, "Set sustain");
        }
    }
    menuShowing = true;
    const juce::Component::SafePointer<FunctionEditor> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                       [self, index](int chosen)
                       {
                           DeclarativeUI::GuardCallback("FunctionEditor point menu",
                                                        [&]
                                                        {
                                                            if (self == nullptr)
                                                                return;
                                                            self->menuShowing = false;
                                                            if (chosen == 1)
                                                                self->DeletePoint(index);
                                                            else if (chosen == 2)
                                                                self->DeleteSelectedPoints();
                                                            else if (chosen == 3)
                                                                self->SetLoopStartPoint(index);
                                                            else if (chosen == 4)
                                                                self->SetSustainPoint(index);
                                                        });
                       });
}

void FunctionEditor::PointReleased(DraggablePoint& point, int32_t, juce::Point<int>, const juce::MouseEvent&)
{
    for (DraggablePoint* selected : selectedPoints)
    {
        selected->SetFilled(true);
        selected->SetFillColour(unselectedFillColour);
    }
    point.SetFillColour(unselectedFillColour);
    point.repaint();
    const IParameterController* snap = RoleController(kSnapToGrid);
    points.snapActive = snap != nullptr && snap->GetValue() >= 0.5f;
}

void FunctionEditor::PointEntered(DraggablePoint& point, int32_t, const juce::MouseEvent&)
{
    if (point.IsCircled() != circleAround)
    {
        point.SetCircled(circleAround);
        point.repaint();
    }
}

void FunctionEditor::PointExited(DraggablePoint& point, int32_t, const juce::MouseEvent&)
{
    if (!Contains(selectedPoints, &point) && point.IsCircled())
    {
        point.SetCircled(false);
        point.repaint();
    }
}

void FunctionEditor::PointDoubleClicked(DraggablePoint& point, int32_t index, const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    const bool wasSelected = Contains(selectedPoints, &point);
    DeletePoint(index);
    if (!wasSelected)
        ClearSelection();
}

// ---- Segments ----

int32_t FunctionEditor::GetPointPixelY(int32_t pointIndex)
{
    if (points.empty())
        return 0;
    const auto n = static_cast<int32_t>(points.size());
    return static_cast<int32_t>(points[static_cast<size_t>(((pointIndex % n) + n) % n)].pixel.y);
}

void FunctionEditor::CurvatureChanged(int32_t segmentIndex)
{
    if (segmentIndex < 0 || static_cast<size_t>(segmentIndex) >= points.size())
        return;
    FunctionPoint& record = points[static_cast<size_t>(segmentIndex)];
    const float t = record.handle->GetCurvature();
    record.tensionNorm = (record.tensionRange + t) / (2.0f * record.tensionRange);
    record.handle->SetCurvature(std::clamp(t, -maxTension, maxTension));
}

void FunctionEditor::CurvatureReset(int32_t segmentIndex, float)
{
    CurvatureChanged(segmentIndex);
}

void FunctionEditor::RefreshSegment(int32_t segmentIndex)
{
    if (segmentIndex < 0 || static_cast<size_t>(segmentIndex) >= points.size())
        return;
    points.PlaceSegmentHandle(segmentIndex);
    if (!batchEdit)
    {
        WritePointsToModel();
        MarkCurveDirty();
    }
}

void FunctionEditor::SegmentDragged(BendableSegment& segment, int32_t segmentIndex, juce::Point<int>,
                                    const juce::MouseEvent& e)
{
    // Finer with the popup-menu click: the right button, or Ctrl, which the
    // toolkit leaves out of its popup modifier on Linux.
    const bool fine = e.mods.isPopupMenu() || e.mods.isRightButtonDown() || e.mods.isCtrlDown();
    BendableSegment::BendFromDrag(segment, std::round(e.position.y - e.mouseDownPosition.y), fine);
    if (!propagatingDrag)
    {
        propagatingDrag = true;
        for (BendableSegment* other : selectedSegments)
            if (other != &segment)
                other->mouseDrag(e.getEventRelativeTo(other));
        propagatingDrag = false;
    }
    CurvatureChanged(segmentIndex);
    RefreshSegment(segmentIndex);
}

void FunctionEditor::SegmentPressed(BendableSegment& segment, int32_t, juce::Point<int>,
                                    const juce::MouseEvent& e)
{
    if (e.mods.isCtrlDown() || e.mods.isCommandDown())
    {
        if (Contains(selectedSegments, &segment))
        {
            std::erase(selectedSegments, &segment);
            segment.SetColour(curveColour);
        }
        else
        {
            selectedSegments.push_back(&segment);
            segment.SetColour(curveColour.brighter(0.6f));
        }
        segment.repaint();
    }
    else if (!Contains(selectedSegments, &segment))
    {
        ClearSelection();
    }
    for (BendableSegment* selected : selectedSegments)
        selected->SetPreviousDragY(std::round(e.position.y - e.mouseDownPosition.y));
}

// ---- Pins ----

void FunctionEditor::OnPinPressed(int32_t kind)
{
    if (grabbedPin == -1)
        grabbedPin = kind;
}

void FunctionEditor::OnPinReleased(int32_t kind)
{
    if (kind == grabbedPin)
        grabbedPin = -1;
}

void FunctionEditor::OnPinDragged(int32_t kind, juce::Point<int> topLeft)
{
    if (kind != grabbedPin || points.empty())
        return;
    // The end pin stands left of its point: its right edge marks it.
    const float x = static_cast<float>(topLeft.x) +
                    (kind == LooperPin::kEnd ? static_cast<float>(endPin->getWidth()) : 0.0f);
    const auto count = static_cast<int32_t>(points.size());
    int32_t found = count - 1;
    for (int32_t i = 0; i < count; ++i)
        if (points[static_cast<size_t>(i)].pixel.x >= x)
        {
            found = i;
            break;
        }
    // The point before is taken only when strictly nearer.
    if (found > 0 && std::abs(x - points[static_cast<size_t>(found) - 1].pixel.x) <
                         std::abs(points[static_cast<size_t>(found)].pixel.x - x))
        --found;
    const int32_t gap = supportEmptyLoop ? 0 : 1;
    if (kind == LooperPin::kEnd)
    {
        if (found == sustainIndex)
            return;
        const int32_t highest = count - 2 + (loopOnLastPoint ? 1 : 0);
        SetSustainPoint(std::max(std::min(std::max(found, loopStartIndex + gap), highest), 0));
    }
    else
    {
        if (found == loopStartIndex)
            return;
        // Before the loop end, or on it for an empty loop.
        SetLoopStartPoint(std::max(std::min(found, sustainIndex - gap), 0));
    }
}

// ---- Painting ----

void FunctionEditor::DrawBackground(juce::Graphics& g)
{
    SmartComponent::DrawBackground(g);
    const float m = margin;
    const float w = static_cast<float>(getWidth()) - 2.0f * m;
    const float h = static_cast<float>(getHeight()) - 2.0f * m;
    const int32_t columns = std::max<int32_t>(gridStepsX, 1);
    const auto weight = [columns](int32_t i)
    {
        if (columns < 12)
            return 1.0f;
        if (columns == 12)
            return i % 3 == 0 ? 1.0f : 0.35f;
        if (columns == 16)
            return i % 4 == 0 ? 1.0f : 0.35f;
        if (columns == 32)
            return i % 8 == 4 ? 0.675f : i % 4 != 0 ? 0.35f : 1.0f;
        return i % 8 == 0 ? 1.0f : 0.35f;
    };
    const auto weighted = [this](float factor)
    {
        const int alpha = std::min(255, static_cast<int>(std::lround(gridColour.getAlpha() * factor)));
        return gridColour.withAlpha(static_cast<uint8_t>(alpha));
    };
    juce::Colour last = gridColour;
    for (int32_t i = 0; i <= columns; ++i)
    {
        last = weighted(weight(i));
        g.setColour(last);
        g.drawRect(
            juce::Rectangle<float>(m + static_cast<float>(i) * w / static_cast<float>(columns), m, 2.0f, h),
            1.0f);
    }
    g.setColour(last);
    g.drawRect(juce::Rectangle<float>(m, m, w, 2.0f), 1.0f);
    g.drawRect(juce::Rectangle<float>(m, m + h, w, 2.0f), 1.0f);
    if (bipolar)
        g.drawRect(juce::Rectangle<float>(m, m + 0.5f * h, w, 2.0f), 1.0f);
    g.setColour(weighted(0.35f));
    for (int32_t i = 1; i < gridStepsY; ++i)
        g.drawRect(juce::Rectangle<float>(m, m + static_cast<float>(i) * h / static_cast<float>(gridStepsY),
                                          w, 2.0f),
                   1.0f);
    // With OpenGL the curve is the render thread's: it gets this paint's.
    if (DrawsWithOpenGL(GetRenderContext()))
    {
        PublishCurveFrame();
        return;
    }
    PaintCurve(g);
    if (!rubberBand.isEmpty())
    {
        g.setColour(pointColour.withMultipliedAlpha(0.15f));
        g.fillRect(rubberBand);
        g.setColour(pointColour.withMultipliedAlpha(0.6f));
        g.drawRect(rubberBand, 1);
    }
}

void FunctionEditor::RebuildCurveIfDirty()
{
    if (!curveDirty)
        return;
    const auto W = static_cast<float>(getWidth());
    const auto H = static_cast<float>(getHeight());
    const float sx = points.width > 0.0f ? W / points.width : 1.0f;
    const float sy = points.height > 0.0f ? H / points.height : 1.0f;
    const float m = margin * sx;
    const float period = W - 2.0f * m;
    const float T = GetMaxCurvature();
    vertexCache.clear();
    const auto write = [this, H](float x, float y)
    {
        vertexCache.push_back(x);
        vertexCache.push_back(H - y);
    };
    const auto centre = [&](size_t i)
    {
        const juce::Rectangle<int> b = points[i].point->getBounds();
        return juce::Point<float>(
            (static_cast<float>(b.getX()) + static_cast<float>(b.getWidth()) / 2.0f) * sx,
            (static_cast<float>(b.getY()) + static_cast<float>(b.getWidth()) / 2.0f) * sy);
    };
    const auto clampY = [m, H](float y) { return std::clamp(y, m, std::max(m, H - m)); };
    const size_t n = points.size();
    if (n < 2)
    {
        const float y = n == 0 ? H / 2.0f : centre(0).y;
        write(m, y);
        write(W - m, y);
    }
    else
    {
        const juce::Point<float> first = centre(0);
        if (edgeContinuity)
        {
            const juce::Point<float> last = centre(n - 1);
            const float lastX = last.x + 2.0f * m - W;
            const float t = std::clamp(points[n - 1].Tension(), -T, T);
            write(m, clampY(points.GetCurveValue(lastX, last.y, first.x, first.y, m, t)));
            for (float x = m + 1.0f; x < first.x; x += 1.0f)
                write(x, points.GetCurveValue(lastX, last.y, first.x, first.y, x, t));
        }
        write(first.x, first.y);
        for (size_t i = 0; i < n; ++i)
        {
            const juce::Point<float> a = centre(i);
            juce::Point<float> b = centre((i + 1) % n);
            if (a.x < 0.0f || b.x < 0.0f)
                break;
            const bool lastPoint = i == n - 1;
            float xEnd = b.x;
            if (lastPoint)
            {
                // Without edge continuity the function ends at its last point.
                if (!edgeContinuity || std::ceil(a.x) >= std::floor(W - m - 1.0f))
                    break;
                xEnd = W - m;
                b.x += period;
            }
            const float t = std::clamp(points[i].Tension(), -T, T);
            if (a.x == xEnd)
            {
                write(xEnd, b.y);
            }
            else if (points.sCurveTension || std::abs(t) >= 0.0001f)
            {
                for (float x = a.x + 1.0f; x <= xEnd; x += 1.0f)
                    write(x, clampY(points.GetCurveValue(a.x, a.y, b.x, b.y, x, t)));
                if (!lastPoint)
                    write(b.x, b.y);
            }
            else
            {
                write(a.x, a.y);
                write(xEnd, points.GetCurveValue(a.x, a.y, b.x, b.y, xEnd, t));
            }
        }
    }
    vertexCount = static_cast<int32_t>(vertexCache.size() / 2);
    vertexCache.insert(vertexCache.end(), 128, 0.0f);
    curveDirty = false;
}

std::pair<juce::Rectangle<float>, bool> FunctionEditor::GetFeedbackRect(int32_t channel) const
{
    const size_t c = channel == 1 ? 0 : 1;
    const int32_t k = feedbackSegment[c];
    const auto n = static_cast<int32_t>(points.size());
    if (k <= 0 || k > n)
        return {{}, false};
    const float W = points.width;
    const float m = points.margin;
    const FunctionPoint& start = points[static_cast<size_t>(k - 1)];
    juce::Point<float> end = points[static_cast<size_t>(k % n)].pixel;
    if (k == n)
        end.x += W - 2.0f * m;
    const float phase = std::isfinite(feedbackPhase[c]) ? std::clamp(feedbackPhase[c], 0.0f, 1.0f) : 0.0f;
    const juce::Point<float> a = start.pixel;
    float x = a.x + (end.x - a.x) * phase;
    float y = end.y;
    if (a.x != end.x && x != end.x)
        y = x == a.x ? a.y
                     : points.GetCurveValue(a.x, a.y, end.x, end.y, x,
                                            std::clamp(start.Tension(), -maxTension, maxTension));
    if (x < m)
        x = x - 2.0f * m + W;
    else if (x > std::ceil(W - m))
        x = x + 2.0f * m - W;
    const float s = static_cast<float>(pointSize) * GetScale();
    return {{x - s / 4.0f, y - s / 4.0f, s / 2.0f, s / 2.0f}, true};
}

float FunctionEditor::FeedbackBandWidth() const
{
    const auto w = static_cast<float>(getWidth());
    return feedbackWidth < 0.0f ? std::max(0.1f * w, 1.0f) : std::max(feedbackWidth, 1.0f);
}

void FunctionEditor::PaintCurve(juce::Graphics& g)
{
    RebuildCurveIfDirty();
    if (vertexCount == 0)
        return;
    const auto H = static_cast<float>(getHeight());
    juce::Path curve;
    for (int32_t v = 0; v < vertexCount; ++v)
    {
        const juce::Point<float> p(vertexCache[static_cast<size_t>(2 * v)],
                                   H - vertexCache[static_cast<size_t>(2 * v + 1)]);
        if (v == 0)
            curve.startNewSubPath(p);
        else
            curve.lineTo(p);
    }
    // The fill runs down to the base line: the bottom, or the centre line.
    const float base = bipolar ? H / 2.0f : H - margin;
    juce::Path fill(curve);
    fill.lineTo(vertexCache[static_cast<size_t>(2 * (vertexCount - 1))], base);
    fill.lineTo(vertexCache[0], base);
    fill.closeSubPath();
    g.setColour(curveColour.withMultipliedAlpha(0.25f));
    g.fillPath(fill);
    g.setColour(curveColour);
    g.strokePath(curve,
                 juce::PathStrokeType(2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    for (const int32_t channel : {1, 0})
    {
        if (channel == 0 && !stereoFeedback)
            break;
        const auto [marker, valid] = GetFeedbackRect(channel);
        if (!valid)
            continue;
        if (feedbackType == 3)
        {
            const float r = static_cast<float>(feedbackPointSize) * 0.5f * GetScale();
            g.setColour(curveColour);
            g.fillEllipse(marker.getCentreX() - r, marker.getCentreY() - r, 2.0f * r, 2.0f * r);
            continue;
        }
        const float band = feedbackType == 2 ? 2.0f : FeedbackBandWidth();
        const float x = std::floor(marker.getCentreX());
        g.saveState();
        g.reduceClipRegion(fill);
        if (feedbackType == 0)
            g.setGradientFill(juce::ColourGradient(feedbackColour.withAlpha(0.0f), x - band, 0.0f,
                                                   feedbackColour.withMultipliedAlpha(0.6f), x, 0.0f, false));
        else
            g.setColour(feedbackColour.withMultipliedAlpha(0.6f));
        g.fillRect(juce::Rectangle<float>(feedbackType == 2 ? x - 1.0f : x - band, 0.0f, band, H));
        g.restoreState();
    }
}

void FunctionEditor::PaintBorderHighlight(juce::Graphics& g)
{
    const float m = margin;
    if (functionMode == 2)
    {
        const auto height = static_cast<int32_t>(static_cast<float>(getHeight()) - 2.0f * m);
        const auto top = static_cast<int32_t>((2.0f * m - static_cast<float>(startPin->getHeight())) * 0.5f);
        DrawLoopRegion(*this, *startPin, *endPin, g, height, top);
    }
    else if (functionMode == 1)
    {
        const float x = static_cast<float>(endPin->getX()) + m - std::max(0.5f * pinLineSize, 1.0f);
        g.setColour(pinColour);
        g.drawLine(x, m, x, static_cast<float>(getHeight()) - m, pinLineSize);
    }
}

} // namespace Brenvik::JuceBrenvikLib
