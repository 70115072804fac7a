#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "wrapperlib/src/core/actions/ParamActionFactory.h"
#include "wrapperlib/src/core/actions/PresetLoadListener.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::Morv
{

// "modmatrixinitializer": after every preset load, rebuilds the engine's
// full source x destination amount matrix from the editor's smaller grid.
// Every engine amount goes back to neutral, then each grid cell that is not
// neutral writes its raw amount into the pair its row and column select;
// a later cell on the same pair wins. Parameter changes outside a load are
// not its business. Message thread.
class ModMatrixInitializer : public WrapperLib::PresetListeningParamAction
{
public:
    // The element's counts, its four "first_*" children and every id of the
    // runs they start are checked here: a malformed element builds nothing.
    static std::unique_ptr<WrapperLib::IParamAction> Create(const XmlNode& element, const std::string& tag,
                                                            const WrapperLib::ParamNameToId& nameToId,
                                                            WrapperLib::BaseController* controller,
                                                            WrapperLib::ActionsContext& context);

    void OnParamChanged(uint32_t /*id*/, const WrapperLib::ParamValue& /*value*/,
                        WrapperLib::ParamSource /*source*/) override
    {
    }
    void OnPresetListChanged() override {}
    // Errors are logged: the preset manager's other listeners still hear
    // the load.
    void OnPresetLoaded() override;

    struct Layout
    {
        uint32_t columns = 10;
        uint32_t rows = 9;
        uint32_t engineSources = 10;
        uint32_t engineDestinations = 49;
        uint32_t firstEngineAmount = 0;
        uint32_t firstGuiSource = 0;
        uint32_t firstGuiDestination = 0;
        uint32_t firstGuiAmount = 0;
    };
    const Layout& GetLayout() const { return mLayout; }

private:
    ModMatrixInitializer(WrapperLib::BaseController* controller, const Layout& layout);
    void Rebuild();

    Layout mLayout;
};

} // namespace Brenvik::Morv
