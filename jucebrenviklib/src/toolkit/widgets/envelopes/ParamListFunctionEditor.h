#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "jucebrenviklib/src/toolkit/widgets/envelopes/FunctionEditor.h"

namespace Brenvik::JuceBrenvikLib
{

class IPresetUndoHooks;

// The function editor of a generator whose shape lives in one parameter per
// coordinate: the index of the last active point, then each point's x and
// level and each segment's tension. The first point stands at the start of
// the cycle and the last at its end, as the generator plays them. Edits
// write every changed coordinate; a gesture, from press to release, is one
// undo step. Message thread only.
class ParamListFunctionEditor final : public FunctionEditor
{
public:
    // The generators hold 16 points.
    static constexpr uint32_t kMaxPoints = 16;

    ParamListFunctionEditor(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);
    ~ParamListFunctionEditor() override;

    static ParamListFunctionEditor* Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared& shared);

    void WritePointsToModel() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void UpdateAfterChildrenLoading() override;

    // A gesture, from a press anywhere on the editor (its points and handles
    // included) to the release, is one undo step.
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    void SetUndoHooks(IPresetUndoHooks* hooks) { undoHooks = hooks; }
    // Rebuilds the points from the parameters.
    void ReadPointsFromModel();

private:
    class GestureListener;

    // The point count the parameters hold, 2 to the capacity.
    uint32_t ModelPointCount() const;
    // True when the parameters already hold the points shown.
    bool ModelMatchesPoints() const;
    void Write(size_t role, float value);
    void BeginGesture();
    void EndGesture();

    uint32_t capacity = kMaxPoints;
    IPresetUndoHooks* undoHooks = nullptr;
    bool gestureOpen = false;
    bool transactionOpened = false;
    bool rebuildPending = false;
    bool writingModel = false;
    std::unique_ptr<GestureListener> gestureListener;
};

} // namespace Brenvik::JuceBrenvikLib
