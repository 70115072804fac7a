#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include <juce_events/juce_events.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ViewComp.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

class UIBuilder;

// The component an editor window shows: it holds the root view that the
// builder filled, paints the load-error panel over it when the build failed,
// and rebuilds the whole tree on request, a little later. The editor view of
// the plug-in derives from it. Message thread only.
class BaseView : public SmartComponent, public IBaseView
{
public:
    static constexpr const char* kComponentName = "JUCE_BASE_VIEW";
    // A rebuild waits this long, so that the caller that asked for it (a
    // menu, a key, the widget editor) returns before its tree goes.
    static constexpr int kRebuildDelayMs = 200;
    // Bounds on the developer's copy list, which is outside input.
    static constexpr size_t kXmlCopyListMaxBytes = 1u << 20;

    // Source file -> destination files, from "xml_files.txt".
    using XmlCopyList = std::map<std::string, std::set<std::string>>;

    // Performs a requested rebuild on its first tick.
    class RebuildHelper : public juce::Timer
    {
    public:
        void SetView(BaseView* view) { mView = view; }
        BaseView* GetView() const { return mView; }
        void timerCallback() override;

    private:
        BaseView* mView = nullptr;
    };

    // None of the pointers is owned; the builder's base view becomes this
    // one. xmlCopyListPath names the developer's "xml_files.txt" (may be
    // empty or missing).
    BaseView(UIBuilder* builder, ViewComp* root, bool guiLoaded, const std::string& xmlCopyListPath = {});
    ~BaseView() override;

    // IBaseView.
    juce::Component& GetBaseViewComponent() override { return *this; }
    UIBuilder* GetUIBuilder() const override { return mBuilder; }
    void SetGuiLoaded(bool loaded) override;
    bool IsOpenGLRenderingAllowed() override { return true; }
    void SetOpenGLVersion(const std::string& version) override { mOpenGLVersion = version; }
    void OnScaleChanged() override { DisplayChanged(); }

    bool IsGuiLoaded() const { return mGuiLoaded; }
    const std::string& GetOpenGLVersion() const { return mOpenGLVersion; }
    ViewComp* GetRootView() const { return mRootView; }
    void SetRootView(ViewComp* root)
    {
        mRootView = root;
        OnShownSizeChanged(root != nullptr ? root->GetShownSize() : juce::Point<int>());
    }
    void SetUIBuilder(UIBuilder* builder) { mBuilder = builder; }

    // Replaces the tree from the view XML; the base class has none to
    // rebuild and answers false.
    virtual bool Rebuild() { return false; }
    // Whether the editor shows on screen; the editor view knows its window.
    virtual bool IsGuiVisible() { return true; }
    // The tree moved to another display or scale: the root follows and the
    // view repaints.
    virtual void DisplayChanged();

    // Copies the XML files, announces the rebuild ("GuiWillRebuild") and
    // starts the rebuild timer; requests within the delay make one rebuild.
    void RequestRebuild();
    RebuildHelper& GetRebuildHelper() { return mRebuildHelper; }

    // Reads a copy list: lines "source;destination", others skipped. A read
    // error is logged and keeps what was read.
    static XmlCopyList ReadXmlCopyList(const std::string& path);
    const XmlCopyList& GetXmlCopyList() const { return mXmlCopyList; }
    // Copies each source over each of its destinations; a destination is
    // replaced only once the copy is complete. Failures are logged per
    // destination.
    void CopyXmlFiles();

    // The load-error panel lies over the (partial) tree.
    void paintOverChildren(juce::Graphics& g) override;
    // Where the root does not reach (a size the host imposed), the editor's
    // background.
    void DrawBackground(juce::Graphics& g) override;

private:
    // The whole view, in the OpenGL frame's image when one shows it.
    void RepaintWithTree();

    XmlCopyList mXmlCopyList;
    ViewComp* mRootView;
    UIBuilder* mBuilder;
    bool mGuiLoaded;
    std::string mOpenGLVersion;
    RebuildHelper mRebuildHelper;
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
