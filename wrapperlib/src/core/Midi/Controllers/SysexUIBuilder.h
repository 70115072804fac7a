#pragma once

#include <functional>
#include <memory>
#include <string>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik::WrapperLib
{

class BaseController;
class ISysexScreenKinds;
class OutputHWManager;
class SysexComponent;
class SysexShared;

// The screen tree of a controller whose screens the plug-in composes, built
// from the definition file named after the controller. Message thread only.
class SysexScreenTree
{
public:
    // Gives the full path of a resource file; true when found.
    using FileFinder = std::function<bool(const std::string& relativePath, std::string& fullPath)>;

    // Without a finder the resource folders are searched.
    explicit SysexScreenTree(ISysexScreenKinds& kinds, FileFinder finder = {});
    ~SysexScreenTree();
    SysexScreenTree(const SysexScreenTree&) = delete;
    SysexScreenTree& operator=(const SysexScreenTree&) = delete;

    // Builds or rebuilds the tree for the controller name (with force and an
    // empty name: the current root's name). False when a definition file
    // could not be built into a tree with a controller browser; the error is
    // logged and kept in LastError, and no tree is left.
    bool Build(const std::string& name, bool force);

    // Called by the controller browser's constructor during a build.
    void SetBrowser(SysexComponent* browser) { mBrowser = browser; }

    SysexComponent* Root() const { return mRoot.get(); }
    SysexShared* Shared() const { return mShared.get(); }
    SysexComponent* Browser() const { return mBrowser; }
    const std::string& LastError() const { return mLastError; }

    // Set by the owner before building: the builder hands them to the
    // components through the shared tables.
    OutputHWManager* manager = nullptr;
    BaseController* controller = nullptr;

private:
    void BuildFromFile(const std::string& name, const std::string& path);
    void Fail(const std::string& message);

    ISysexScreenKinds& mKinds;
    FileFinder mFinder;
    std::unique_ptr<SysexShared> mShared;
    std::unique_ptr<SysexComponent> mRoot;
    SysexComponent* mBrowser = nullptr;
    std::string mLastError;
};

namespace SysexUIBuilder
{

// The definition file of the controller name inside the resources; empty
// for a name that could leave the folder ("/", "\" or "..").
std::string DefinitionPath(const std::string& controllerName);

// Reads the constants, the components and the actions of a parsed file's
// "rootnode" into shared, below shared.root. Every definition error throws
// CException and ends the build.
void BuildSysexBrowserFromXML(const XmlNode& rootNode, SysexShared& shared, ISysexScreenKinds& kinds);
void BuildConstantsNode(const XmlNode& rootNode, SysexShared& shared);
// Each element, named by its required "title", is attached to its parent
// and given its common attributes before its name is registered (a name
// used twice throws) and before its children are built.
void BuildSysexComponentsNode(const XmlNode& rootNode, SysexShared& shared, ISysexScreenKinds& kinds);
// "actions" nests, "connect" and "multi_connect" connect names already
// built; every other element is the kinds' (tab groups).
void BuildActionsNode(const XmlNode& rootNode, SysexShared& shared, ISysexScreenKinds& kinds);

// "text", "color" and "hide" of node applied to component.
void ApplyCommonAttributes(const XmlNode& node, SysexComponent& component, SysexShared& shared);

// Hands every child element of node to callback in document order, with
// "if" and "for" expanded in their place.
void ForEachChildNode(const XmlNode& node, SysexShared& shared,
                      const std::function<void(const XmlNode&)>& callback);

} // namespace SysexUIBuilder

} // namespace Brenvik::WrapperLib
