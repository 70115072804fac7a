#pragma once

namespace Brenvik::WrapperLib
{

class ParamMappingMgr;

// The editor's list of one macro's destinations with their ranges and
// response curves.
class MacroContentPanel
{
public:
    explicit MacroContentPanel(ParamMappingMgr& mgr);
    ~MacroContentPanel();
    MacroContentPanel(const MacroContentPanel&) = delete;
    MacroContentPanel& operator=(const MacroContentPanel&) = delete;

    void RefreshDestinations();
    void RefreshMacroRows();
    void QuitAssignMode();

private:
    ParamMappingMgr& mMappingMgr;
};

} // namespace Brenvik::WrapperLib
