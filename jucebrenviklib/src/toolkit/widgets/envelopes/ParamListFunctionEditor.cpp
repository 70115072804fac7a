#include "jucebrenviklib/src/toolkit/widgets/envelopes/ParamListFunctionEditor.h"

#include <algorithm>
#include <cmath>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/basics/WidgetRoleLists.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr size_t kBaseRoles = FunctionEditor::kRoleCount;
constexpr size_t kLastPointRole = kBaseRoles;
constexpr size_t kFirstXRole = kLastPointRole + 1;
constexpr size_t kFirstYRole = kFirstXRole + ParamListFunctionEditor::kMaxPoints;
constexpr size_t kFirstTensionRole = kFirstYRole + ParamListFunctionEditor::kMaxPoints;

// The model's tension range: a normalised 0.5 is straight.
constexpr float kTensionRange = 1000.0f;
// Writes closer than this to the stored value are left out.
constexpr float kSameValue = 1e-6f;

float Finite01(float v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

} // namespace

// Sees the presses and releases of the editor's points, handles and pins.
class ParamListFunctionEditor::GestureListener final : public juce::MouseListener
{
public:
    explicit GestureListener(ParamListFunctionEditor& editor) : owner(editor) {}
    void mouseDown(const juce::MouseEvent& e) override
    {
        if (e.eventComponent != &owner)
            owner.BeginGesture();
    }
    void mouseUp(const juce::MouseEvent& e) override
    {
        if (e.eventComponent != &owner)
            owner.EndGesture();
    }

private:
    ParamListFunctionEditor& owner;
};

ParamListFunctionEditor::ParamListFunctionEditor(const XmlNode* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared)
    : FunctionEditor(node, name, shared, WidgetRoleLists::ParamListFunctionEditorRoles()),
      gestureListener(std::make_unique<GestureListener>(*this))
{
    // The first and the last point are the cycle's ends.
    edgeContinuity = false;
    points.edgeContinuity = false;
    if (pointsLimit > kMaxPoints || pointsLimit < 2)
    {
        BRENVIK_LOG("gui", kLogWarning, "[ParamListFunctionEditor] points-limit ", pointsLimit,
                    " held to 2..", kMaxPoints);
        pointsLimit = std::clamp<uint32_t>(pointsLimit, 2, kMaxPoints);
    }
    capacity = pointsLimit;
    if (auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(shared.mGenerator))
        undoHooks = builder->GetPresetManager();
    addMouseListener(gestureListener.get(), true);
}

ParamListFunctionEditor::~ParamListFunctionEditor()
{
    rebuildPending = false;
    EndGesture();
    removeMouseListener(gestureListener.get());
}

ParamListFunctionEditor* ParamListFunctionEditor::Create(const XmlNode* node, const std::string& name,
                                                         DeclarativeUI::SShared& shared)
{
    return new ParamListFunctionEditor(node, name, shared);
}

uint32_t ParamListFunctionEditor::ModelPointCount() const
{
    const IParameterController* last = RoleController(kLastPointRole);
    if (last == nullptr)
        return 2;
    const int32_t items = last->GetItemCount();
    const auto steps = static_cast<float>(items > 1 ? items - 1 : static_cast<int32_t>(kMaxPoints) - 1);
    const float v = Finite01(last->GetValue());
    const auto index = static_cast<uint32_t>(std::lround(v * steps));
    return std::clamp<uint32_t>(index + 1, 2, capacity);
}

bool ParamListFunctionEditor::ModelMatchesPoints() const
{
    if (points.size() != ModelPointCount())
        return false;
    const auto near = [this](size_t role, float shown)
    {
        const IParameterController* controller = RoleController(role);
        return controller == nullptr || std::abs(controller->GetValue() - shown) <= kSameValue;
    };
    for (size_t i = 0; i < points.size(); ++i)
    {
        const FunctionPoint& record = points[i];
        // The ends' positions are the cycle's, whatever the model holds.
        const bool end = i == 0 || i + 1 == points.size();
        if ((!end && !near(kFirstXRole + i, record.value.x)) || !near(kFirstYRole + i, record.value.y))
            return false;
        if (i + 1 < points.size() && !near(kFirstTensionRole + i, record.tensionNorm))
            return false;
    }
    return true;
}

void ParamListFunctionEditor::ReadPointsFromModel()
{
    const bool wasUpdating = updatingFromModel;
    updatingFromModel = true;
    Clear(false);
    ClearSelection();
    const uint32_t n = ModelPointCount();
    const auto read = [this](size_t role, float fallback)
    {
        const IParameterController* controller = RoleController(role);
        return controller != nullptr ? controller->GetValue() : fallback;
    };
    float previousX = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        // As the generator plays them: positions never run backwards.
        float x = i == 0 ? 0.0f : i + 1 == n ? 1.0f : Finite01(read(kFirstXRole + i, previousX));
        x = std::max(x, previousX);
        previousX = x;
        const float y = Finite01(read(kFirstYRole + i, 0.0f));
        float tension = 0.0f;
        if (i + 1 < n)
        {
            const float norm = read(kFirstTensionRole + i, 0.5f);
            tension = std::isfinite(norm)
                          ? std::clamp((2.0f * norm - 1.0f) * kTensionRange, -maxTension, maxTension)
                          : 0.0f;
        }
        const auto [point, handle] = points.AddPoint(this, this, false, x, y, tension);
        ShowAdded(point, handle);
    }
    pressedPoint = nullptr;
    points.UpdateLastHandleVisibility();
    RecolourPoints();
    MarkCurveDirty();
    updatingFromModel = wasUpdating;
}

void ParamListFunctionEditor::Write(size_t role, float value)
{
    IParameterController* controller = RoleController(role);
    if (controller == nullptr || std::abs(controller->GetValue() - value) <= kSameValue)
        return;
    // A change outside a gesture (a menu, a key, a slot) is a step of its own.
    IUndoSystem* undo = undoHooks != nullptr ? undoHooks->GetUndoSystem() : nullptr;
    if (undo != nullptr && !transactionOpened && !undo->IsTransactionOpen())
    {
        undo->BeginTransaction(getName().toStdString() + " : Edit Function", false);
        transactionOpened = true;
    }
    controller->SetValue(false, value);
}

void ParamListFunctionEditor::WritePointsToModel()
{
    if (updatingFromModel || points.empty())
        return;
    // A change told back in the middle of the writes must not rebuild the
    // points being written.
    writingModel = true;
    const size_t n = std::min<size_t>(points.size(), capacity);
    for (size_t i = 0; i < n; ++i)
    {
        Write(kFirstXRole + i, points[i].value.x);
        Write(kFirstYRole + i, points[i].value.y);
        if (i + 1 < n)
            Write(kFirstTensionRole + i, points[i].tensionNorm);
    }
    if (const IParameterController* last = RoleController(kLastPointRole))
    {
        const int32_t items = last->GetItemCount();
        const auto steps = static_cast<float>(items > 1 ? items - 1 : static_cast<int32_t>(kMaxPoints) - 1);
        Write(kLastPointRole, std::clamp(static_cast<float>(n - 1) / steps, 0.0f, 1.0f));
    }
    writingModel = false;
    if (!gestureOpen)
        EndGesture();
}

void ParamListFunctionEditor::UpdateViewFromModel(uint32_t paramId)
{
    const size_t role = RoleOf(paramId);
    if (role >= GetParamIds().size())
        return;
    if (role < kBaseRoles)
    {
        FunctionEditor::UpdateViewFromModel(paramId);
        return;
    }
    // The editor's own writes come back here: only another change rebuilds,
    // and never under the mouse.
    if (ModelMatchesPoints())
        return;
    if (gestureOpen || writingModel)
        rebuildPending = true;
    else
        ReadPointsFromModel();
}

void ParamListFunctionEditor::UpdateAfterChildrenLoading()
{
    FunctionEditor::UpdateAfterChildrenLoading();
    for (size_t role = 0; role < kBaseRoles; ++role)
        if (IsRoleBound(role))
            FunctionEditor::UpdateViewFromModel(GetParamIds()[role]);
    ReadPointsFromModel();
}

void ParamListFunctionEditor::mouseDown(const juce::MouseEvent& e)
{
    BeginGesture();
    FunctionEditor::mouseDown(e);
}

void ParamListFunctionEditor::mouseUp(const juce::MouseEvent& e)
{
    FunctionEditor::mouseUp(e);
    EndGesture();
}

void ParamListFunctionEditor::BeginGesture()
{
    gestureOpen = true;
}

void ParamListFunctionEditor::EndGesture()
{
    gestureOpen = false;
    if (transactionOpened)
    {
        transactionOpened = false;
        if (IUndoSystem* undo = undoHooks != nullptr ? undoHooks->GetUndoSystem() : nullptr)
            undo->EndTransaction(false);
    }
    if (rebuildPending)
    {
        rebuildPending = false;
        if (!ModelMatchesPoints())
            ReadPointsFromModel();
    }
}

} // namespace Brenvik::JuceBrenvikLib
