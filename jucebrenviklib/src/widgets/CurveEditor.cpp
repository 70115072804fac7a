/*
 * Keeps a curve parameter and its undo history in step. The parameter holds the curve itself; this
 * code copies its floats into the history when a change arrives outside a mouse edit, and once at
 * the end of a mouse edit. Undo and redo take a curve from the history and send it back to the
 * parameter, with a flag that keeps the resulting notification from being recorded as a new step.
 * The point count must be set before a snapshot is taken, because data of any other size is
 * refused.
 */
#include "jucebrenviklib/src/widgets/CurveEditor.h"

#include <cstring>
#include <exception>
#include <functional>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Slots run from other widgets' callbacks: nothing may escape them.
template <typename F> void GuardCurveEditorCall(const juce::Component& editor, const char* where, F&& f)
{
    try
    {
        f();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, editor.getName().toStdString(), " [", where, "] ", error.what());
    }
}

} // namespace

CurveEditor::CurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         uint32_t paramId, size_t pointCount)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this), mPointCount(pointCount)
{
    RegisterSlot("SetActive", e_void_int, std::function<void(int)>([this](int tool) { SetActiveTool(tool); }));
    RegisterSlot("Undo", e_void_void, std::function<void()>([this] { Undo(); }));
    RegisterSlot("Redo", e_void_void, std::function<void()>([this] { Redo(); }));
}

CurveEditor::~CurveEditor() = default;

CurveEditor* CurveEditor::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const uint32_t id = RequireFirstParamId(parameters, "curve-editor " + name);
    // The point count starts at 0 because the data size can be asked for only through the
    // controller that this constructor binds. A parameter of 256 bytes then gives 64 points of
    // four bytes. The unique pointer frees the editor if a later step throws.
    auto editor = std::make_unique<CurveEditor>(name, shared.mGenerator, id, 0);
    editor->mPointCount = static_cast<size_t>(editor->GetParameterController(-1).GetDataSize() / sizeof(float));
    editor->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    // The curve as first seen is the base that undo returns to.
    editor->RecordSnapshot();
    return editor.release();
}

bool CurveEditor::IsCurveParamDataValid()
{
    const auto [data, size] = GetParameterController(-1).GetData();
    if (data == nullptr || size == 0)
    {
        BRENVIK_LOG("gui", kLogError, "Data not found for parameter ", GetParamName(-1));
        return false;
    }
    // Both sides are in bytes. This check also protects the copy in RecordSnapshot, which reads as
    // many bytes as the point count asks for.
    if (size != mPointCount * sizeof(float))
    {
        BRENVIK_LOG("gui", kLogError, "Data number incorrect");
        return false;
    }
    return true;
}

void CurveEditor::RecordSnapshot()
{
    if (!IsCurveParamDataValid())
        return;
    const uint8_t* data = GetParameterController(-1).GetData().first;
    CurveEditHistory::Snapshot curve(mPointCount);
    std::memcpy(curve.data(), data, mPointCount * sizeof(float));
    mHistory.Record(curve);
}

void CurveEditor::Restore(const CurveEditHistory::Snapshot& curve)
{
    // The copy goes first: the notification may change the history.
    const CurveEditHistory::Snapshot copy = curve;
    // Must be set before the data is sent, since ParamChanged reads the flag to tell this change
    // from a new edit.
    mHistoryChange = true;
    SetParamData(-1, copy.data(), static_cast<uint32_t>(copy.size() * sizeof(float)), true);
}

void CurveEditor::Undo()
{
    GuardCurveEditorCall(*this, "Undo",
                         [this]
                         {
                             // A null result means that the history has no curve to offer, and the
                             // parameter is left alone.
                             if (const CurveEditHistory::Snapshot* curve = mHistory.Undo(mPointCount))
                                 Restore(*curve);
                         });
}

void CurveEditor::Redo()
{
    GuardCurveEditorCall(*this, "Redo",
                         [this]
                         {
                             if (const CurveEditHistory::Snapshot* curve = mHistory.Redo(mPointCount))
                                 Restore(*curve);
                         });
}

void CurveEditor::ParamChanged(uint32_t)
{
    repaint();
    // The flag covers a single notification and is cleared by it, so the next change is recorded
    // again.
    if (mHistoryChange)
    {
        mHistoryChange = false;
        return;
    }
    // Changes during a press are skipped here. However many notifications a drag causes, mouseUp
    // records the curve once, so one undo takes back the whole drag.
    if (!mEditing)
        GuardCurveEditorCall(*this, "ParamChanged", [this] { RecordSnapshot(); });
}

void CurveEditor::mouseDown(const juce::MouseEvent& e)
{
    if (mActiveTool == kPressTool)
        mActiveTool = kPressedTool;
    mEditing = true;
    SmartComponent::mouseDown(e);
}

void CurveEditor::mouseUp(const juce::MouseEvent& e)
{
    if (mActiveTool == kPressedTool)
        mActiveTool = kPressTool;
    mEditing = false;
    GuardCurveEditorCall(*this, "mouseUp", [this] { RecordSnapshot(); });
    SmartComponent::mouseUp(e);
}

} // namespace Brenvik::JuceBrenvikLib
