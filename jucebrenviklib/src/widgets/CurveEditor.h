#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/widgets/CurveEditHistory.h"

namespace Brenvik::JuceBrenvikLib
{

// An editor of a curve stored as the data of one parameter, one float per
// point. It keeps the active drawing tool and the undo and redo histories,
// and registers the slots "SetActive" (int: the tool), "Undo" and "Redo"
// for toolbars. What a drag does with each tool is not built yet; a press
// and release mark where an edit begins and ends. Element "curve-editor".
// Message thread only.
class CurveEditor : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    // The tool that a press turns into the drawing tool while it lasts.
    static constexpr int32_t kPressTool = 7;
    static constexpr int32_t kPressedTool = 2;

    // Throws the binding's errors.
    CurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId,
                size_t pointCount);
    ~CurveEditor() override;

    // The curve has as many points as its parameter holds floats. Throws
    // CException without a parameter.
    static CurveEditor* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    // Any int; outside 0 to 7 no tool draws.
    void SetActiveTool(int32_t tool) { mActiveTool = tool; }
    int32_t GetActiveTool() const { return mActiveTool; }
    void Undo();
    void Redo();

    // Whether the parameter holds exactly the curve's points; logs why not.
    bool IsCurveParamDataValid();
    size_t GetPointCount() const { return mPointCount; }
    const CurveEditHistory& GetHistory() const { return mHistory; }

private:
    // Records the curve the parameter holds, when it is a whole curve.
    void RecordSnapshot();
    // Sends a curve of the history back to the parameter.
    void Restore(const CurveEditHistory::Snapshot& curve);

    size_t mPointCount = 0;
    int32_t mActiveTool = 0;
    bool mEditing = false;
    // Set while a change comes from undo or redo, which records nothing.
    bool mHistoryChange = false;
    CurveEditHistory mHistory;
};

} // namespace Brenvik::JuceBrenvikLib
