/*
 * Implements the view that the host sizes, attaches, removes and releases. Host calls that touch
 * components hop to the message thread, while requests to the host's frame go the other way,
 * through mHostCalls. The component tree may be missing at first; attaching the view or asking for
 * a size constraint builds it, as does getSize when no size is known yet. Sizes flow both ways,
 * and mRootResizeInProgress tells whether the root or the host started a change. WatchWindow
 * compares the window's state with the last one seen and acts on differences only.
 */
#include "wrapperlib/src/editor/GUI/JucedBaseView.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <utility>

#include "basictools/CSingleton.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexUIBuilder.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/editor/GUI/ControllerEditor.h"
#include "wrapperlib/src/editor/GUI/X11EventPump.h"
#include "wrapperlib/src/model/Params/HostApplication.h"
#include "wrapperlib/src/model/Params/Preferences.h"

namespace Brenvik::WrapperLib
{
namespace
{

using JuceBrenvikLib::DeclarativeUI::ViewComp;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::tresult;

// Host kinds with their own answer to a view that resizes itself.
constexpr HostApplicationKind kJucedViewBitwig = HostApplicationKind::kBitwigStudio;
constexpr HostApplicationKind kJucedViewReaper = HostApplicationKind::kReaper;
// First and last kinds are the ends of inclusive ranges, so the tests below rely on the order of
// the enumerators: a kind added between two ends counts as part of that family.
constexpr HostApplicationKind kJucedViewFirstCubase = HostApplicationKind::kCubase4;
constexpr HostApplicationKind kJucedViewLastCubase = HostApplicationKind::kCubase;
constexpr HostApplicationKind kJucedViewFirstWavelab = HostApplicationKind::kWavelab5;
constexpr HostApplicationKind kJucedViewLastWavelab = HostApplicationKind::kWavelab;
// Key of the pending host-thread call that carries the window size.
constexpr int32_t kJucedViewResizeCall = 1;

// These hosts get no SetHostViewFrame call; ResizeHostToRoot sets the view's own bounds for them
// instead.
bool IsWavelabOrReaper(HostApplicationKind kind)
{
    return kind == kJucedViewReaper || (kind >= kJucedViewFirstWavelab && kind <= kJucedViewLastWavelab);
}

// A host call: its work runs on the message thread; what it throws is logged
// and answered with kResultFalse, never passed to the host.
template <typename Work> tresult RunJucedViewHostCall(const char* what, Work&& work)
{
    // The name in what only serves the log: a failure in onSize reads "JucedBaseView::onSize
    // failed: " and then the exception's text.
    try
    {
        return MessageThread::RunForHostCall(std::forward<Work>(work));
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, "JucedBaseView::", what, " failed: ", error.what());
    }
    catch (...)
    {
        BRENVIK_LOG("gui", kLogError, "JucedBaseView::", what, " failed");
    }
    return kResultFalse;
}

// The developer's copy list lives with the user's files: the bundle may be
// read-only.
std::string JucedViewXmlCopyListPath()
{
    const std::string folder =
        Preferences::GetUserFolder(CSingleton<Resources>::GetInstance()->GetProductName());
    // An unknown folder gives an empty path, not "tmp/xml_files.txt" relative to whatever
    // directory the host runs in. No separator is added, so the folder has to end with one:
    // "/home/u/Product/" becomes "/home/u/Product/tmp/xml_files.txt".
    return folder.empty() ? std::string() : folder + "tmp/xml_files.txt";
}

} // namespace

// A null root marks the tree as deferred: BuildDeferredTree makes it when the host first needs it.
// With a root given, the shown size is stored at once, so getSize can answer without the message
// thread.
JucedBaseView::JucedBaseView(BaseController* controller, Steinberg::ViewRect* rect,
                             JuceBrenvikLib::DeclarativeUI::UIBuilder* builder, JucedViewComp* root,
                             bool guiBuilt)
    : Steinberg::Vst::EditorView(controller, rect),
      BaseView(builder, root, guiBuilt, JucedViewXmlCopyListPath()), mController(controller),
      mComputerKeyboard(controller, *this), mTreeDeferred(root == nullptr)
{
    // A rectangle whose right lies left of its left edge has a negative width; it counts as 0.
    setSize(std::max(0, getRect().getWidth()), std::max(0, getRect().getHeight()));
    // The builder keeps a callback with a bare pointer to this view, which is why the destructor
    // replaces it with an empty one.
    if (builder != nullptr)
        builder->SetRebuildRequest([this] { RequestRebuild(); });
    if (root != nullptr)
    {
        OnShownSizeChanged(root->GetShownSize());
        mComputerKeyboard.FollowFocus();
    }
    // A view made and never shown tells the controller so once its maker
    // is done.
    juce::MessageManager::callAsync(
        [self = juce::Component::SafePointer<JucedBaseView>(this)]
        {
            // The view may be destroyed before this message is handled; the safe pointer is then
            // null.
            if (self != nullptr)
                self->WatchWindow();
        });
    // Building it may have opened the display: the host may lose that with
    // the view never shown.
    X11EventPump::WatchDisplay();
}

// Cuts the ties that still lead here: the builder's rebuild callback, the root's size timer and
// the calls waiting for the host's thread, whose lambdas hold this view. The root is left alone
// when it already belongs to another view.
JucedBaseView::~JucedBaseView()
{
    if (JuceBrenvikLib::DeclarativeUI::UIBuilder* builder = BaseView::GetUIBuilder())
        builder->SetRebuildRequest({});
    if (JucedViewComp* root = GetJucedRoot(); root != nullptr && root->GetBaseView() == this)
        root->CreateSizeUpdaterTimer(nullptr);
    mHostCalls->Clear();
}

Steinberg::uint32 PLUGIN_API JucedBaseView::release()
{
    // atomicAdd returns the count after the change: from 2 it gives 1 and the view lives on, from
    // 1 it gives 0 and the destruction below begins.
    if (Steinberg::FUnknownPrivate::atomicAdd(refCount, -1) != 0)
        return static_cast<Steinberg::uint32>(refCount);
    // Keeps the count far from zero while the view goes: an addRef and release pair made during
    // the destruction moves it to -999 and back to -1000, so the view is not deleted a second
    // time.
    refCount = -1000;
    // The host's thread lets go of its run loop; the components go on the
    // message thread.
    UseFrameRunLoop(nullptr);
    // No exception may reach the host from here, so a failed hop is logged and the call still
    // answers 0.
    try
    {
        MessageThread::RunForHostCall([this] { delete this; });
    }
    catch (...)
    {
        BRENVIK_LOG("gui", kLogError,
                    "JucedBaseView: the message thread stopped before the view was destroyed");
    }
    return 0;
}

tresult PLUGIN_API JucedBaseView::isPlatformTypeSupported(Steinberg::FIDString type)
{
    return type != nullptr && std::strcmp(type, kHostViewPlatformType) == 0 ? Steinberg::kResultTrue
                                                                            : kResultFalse;
}

// Refuses a null parent or a foreign window type on the calling thread, then does the rest on the
// message thread. The order there matters: the tree is built first, since the way of the first
// paint depends on its root, then the component enters the host's window, and only then is OpenGL
// set up, which needs that window.
tresult PLUGIN_API JucedBaseView::attached(void* parent, Steinberg::FIDString type)
{
    if (parent == nullptr)
    {
        BRENVIK_LOG("gui", kLogError, "JucedBaseView::attached called with a null parent.");
        return kResultFalse;
    }
    if (isPlatformTypeSupported(type) != Steinberg::kResultTrue)
    {
        BRENVIK_LOG("gui", kLogError, "JucedBaseView::attached called with unsupported type ",
                    type != nullptr ? type : "(null)");
        return kResultFalse;
    }
    return RunJucedViewHostCall(
        "attached",
        [&]
        {
            if (X11EventPump::IsDisplayLost())
            {
                BRENVIK_LOG("gui", kLogError, "JucedBaseView::attached: the X display went away");
                return kResultFalse;
            }
            BRENVIK_LOG("gui", kLogNotice, "In : JucedBaseView::attached");
            BuildDeferredTree();
            // A view attached a second time without removed in between leaves its old window
            // first.
            if (isOnDesktop())
                removeFromDesktop();
            setOpaque(true);
            setVisible(false);
            // Without a root there is nothing for OpenGL to draw, so software paints the first
            // frame at once.
            const FirstPaint first =
                GetRootView() != nullptr && JuceBrenvikLib::DeclarativeUI::ViewComp::IsOpenGLAllowed()
                    ? FirstPaint::kByOpenGL
                    : FirstPaint::kAtOnce;
            mParentView = AttachComponentToHostView(*this, parent, first);
            systemWindow = parent;
            attachedToParent();
            setVisible(true);
            if (ViewComp* root = GetRootView())
            {
                root->InitOpenGL();
                DisplayChanged();
                root->setVisible(true);
                // The recorded rectangle starts at the origin from here on, whatever position the
                // host gave earlier.
                setRect(Steinberg::ViewRect(0, 0, getWidth(), getHeight()));
                if (JucedViewComp* juced = GetJucedRoot())
                    juced->SetOptimizeRequested(true);
            }
            BRENVIK_LOG("gui", kLogNotice, "Out : JucedBaseView::attached");
            // Forced, because no resize of the root is under way at this point.
            if (IsStandaloneHostView())
                ResizeHostToRoot(true);
            WatchWindow();
            return kResultOk;
        });
}

tresult PLUGIN_API JucedBaseView::removed()
{
    return RunJucedViewHostCall("removed",
                                [&]
                                {
                                    if (ViewComp* root = GetRootView())
                                    {
                                        // OpenGL goes while the view still has its window;
                                        // detaching takes that window away.
                                        root->ReleaseOpenGL();
                                        root->setVisible(false);
                                    }
                                    setVisible(false);
                                    // The host destroys its window next.
                                    DetachComponentFromHostView(*this);
                                    mParentView = nullptr;
                                    systemWindow = nullptr;
                                    removedFromParent();
                                    // Tells the controller that the editor no longer shows, if it
                                    // did until now.
                                    WatchWindow();
                                    return kResultOk;
                                });
}

tresult PLUGIN_API JucedBaseView::getSize(Steinberg::ViewRect* size)
{
    if (size == nullptr)
        return kResultFalse;
    // Answers on the calling thread when the size is known, even while the message thread is busy.
    // Width and height share one 64-bit value, so one load never mixes an old width with a new
    // height. Zero means unknown and takes the slower way below.
    if (const uint64_t shown = mShownSize.load(); shown != 0)
    {
        *size = Steinberg::ViewRect(0, 0, static_cast<int32_t>(shown >> 32),
                                    static_cast<int32_t>(shown & 0xFFFFFFFFu));
        return kResultOk;
    }
    return RunJucedViewHostCall("getSize",
                                [&]
                                {
                                    // A host that asks the size shows the
                                    // view next.
                                    BuildDeferredTree();
                                    const ViewComp* root = GetRootView();
                                    if (root == nullptr)
                                        return kResultFalse;
                                    const juce::Point<int> shown = root->GetShownSize();
                                    *size = Steinberg::ViewRect(0, 0, shown.x, shown.y);
                                    return kResultOk;
                                });
}

// Packs the size for getSize, width in the upper half and height in the lower: 800 by 600 is
// stored as 800 << 32 | 600, and getSize takes out 800 with the shift and 600 with the mask. A
// size with a side of zero or less is stored as 0, which getSize reads as unknown.
void JucedBaseView::OnShownSizeChanged(juce::Point<int> shown)
{
    mShownSize = shown.x > 0 && shown.y > 0
                     ? static_cast<uint64_t>(shown.x) << 32 | static_cast<uint32_t>(shown.y)
                     : 0;
}

tresult PLUGIN_API JucedBaseView::onSize(Steinberg::ViewRect* newSize)
{
    // No size to apply is not an error: the host gets kResultOk and the view stays as it is.
    if (newSize == nullptr)
        return kResultOk;
    const Steinberg::ViewRect requested = *newSize;
    return RunJucedViewHostCall("onSize",
                                [&]
                                {
                                    setRect(requested);
                                    // The host places its window; the view
                                    // keeps its place inside it.
                                    setSize(std::max(0, requested.getWidth()),
                                            std::max(0, requested.getHeight()));
                                    return kResultOk;
                                });
}

tresult PLUGIN_API JucedBaseView::setFrame(Steinberg::IPlugFrame* frame)
{
    // The host's thread: the run loop is the host's.
    UseFrameRunLoop(frame);
    return RunJucedViewHostCall("setFrame",
                                [&]
                                {
                                    // The frame pointer is set on the message thread, where
                                    // ResizeHostToRoot checks it before asking for a new size.
                                    plugFrame = frame;
                                    if (ViewComp* root = GetRootView())
                                    {
                                        // With a frame in place the view takes the root's size
                                        // again, and the root lays out its children for it.
                                        const juce::Point<int> shown = root->GetShownSize();
                                        setSize(shown.x, shown.y);
                                        root->UpdateChildrenBounds();
                                    }
                                    return kResultOk;
                                });
}

// Has to run on the host's own thread, since a new frame makes the calling thread the one that
// later calls are sent to. The controller's own host calls follow the same run loop. A null frame
// drops the pending resize and detaches both from the loop.
void JucedBaseView::UseFrameRunLoop(Steinberg::IPlugFrame* frame)
{
    if (frame != nullptr)
        mHostCalls->TakeCallingThreadAsHostThread();
    else
        // Requests for the old frame are void.
        mHostCalls->Cancel(kJucedViewResizeCall);
    mHostCalls->SetFrameRunLoop(frame);
    if (mController != nullptr)
        mController->GetHostThreadCalls().SetFrameRunLoop(frame);
}

tresult PLUGIN_API JucedBaseView::checkSizeConstraint(Steinberg::ViewRect* rect)
{
    if (rect == nullptr)
        return kResultFalse;
    return RunJucedViewHostCall("checkSizeConstraint",
                                [&]
                                {
                                    BuildDeferredTree();
                                    const ViewComp* root = GetRootView();
                                    if (root == nullptr)
                                        return kResultFalse;
                                    // The nearest size the editor shows
                                    // whole: its own.
                                    const juce::Point<int> shown = root->GetShownSize();
                                    // Only the right and bottom edges move. A proposal with left
                                    // 10 and top 20 for an editor of 800 by 600 comes back with
                                    // right 810 and bottom 620.
                                    rect->right = rect->left + shown.x;
                                    rect->bottom = rect->top + shown.y;
                                    return kResultOk;
                                });
}

void JucedBaseView::BuildDeferredTree()
{
    // The exchange comes first, so the flag is cleared by the first call whatever follows: a build
    // that fails is not tried again at the next host call.
    if (!std::exchange(mTreeDeferred, false) || GetRootView() != nullptr || mController == nullptr)
        return;
    // The toolkit's desktop comes with the editor, not with a view the host
    // only probes: making it runs the toolkit's settings queries as child
    // processes, forked from the host's whole process, which then pays a
    // page fault for each page it writes again (all of them at its exit).
    mComputerKeyboard.FollowFocus();
    try
    {
        // The controller may have no editor; the view then stays without a root, and getSize and
        // checkSizeConstraint answer kResultFalse.
        if (ControllerEditor* editor = ControllerEditor::Of(*mController))
            editor->BuildTreeForView(*this);
    }
    catch (const std::exception& error)
    {
        // The view shows the load-error panel.
        BRENVIK_LOG("gui", kLogError, "JucedBaseView: building the editor failed: ", error.what());
    }
    catch (...)
    {
        BRENVIK_LOG("gui", kLogError, "JucedBaseView: building the editor failed");
    }
}

void JucedBaseView::UpdateChildrenBounds()
{
    BaseView::UpdateChildrenBounds();
    // While the root changes its own size the host has to follow; otherwise the host set the size
    // and the root has to fit. Without this split, each side would answer the other's change with
    // one of its own.
    if (mRootResizeInProgress)
        ResizeHostToRoot(false);
    else if (ViewComp* root = GetRootView())
        // A size the host imposes: the editor is scaled to show whole in it,
        // never cropped; the margins take the editor's background.
        root->FitInto(getLocalBounds());
}

// Asks the host for a window as large as the root, then moves the view itself for the hosts that
// need it. Unless forced, it acts only during a resize that the root started. Without a frame the
// request and those moves are skipped.
void JucedBaseView::ResizeHostToRoot(bool force)
{
    if (!mRootResizeInProgress && !force)
        return;
    ViewComp* root = GetRootView();
    if (root == nullptr)
        return;
    // In this view's coordinates, so that a zoom transform on the root counts.
    const juce::Rectangle<int> area = getLocalArea(root, root->getLocalBounds());
    const int width = area.getWidth();
    const int height = area.getHeight();
    const HostApplicationKind kind =
        mController != nullptr ? mController->GetHostApplication() : HostApplicationKind::kUnknownHost;

    // Before the view has a window of its own, the parent kept by attached stands in; with
    // neither, the step is skipped.
    void* native = getPeer() != nullptr ? getPeer()->getNativeHandle() : mParentView;
    if (native != nullptr && kind != kJucedViewBitwig && !IsWavelabOrReaper(kind))
        SetHostViewFrame(native, *this, width, height);

    if (plugFrame == nullptr)
        return;
    // Read before the request goes out: the host may answer it with onSize, which replaces this
    // rectangle, and the Bitwig case below needs the height from before.
    const int oldHeight = getRect().getHeight();
    const std::string wrapper = mController != nullptr ? mController->GetHostName() : std::string();
    // The frame is the host's: call it on the host's thread.
    mHostCalls->Call(kJucedViewResizeCall,
                     [this, width, height, kind, wrapper]
                     {
                         // Read again here, as the call may run later than it was made and the
                         // frame may be gone by then. Width, height, kind and name are captured by
                         // value for the same reason.
                         Steinberg::IPlugFrame* frame = plugFrame;
                         if (frame == nullptr)
                             return;
                         Steinberg::ViewRect request(0, 0, width, height);
                         const tresult answer = frame->resizeView(this, &request);
                         // Cubase behind the VST2 wrapper may refuse the request; the view then
                         // takes the new size by itself, as if the host had sent it.
                         if (answer == kResultFalse && kind >= kJucedViewFirstCubase &&
                             kind <= kJucedViewLastCubase && wrapper == kVst2WrapperHostName)
                             onSize(&request);
                     });

    if (IsWavelabOrReaper(kind))
    {
        if (JucedViewComp* juced = GetJucedRoot(); juced != nullptr && wrapper == kAuWrapperHostName)
            juced->SetRepaintAlways(true);
        setBounds(0, 0, width, height);
    }
    else if (kind == kJucedViewBitwig)
    {
        // Keeps the bottom edge in place: going from a height of 600 to 500 puts the top at 100,
        // and going to 700 puts it at -100. This applies only when the executable's path contains
        // the folder name searched for.
        const std::string path =
            juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName().toStdString();
        if (path.size() >= 19 && path.find("Application Support") != std::string::npos)
            setBounds(0, oldHeight - height, width, height);
    }
}

// Replaces the whole component tree and returns 1 if the new GUI loaded, otherwise 0. Whatever
// points into the old tree lets go first: the browser, the tooltips, this view's root and the slot
// views. Then the GUI is loaded, and the new root is put in place, sized and given OpenGL.
int32_t JucedBaseView::RebuildGui()
{
    if (mController == nullptr || mController->GetPresetManager() == nullptr)
        return 0;
    // The macro mappings hold back the slot parameters' changes while the
    // tree is rebuilt, and show them all again on the new one. A rebuild
    // inside a slot's build leaves that to the outer one.
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    SlotParameters::Slots& slots = mController->GetParameters().GetSlots(false);
    // Ends the hold in its destructor, so the mappings come back on each way out, including the
    // exception for a missing browser. It does nothing while slot is null, which is the case when
    // an outer build already holds them.
    struct MappingRefresh
    {
        ParamMappingMgr& mappings;
        ControllerSlot* slot = nullptr;
        ~MappingRefresh()
        {
            if (slot == nullptr)
                return;
            // Cleared before the refresh, which is to show the changes held back until now.
            slot->mBuildingUI = false;
            mappings.RefreshAllMappings(false);
        }
    } refresh{mappings};
    if (std::none_of(slots.begin(), slots.end(), [](const ControllerSlot& slot) { return slot.mBuildingUI; }))
    {
        // The first slot's flag stands for the whole rebuild: a nested call finds it set and
        // leaves the mappings alone.
        refresh.slot = &slots[0];
        slots[0].mBuildingUI = true;
        mappings.RefreshAllMappings(true);
    }
    JuceBrenvikLib::PresetBrowserController* browser =
        mController->GetPresetManager()->GetBrowserController();
    if (browser == nullptr)
        throw std::runtime_error(BaseController::kNoBrowser);
    // Nothing of the browser may point into the tree that goes.
    browser->SetViewAttached(false);
    if (auto* store = dynamic_cast<JuceBrenvikLib::SoundStoreController*>(browser))
        store->ResetBrowsingState();

    if (JuceBrenvikLib::DeclarativeUI::UIBuilder* builder = BaseView::GetUIBuilder())
        if (JuceBrenvikLib::ParamTooltipManager* tooltips = builder->GetParamTooltipManager())
            tooltips->HideTooltip(50);
    // The old tree goes with the GUI loading: forget it first.
    SetRootView(nullptr);
    // Covers slots 1 and 2; the loop leaves slot 0 out.
    for (uint32_t slot = 1; slot < 3; ++slot)
        mController->GetEditorLink().DropSlotView(slot);
    const bool loaded = mController->GetEditorLink().LoadGui(false);

    // The keyboard's screens are built over the browser's lists again, and
    // the keyboard, with screens of its own or not, shows where the browser
    // stands.
    if (OutputHWManager* hardware = mController->GetHardwareControls().GetOutputHWManager();
        hardware != nullptr && hardware->BuildSysexBrowser("", /*rebuild=*/true))
        hardware->RefreshBrowserDisplay(true);

    // The root is fetched anew from the editor, because loading has replaced it. It may be null,
    // and the view then goes without one.
    const ControllerEditor* editor = ControllerEditor::Of(*mController);
    JucedViewComp* root = editor != nullptr ? editor->GetViewComponent() : nullptr;
    SetRootView(root);
    if (root != nullptr)
    {
        ResizeHostToRoot(true);
        root->InitOpenGL();
        // The new root knows nothing of the standalone host, so it is told what AttachListener
        // recorded.
        root->mSetAudioSettingsEnabled(mStandaloneHostAttached ? 1 : 0);
    }
    return loaded ? 1 : 0;
}

bool JucedBaseView::Rebuild()
{
    return mController != nullptr && mController->GetEditorLink().RebuildGui() != 0;
}

// Called from many places, often several times for one change. Each exchange stores the new state
// and returns the old one, so the controller hears of a change once and repeated calls do nothing
// more. Exceptions are logged here, since callers such as visibilityChanged run inside the
// toolkit's callbacks.
void JucedBaseView::WatchWindow()
{
    try
    {
        const bool showing = IsShowingOnScreen(*this);
        if (mVisible.exchange(showing, std::memory_order_acq_rel) != showing && mController != nullptr)
            mController->GetEditorLink().SetGuiVisible(showing);
        // The keyboard gone to another window takes the tooltip with it.
        const bool inKey = IsInKeyWindow(*this);
        // Acts only on the step from having the keyboard to losing it; gaining it hides nothing.
        if (mKeyWindow.exchange(inKey, std::memory_order_acq_rel) != inKey && !inKey)
            HideTooltips();
        // The round trips above may leave events in Xlib's queue; the message
        // loop looks after this wake.
    }
    catch (const std::exception& error)
    {
        JuceBrenvikLib::DeclarativeUI::LogCallbackException("JucedBaseView::WatchWindow", error.what());
    }
    catch (...)
    {
        JuceBrenvikLib::DeclarativeUI::LogCallbackException("JucedBaseView::WatchWindow",
                                                            "unknown exception");
    }
}

void JucedBaseView::HideTooltips()
{
    JuceBrenvikLib::DeclarativeUI::UIBuilder* builder = BaseView::GetUIBuilder();
    if (builder == nullptr)
        return;
    if (JuceBrenvikLib::ParamTooltipManager* tooltips = builder->GetParamTooltipManager())
        tooltips->HideTooltip(JuceBrenvikLib::ParamTooltipManager::kHideDelayMs);
    if (JuceBrenvikLib::TextTooltipManager* tooltips = builder->GetTextTooltipManager())
        tooltips->HideTooltip(JuceBrenvikLib::TextTooltipManager::kHideDelayMs);
}

void JucedBaseView::visibilityChanged()
{
    WatchWindow();
}

void JucedBaseView::parentHierarchyChanged()
{
    WatchWindow();
}

void JucedBaseView::focusGained(FocusChangeType cause)
{
    SmartComponent::focusGained(cause);
    WatchWindow();
}

void JucedBaseView::parentSizeChanged()
{
    // Only asks the root for a check; no size is changed inside this callback.
    if (JucedViewComp* root = GetJucedRoot())
        root->RequestSizeCheck();
}

void JucedBaseView::ShowAboutPanel()
{
    if (JuceBrenvikLib::DeclarativeUI::UIBuilder* builder = BaseView::GetUIBuilder())
        builder->OpenAboutBox();
}

bool JucedBaseView::IsStandaloneHostView() const
{
    // A view without a controller does not count as standalone.
    return mController != nullptr && mController->GetHostName() == kStandaloneHostName;
}

// A null sink is passed on to the base class and changes nothing else here. With a sink and a
// root, the audio settings are enabled, and the flag lets RebuildGui do the same for the next
// root.
void JucedBaseView::AttachListener(JuceBrenvikLib::StandaloneHostSink* sink)
{
    StandaloneHostNotifier::AttachListener(sink);
    if (sink == nullptr)
        return;
    if (JucedViewComp* root = GetJucedRoot())
    {
        mStandaloneHostAttached = true;
        root->mSetAudioSettingsEnabled(1);
    }
}

// Null both when there is no root and when the root is of another type, so callers need a single
// check.
JucedViewComp* JucedBaseView::GetJucedRoot() const
{
    return dynamic_cast<JucedViewComp*>(GetRootView());
}

} // namespace Brenvik::WrapperLib
