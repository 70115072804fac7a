/*
 * Passes requests for parameter controllers on to the editor, and requests for the preset manager
 * on to the base controller. Both follow the stored controller pointer anew at each call and
 * answer null when a link of that chain is missing.
 */
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/IControllerEditor.h"
#include "wrapperlib/src/core/actions/ActionsContext.h"

namespace Brenvik::WrapperLib
{

std::unique_ptr<JuceBrenvikLib::IParameterController>
ActionsParameterControllerGenerator::CreateParameterController(uint32_t paramId, void* /*widget*/,
                                                               JuceBrenvikLib::IViewControlled* /*binding*/)
{
    // The parameter controllers are the editor's: a controller without an
    // editor hands out none.
    IControllerEditor* editor = mController != nullptr ? mController->GetEditorLink().GetEditor() : nullptr;
    // Since the editor is looked up per call, a behaviour built while there is none gets null, so
    // callers must test the result.
    return editor != nullptr ? editor->CreateParameterController(paramId) : nullptr;
}

void ActionsParameterControllerGenerator::RebindParameterController(JuceBrenvikLib::IParameterController&,
                                                                    uint32_t)
{
}

PresetManager* ActionsParameterControllerGenerator::GetPresetManager() const
{
    return mController != nullptr ? mController->GetPresetManager() : nullptr;
}

} // namespace Brenvik::WrapperLib
