/*
 * Keeps the manager's mMacroContentPanel pointer set to this panel from construction to
 * destruction.
 */
#include "wrapperlib/src/Macros/MacroContentPanel.h"

#include "wrapperlib/src/Macros/ParamMappingMgr.h"

namespace Brenvik::WrapperLib
{

MacroContentPanel::MacroContentPanel(ParamMappingMgr& mgr) : mMappingMgr(mgr)
{
    mMappingMgr.mMacroContentPanel = this;
}

MacroContentPanel::~MacroContentPanel()
{
    // If a second panel has registered since, its pointer must stay.
    if (mMappingMgr.mMacroContentPanel == this)
        mMappingMgr.mMacroContentPanel = nullptr;
}

void MacroContentPanel::RefreshDestinations() {}

void MacroContentPanel::RefreshMacroRows() {}

void MacroContentPanel::QuitAssignMode() {}

} // namespace Brenvik::WrapperLib
