#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
#include "jucebrenviklib/src/model/actions/Signals.h"

namespace Brenvik::WrapperLib
{

class BaseController;
class OutputHWManager;
class SysexComponent;
class SysexScreenTree;
class SysexShared;

// An object of the "actions" part of a controller screen file (tab group,
// connection): named signals and slots like a component's.
class ISysexAction : public JuceBrenvikLib::Signals, public JuceBrenvikLib::Slots
{
public:
    ~ISysexAction() override = default;
    // Called once after the whole tree and every action are built.
    virtual void OnBuildComplete(SysexShared& shared);
};

// Turns the elements of a controller screen file into objects: the kinds of
// components and of actions belong to the screens, not to the builder.
class ISysexScreenKinds
{
public:
    virtual ~ISysexScreenKinds() = default;
    // A new component called name for the element (whose name is the kind),
    // or null when the element gives none; throws CException for a kind it
    // does not know.
    virtual std::unique_ptr<SysexComponent> CreateComponent(const XmlNode& element, const std::string& name,
                                                            SysexShared& shared) = 0;
    // Builds the action element into shared (actions, ownedActions and the
    // name tables).
    virtual void BuildAction(const XmlNode& element, SysexShared& shared) = 0;
};

// What the controller screen builder and the components share during one
// build: the file's constants and the components and actions by name.
class SysexShared : public JuceBrenvikLib::BasicShared
{
public:
    SysexShared() = default;
    ~SysexShared() override;

    // Throws CException when name is neither a component nor an action.
    JuceBrenvikLib::Signals* GetSignals(const std::string& name) override;
    JuceBrenvikLib::Slots* GetSlots(const std::string& name) override;

    // Registers object under name in the signal and slot tables (taking the
    // name over from a component there). A second component or action of a
    // name is refused (false); a refused action stays owned, unnamed.
    bool RegisterComponent(const std::string& name, SysexComponent& component);
    bool RegisterAction(const std::string& name, std::unique_ptr<ISysexAction> action);

    std::map<std::string, SysexComponent*> components;
    std::map<std::string, ISysexAction*> actions;
    std::map<std::string, JuceBrenvikLib::Signals*> signalSources;
    std::map<std::string, JuceBrenvikLib::Slots*> slotTargets;
    std::vector<std::unique_ptr<ISysexAction>> ownedActions;
    OutputHWManager* manager = nullptr;
    BaseController* controller = nullptr;
    SysexComponent* root = nullptr;
    // The tree being built; the controller browser registers itself there.
    SysexScreenTree* tree = nullptr;
};

} // namespace Brenvik::WrapperLib
