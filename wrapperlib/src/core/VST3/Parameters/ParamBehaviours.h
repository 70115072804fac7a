#pragma once

#include <string>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik::WrapperLib
{

class BaseController;
struct ActionsContext;
struct SlotData;

// The parameter behaviours a slot's actions file declares, built into the
// slot's record. The product's own behaviours come from the controller's
// CreateProductAction.
class ParamBehaviours
{
public:
    explicit ParamBehaviours(BaseController& controller) : mController(controller) {}
    virtual ~ParamBehaviours() = default;
    ParamBehaviours(const ParamBehaviours&) = delete;
    ParamBehaviours& operator=(const ParamBehaviours&) = delete;

    // The behaviours of the slot's actions file (slot 0: the plug-in's, the
    // others: baseName's). Errors are logged and thrown again.
    void CreateAndAddAllParamActions(const SlotData& slotData, const std::string& baseName);
    // Builds the behaviour one child element of an actions file declares:
    // "constants" is skipped, "xmlfile_actions" reads the named file of
    // folder in its place, a tag of the behaviour classes builds that
    // behaviour and any other tag asks the product. Errors are exceptions:
    // "Unknown action: " and the tag for a tag nobody knows.
    virtual void BuildActionsNode(const SlotData& slotData, const XmlNode* element, ActionsContext& context,
                                  const std::string& folder);

private:
    // "xmlfile_actions": the children of the named file's root, built as
    // if they stood in place of element.
    // Builds every child of root as the UI builder's walk hands them over,
    // its "if", "for" and "with" expanded ("array" and "replace" refused).
    void BuildActionsChildren(const SlotData& slotData, const XmlNode* root, ActionsContext& context,
                              const std::string& folder);
    void IncludeActionsFile(const SlotData& slotData, const XmlNode* element, ActionsContext& context,
                            const std::string& folder);

    BaseController& mController;
};

} // namespace Brenvik::WrapperLib
