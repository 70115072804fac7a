#include "wrapperlib/src/editor/GUI/ControllerEditor.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "basictools/CSingleton.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/ViewLayoutNames.h"
#include "jucebrenviklib/src/model/debug/IPerformanceManager.h"
#include "jucebrenviklib/src/model/debug/ScopedTimer.h"
#include "jucebrenviklib/src/toolkit/debug/gui/DebugController.h"
#include "jucebrenviklib/src/toolkit/dialogs/IMessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessageManager.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/SampleMissingPopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/GUI/ControllerConstants.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/core/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/core/VST3/ControllerLog.h"
#include "wrapperlib/src/core/VST3/Presets/MissingPresetManager.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/actions/SamplesManager.h"
#include "wrapperlib/src/editor/GUI/JuceGuiInstances.h"
#include "wrapperlib/src/editor/GUI/JucedBaseView.h"
#include "wrapperlib/src/editor/GUI/JucedGuiParamController.h"
#include "wrapperlib/src/editor/GUI/JucedUIBuilder.h"
#include "wrapperlib/src/editor/GUI/JucedViewComp.h"
#include "wrapperlib/src/editor/GUI/X11EventPump.h"
#include "wrapperlib/src/editor/GUI/X11FocusRegain.h"
#include "wrapperlib/src/model/Params/HostApplication.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

using JuceBrenvikLib::DeclarativeUI::UIBuilder;

constexpr int32_t kGuiInternalGuiSize = 6;
constexpr int32_t kGuiReservedPluginHostType = 15;
// The host kind as "PluginHostType" holds it: the 32-bit float nearest 1/47.
constexpr float kGuiHostKindStep = 0.021276595f;
constexpr uint32_t kGuiBuildStrictNames = 2;
constexpr uint32_t kGuiBuildCaseCheck = 4;
// How often the loaded editor asks for the keyboard until it has it.
constexpr int kEditorFocusPeriodMs = 50;
constexpr const char* kGuiSizePreference = "GUI Size";
constexpr const char* kSoftwareRenderingVariable = "MORV_SOFTWARE_RENDERING";

// Taken when the plug-in's static data is set up: the first editor reports
// its time since the load.
const std::chrono::steady_clock::time_point kGuiLoadTime = std::chrono::steady_clock::now();
bool sGuiFirstViewMade = false;

constexpr const char* kPortMessageTitle = "Information";

// JUCE components and timers belong to the message thread.
template <typename T> void DeleteOnMessageThread(T* object)
{
    if (object == nullptr)
        return;
    if (MessageThread::IsRunning() && !MessageThread::IsMessageThread())
    {
        try
        {
            MessageThread::CallSync([object] { delete object; });
            return;
        }
        catch (...)
        {
            // The loop stopped before the deletion ran: nothing else can
            // reach the object any more.
        }
    }
    delete object;
}

// Set while slot 0's editor is being made or rebuilt, cleared on every exit.
class ViewBusyScope
{
public:
    // The macro mappings hold back the slot parameters' changes while the
    // editor is made, and show them all on the new widgets afterwards.
    explicit ViewBusyScope(BaseController& controller) : mController(controller)
    {
        mController.GetEditorLink().SetViewBusy(0, true);
        mController.GetParameters().GetSlot(0, /*live=*/false).mBuildingUI = true;
        mController.GetParamMappingMgr().RefreshAllMappings(true);
    }
    ~ViewBusyScope()
    {
        mController.GetEditorLink().SetViewBusy(0, /*busy=*/false);
        bool building = false;
        for (ControllerSlot& slot : mController.GetParameters().GetSlots(false))
            building = std::exchange(slot.mBuildingUI, false) || building;
        if (building)
            mController.GetParamMappingMgr().RefreshAllMappings(false);
    }
    ViewBusyScope(const ViewBusyScope&) = delete;
    ViewBusyScope& operator=(const ViewBusyScope&) = delete;

private:
    BaseController& mController;
};

} // namespace

void EditorObjectDeleter::operator()(JucedViewComp* component) const
{
    DeleteOnMessageThread(component);
}

void EditorObjectDeleter::operator()(JucedUIBuilder* builder) const
{
    DeleteOnMessageThread(builder);
}

ControllerEditor::ControllerEditor(BaseController& controller) : mController(controller)
{
}

ControllerEditor::~ControllerEditor() = default;

ControllerEditor* ControllerEditor::Of(const BaseController& controller)
{
    return dynamic_cast<ControllerEditor*>(controller.GetEditorLink().GetEditor());
}

void ControllerEditor::RegisterToolkitUser()
{
    JuceGuiInstances::RegisterJuceGuiInstance(&mController);
    // The toolkit may open its display connection with no editor ever
    // shown; its loss must not end the host either.
    MessageThread::RunForHostCall([] { X11EventPump::WatchDisplay(); });
}

void ControllerEditor::ReleaseToolkitUser()
{
    JuceGuiInstances::ReleaseJuceGuiInstance(&mController);
}

Steinberg::IPlugView* ControllerEditor::CreateView()
{
    JucedBaseView* view = CreateEditorView();
    return view != nullptr ? static_cast<Steinberg::IPlugView*>(view) : nullptr;
}

void ControllerEditor::ShowAboutPanel()
{
    if (mPlugView != nullptr)
        mPlugView->ShowAboutPanel();
}

void ControllerEditor::NotifyStandaloneHost(int32_t type)
{
    if (mPlugView != nullptr)
        mPlugView->Notify(type, nullptr, 0);
}

JucedBaseView* ControllerEditor::CreateEditorView()
{
    // OpenGL painting unless software painting is asked for (exact pictures
    // that do not depend on the GL driver, hosts without GL); read at each
    // view, so that one process can open the editor in both paintings.
    const char* software = std::getenv(kSoftwareRenderingVariable);
    JuceBrenvikLib::DeclarativeUI::ViewComp::SetOpenGLAllowed(software == nullptr || *software != '1');
    const JuceBrenvikLib::Performance::ScopedTimer timer("BaseController::createView",
                                                         mController.GetPerformanceManager(), 2);
    const ViewBusyScope busy(mController);
    TraceScopeIn("init", BaseController::kSourceName, 5050, "createView");

    // Hosts ask every instance for a view they never show (to learn that
    // there is an editor): the tree is built once a host shows it or asks
    // its size, not here.
    const bool treeBuilt = mViewComponent != nullptr && GetUIBuilder(0) != nullptr;
    JucedBaseView* view = nullptr;
    try
    {
        // The builders work with the wrapper's own preset manager only:
        // without it no editor can be made.
        if (!treeBuilt && mController.GetPresetManager() == nullptr)
            throw MissingPresetManager();
        JucedViewComp* root = treeBuilt ? mViewComponent.get() : nullptr;
        const juce::Point<int> shown = root != nullptr ? root->GetShownSize() : juce::Point<int>();
        Steinberg::ViewRect rect(0, 0, shown.x, shown.y);
        view = new JucedBaseView(&mController, &rect, root != nullptr ? GetUIBuilder(0) : nullptr, root,
                                 treeBuilt);
        mPlugView = view;
        if (treeBuilt)
            ShowTreeInView(*view);
        mController.GetTasks().RunMidiTasks();
        // The host's keyboard shows the whole layout once the editor is up.
        if (mController.GetNKSHostNotifier().IsHostAttached())
            mController.GetHardwareControls().StartNKSColorUpdaterTimer();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("internal", kLogError, "exception caught when creating view :", error.what());
    }
    catch (...)
    {
        BRENVIK_LOG("internal", kLogError, "non std exception caught when creating view");
    }

    if (view == nullptr)
    {
        BRENVIK_LOG("gui", kLogError, "gui not loaded");
        return nullptr;
    }
    TraceScopeOut("init", BaseController::kSourceName, 5123, "createView");
    if (const std::optional<uint32_t> hostType =
            mController.GetParameters().GetReservedInternalParamId(kGuiReservedPluginHostType, 0);
        hostType && mController.GetParameters().GetParameter(*hostType) != nullptr)
    {
        ParamValue value(static_cast<float>(ToCode(mController.GetHostApplication())) * kGuiHostKindStep);
        mController.GetParameters().SetParamValueFromSource(ParamSource::kController, *hostType, value);
    }
    JuceBrenvikLib::Performance::IPerformanceManager* performance = mController.GetPerformanceManager();
    if (!sGuiFirstViewMade && performance != nullptr)
    {
        const auto elapsed = std::chrono::steady_clock::now() - kGuiLoadTime;
        performance->SetNamedDataPoint(
            "First CreateView finished", "s",
            static_cast<float>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() * 1e-9));
        sGuiFirstViewMade = true;
    }
    return view;
}

bool ControllerEditor::BuildTreeForView(JucedBaseView& view)
{
    if (mTreeReleased)
        return false;
    const ViewBusyScope busy(mController);
    // The view shows the sound as the engine last reported it (its spread,
    // say) from its first paint, not from the reports' next turn.
    if (ProcessDataManager* processData = mController.GetProcessDataManager())
        processData->timerCallback();
    bool built = mViewComponent != nullptr && GetUIBuilder(0) != nullptr;
    if (!built)
    {
        const JuceBrenvikLib::Performance::ScopedTimer timer("BaseController::LoadGui",
                                                             mController.GetPerformanceManager(), 2);
        JuceGuiInstances::InstallLookAndFeel();
        // The view takes the new tree as a new view does, not as a rebuild of
        // the current one.
        JucedBaseView* const current = std::exchange(mPlugView, nullptr);
        try
        {
            built = LoadGui(false);
        }
        catch (...)
        {
            mPlugView = current;
            throw;
        }
        mPlugView = current;
    }
    JucedViewComp* root = mViewComponent.get();
    JucedUIBuilder* builder = GetUIBuilder(0);
    if (root == nullptr || builder == nullptr)
        return false;
    // The view the host shows is the current one.
    mPlugView = &view;
    view.SetUIBuilder(builder);
    builder->SetRebuildRequest([shown = &view] { shown->RequestRebuild(); });
    view.SetRootView(root);
    view.SetGuiLoaded(built);
    ShowTreeInView(view);
    return true;
}

void ControllerEditor::ShowTreeInView(JucedBaseView& view)
{
    JucedViewComp* root = mViewComponent.get();
    // The root is placed in the view and reports a failed build there.
    if (root != nullptr)
        root->CreateSizeUpdaterTimer(&view);

    float size = 0.0f;
    const std::optional<uint32_t> sizeId =
        mController.GetParameters().GetInternalParamId(kGuiInternalGuiSize, 0);
    if (mController.GetParameters()
            .GetSlot(0, /*live=*/false)
            .mPreferences.GetGuiValue(kGuiSizePreference, size))
    {
        if (sizeId && mController.GetParameters().GetParameter(*sizeId) != nullptr)
        {
            ParamValue value(size);
            mController.GetParameters().SetParamValueFromSource(ParamSource::kController, *sizeId, value);
        }
    }
    else if (JucedUIBuilder* builder = GetUIBuilder(0))
    {
        builder->Resolutions().SelectResolutionForScreen();
    }
    mController.GetInstruments().RefreshSlotParameters(0, ParamSource::kController);
    if (root != nullptr)
        root->PropagateSize();
    // A host that set up a rate the engine refuses mostly did so before the
    // editor was open: the editor says so when it shows.
    if (!mController.GetMessages().IsSampleRateSupported())
    {
        try
        {
            ShowUnsupportedRateNotice();
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG("gui", kLogError, "Unsupported sample rate not shown: ", error.what());
        }
    }
}

bool ControllerEditor::LoadGui(bool checkResourceNameCase)
{
    mController.GetParameters().GetSlot(0, false).mPreferences.Load();
    // An open debug window goes with the old tree and comes back where it was.
    std::optional<juce::Rectangle<int>> debugWindowBounds;
    if (const JucedUIBuilder* previous = GetUIBuilder(0);
        previous != nullptr && previous->GetDebugWindow() != nullptr)
        debugWindowBounds = previous->GetDebugWindow()->getBounds();

    const std::string& xmlOverride = mController.GetEditorLink().GetGuiXmlOverride();
    std::string path = mController.GetResourcePaths().mGUIXML;
    if (!xmlOverride.empty() && !CSingleton<Resources>::GetInstance()->FindFile(
                                    xmlOverride, path, Resources::LookupLog::kMissAsWarning))
        path.clear();
    if (path.empty())
        LogGuiFileNotFound(xmlOverride.empty() ? mController.GetResourcePaths().mGUIXMLName : xmlOverride);

    const auto build = [&](const UIBuilder::Resolution* size)
    {
        CreateViewComponent();
        JucedViewComp* newRoot = mViewComponent.get();
        if (size != nullptr)
            newRoot->setSize(size->width, size->height);
        CreateUIBuilder(0, {}, newRoot);
        JucedUIBuilder* newBuilder = GetUIBuilder(0);
        newBuilder->SetPerformanceListener(mController.GetPerformanceManager());
        JuceBrenvikLib::DeclarativeUI::SetEditorBuildFlags(
            *newBuilder, (checkResourceNameCase ? kGuiBuildCaseCheck : 0u) | kGuiBuildStrictNames);
        // What the widgets ask of the host and of the slot's samples.
        JuceBrenvikLib::DeclarativeUI::SShared& shared = newBuilder->GetShared();
        shared.mStandalone = mController.GetHostName() == kStandaloneHostName;
        shared.mHostFamily = ToCode(mController.GetHostKind());
        shared.mSamplesManager = mController.GetSampleFiles().FindSlotSamplesManager(0);
        // An NKS host sizes the editor its own way (margin, floor, settle).
        shared.mNksHost = mController.GetNKSHostNotifier().IsHostAttached();
        return newBuilder->BuildUI(path, {}, {}, true, nullptr);
    };
    bool built = false;
    {
        // Switching off also forgets the names checked before.
        SetResourceNameCaseChecks(checkResourceNameCase);
        struct CaseChecksOff
        {
            ~CaseChecksOff() { SetResourceNameCaseChecks(false); }
        } caseChecksOff;
        built = build(nullptr);
        // The view files lay the editor out in their reference size, which
        // only the files themselves give: a root without a size is built
        // again in it.
        if (!built && !GetUIBuilder(0)->Resolutions().GetResolutions().empty())
        {
            const UIBuilder::Resolution reference = GetUIBuilder(0)->Resolutions().GetResolutions().back();
            if (reference.width > 0 && reference.height > 0)
                built = build(&reference);
        }
    }
    JucedViewComp* root = mViewComponent.get();
    JucedUIBuilder* builder = GetUIBuilder(0);
    // A view file that could not be read gives no size: the host still gets
    // a window that shows why.
    if (!built && (root->getWidth() <= 0 || root->getHeight() <= 0))
        root->setSize(JucedViewComp::kLoadErrorWidth, JucedViewComp::kLoadErrorHeight);

    if (const std::string& resourcesVersion = mController.GetEditorLink().GetResourcesVersion();
        resourcesVersion != kPluginVersion)
    {
        const std::string message =
            std::string("The instrument version (") + kPluginVersion +
            ") does not match its resources version (" + resourcesVersion +
            ").\n\nTo resolve this issue:\n"
            "- Open the folder preferences of the installer application.\n"
            "- Make sure the VST paths matches the plugin folder defined in your DAW.\n"
            "- Reinstall the instrument with the installer application's reinstall button.";
        BRENVIK_LOG("init", kLogError, message);
        if (!Resources::IsWrapperTestRun())
            builder->SetLastError(message);
    }

    if (mPlugView != nullptr)
    {
        // A rebuild: the open editor shows the new tree.
        mPlugView->SetUIBuilder(builder);
        builder->SetRebuildRequest([view = mPlugView] { view->RequestRebuild(); });
        mPlugView->SetRootView(root);
        mPlugView->SetGuiLoaded(builder->GetLastError().empty());
        root->CreateSizeUpdaterTimer(mPlugView);
        mController.GetInstruments().RefreshSlotParameters(0, ParamSource::kController);
        mPlugView->setBounds(0, 0, mPlugView->getWidth(), mPlugView->getHeight());
    }
    if (debugWindowBounds)
    {
        builder->OpenDebugWindow(false);
        if (JuceBrenvikLib::Debug::DebugWindow* window = builder->GetDebugWindow())
            window->setBounds(*debugWindowBounds);
    }
    root->mGuiLoaded();
    for (uint32_t slot = 0; slot < InternalParamIds::kSlotCount; ++slot)
        if (SamplesManager* manager = mController.GetSampleFiles().FindSlotSamplesManager(slot))
            ShowMissingSamplesOf(*manager);
    // Keys typed once the editor shows reach it without a click first.
    if (BaseControllerMessageListener* listener = mController.GetMessages().GetListener())
        listener->startTimer(ControllerMessages::kEditorFocusTimer, kEditorFocusPeriodMs);

    const bool light1 = BuildLightGui(1);
    const bool light2 = BuildLightGui(2);
    return built && light1 && light2;
}

bool ControllerEditor::BuildLightGui(uint32_t slot)
{
    PresetManager* presetManager = mController.GetPresetManager();
    if (slot < 1 || slot > 2 || presetManager == nullptr || mViewComponent == nullptr)
        return true;
    // A part of the current multi preset plays in the slot: its editor shows
    // in the slot's place of the main editor.
    const std::vector<JuceBrenvikLib::PresetDataId>& parts = presetManager->GetCurrentPreset().children;
    if (parts.size() < slot || parts[slot - 1].instrumentId == 0)
        return true;
    CloseSlotInstrumentView(slot, false);
    const std::string name = JuceBrenvikLib::GetInstrumentName(parts[slot - 1].instrumentId, true);
    if (OpenSlotInstrumentView(slot, name, true, false))
        return true;
    BRENVIK_LOG("gui", kLogError, "Building light gui failed for " + name);
    CloseSlotInstrumentView(slot, false);
    return false;
}

void ControllerEditor::DropSlotView(uint32_t slot)
{
    if (slot == 0 || slot >= mUIBuilders.size() || mUIBuilders[slot] == nullptr)
        return;
    CloseSlotInstrumentView(slot, true);
    mUIBuilders[slot].reset();
}

uint32_t ControllerEditor::RebuildGui()
{
    if (mPlugView == nullptr)
        return 0;
    const ViewBusyScope busy(mController);
    return static_cast<uint32_t>(mPlugView->RebuildGui());
}

void ControllerEditor::ApplyGuiSize(const std::string& resolution)
{
    JucedUIBuilder* builder = GetUIBuilder(0);
    if (builder == nullptr || mViewComponent == nullptr)
        return;
    builder->SetResolution(resolution);
    if (mPlugView != nullptr)
        mPlugView->ResizeHostToRoot(true);
}

void ControllerEditor::ApplyAntiAliasing(bool on)
{
    if (mViewComponent == nullptr)
        return;
    mViewComponent->SetMultisampling(on);
    mViewComponent->ApplyOpenGLPixelFormat();
}

void ControllerEditor::ApplyFrameLimit(int32_t frames)
{
    if (mViewComponent != nullptr)
        mViewComponent->SetOpenGLFrameRate(std::max(1, frames));
}

void ControllerEditor::OnViewDestroyed(Steinberg::Vst::EditorView* view)
{
    // Not a scope trace: a view destroyed twice writes no "Out" line.
    TraceScopeIn("exit", BaseController::kSourceName, 4157, "editorDestroyed");
    if (view == nullptr)
    {
        BRENVIK_LOG("gui", kLogError, "inView is null", BaseController::kSourceName, ':', 4159, " [",
                    "editorDestroyed", "] ");
        if (mPlugView != nullptr)
            BRENVIK_LOG("gui", kLogWarning,
                        "mPlugView != null but inView == null -> we delete mPlugView anyway",
                        BaseController::kSourceName, ':', 4168, " [", "editorDestroyed", "] ");
    }
    // Another view than the current one (an older editor, or one made for a
    // wrapper and dropped) leaves the current one in place.
    if (mPlugView != nullptr && view != nullptr &&
        view != static_cast<Steinberg::Vst::EditorView*>(mPlugView))
    {
        TraceScopeOut("exit", BaseController::kSourceName, 4172, "editorDestroyed");
        return;
    }
    if (mPlugView != nullptr)
    {
        mPlugView = nullptr;
        if (mViewComponent != nullptr)
            mViewComponent->CreateSizeUpdaterTimer(nullptr);
        TraceScopeOut("exit", BaseController::kSourceName, 4172, "editorDestroyed");
        return;
    }
    BRENVIK_LOG("gui", kLogError, "mPlugView already destroyed and null", BaseController::kSourceName, ':',
                4164, " [", "editorDestroyed", "] ");
}

void ControllerEditor::CreateViewComponent()
{
    ViewComponentPtr component(new JucedViewComp());
    component->RegisterSignalsAndSlots();
    mViewComponent = std::move(component);
    mViewComponent->SetPerformanceManager(mController.GetPerformanceManager());
}

UIBuilderPtr ControllerEditor::MakeUIBuilder(int32_t slot, const std::string&, juce::Component* root)
{
    // The builders work with the wrapper's own preset manager only.
    PresetManager* presetManager = mController.GetPresetManager();
    if (presetManager == nullptr)
        throw MissingPresetManager();
    return UIBuilderPtr(new JucedUIBuilder(presetManager,
                                           dynamic_cast<JuceBrenvikLib::IMidiAssignmentManager*>(
                                               &mController.GetMidiLearn().GetMidiConfigManager()),
                                           root, static_cast<uint32_t>(slot), &mController,
                                           InstrumentParamDescArray::GetInstance(),
                                           &mController.GetParamMappingMgr()));
}

JuceBrenvikLib::DeclarativeUI::UIBuilder* ControllerEditor::GetMainUIBuilder() const
{
    return GetUIBuilder(0);
}

std::shared_ptr<JuceBrenvikLib::DeclarativeUI::UIBuilder>
ControllerEditor::MakeDetachedUIBuilder(juce::Component* root)
{
    // A builder of the main slot's kind that no slot keeps.
    return MakeUIBuilder(0, {}, root);
}

void ControllerEditor::CreateUIBuilder(int32_t slot, const std::string& text, JucedViewComp* root)
{
    if (slot < 0 || slot >= static_cast<int32_t>(mUIBuilders.size()))
        throw std::out_of_range("No UI builder slot idx: " + std::to_string(slot));
    // Made first, so that a failure leaves the slot's builder in place.
    UIBuilderPtr builder = MakeUIBuilder(slot, text, root);
    mUIBuilders[static_cast<size_t>(slot)] = std::move(builder);
}

JucedUIBuilder* ControllerEditor::GetUIBuilder(int32_t slot) const
{
    if (slot < 0 || slot >= static_cast<int32_t>(mUIBuilders.size()))
        return nullptr;
    return mUIBuilders[static_cast<size_t>(slot)].get();
}

const std::string& ControllerEditor::GetUIBuilderErrorText(int32_t slot)
{
    const JucedUIBuilder* builder = GetUIBuilder(slot);
    if (builder == nullptr)
        throw std::runtime_error("No UI builder available for this slot idx: " + std::to_string(slot));
    return builder->GetLastError();
}

void ControllerEditor::ReleaseEditorObjects()
{
    mTreeReleased = true;
    // A view the host still holds outlives the tree: it forgets it first.
    if (mPlugView != nullptr)
    {
        mPlugView->SetRootView(nullptr);
        mPlugView->SetUIBuilder(nullptr);
    }
    mUIBuilders[1].reset();
    mUIBuilders[2].reset();
    mUIBuilders[0].reset();
    mViewComponent.reset();
}

void ControllerEditor::UpdateSlotInstrumentView(uint32_t slot)
{
    PresetManager* presetManager = mController.GetPresetManager();
    if ((slot != 1 && slot != 2) || presetManager == nullptr || mPlugView == nullptr ||
        mViewComponent == nullptr)
        return;
    const std::optional<int32_t> instrument = presetManager->GetPresetSlotInstrument(slot);
    if (!instrument || *instrument == 0)
        return;
    const std::string name = JuceBrenvikLib::GetInstrumentName(*instrument, true);
    const bool changed = name != mController.GetParameters().GetSlot(slot, false).mInstrumentUI;
    mViewComponent->mCurrentSlotEdited(static_cast<int>(slot));
    if (presetManager->GetBrowserController() == nullptr)
        throw std::runtime_error(BaseController::kNoBrowser);
    if (!changed)
    {
        FinishSlotInstrumentView(slot, name, false);
        return;
    }
    CloseSlotInstrumentView(slot, true);
    // The splash is named as the browser names the instrument.
    mViewComponent->ShowSplashImage(
        JuceBrenvikLib::GetInstrumentDisplayName(static_cast<uint32_t>(*instrument)));
    // The build takes the message thread for a while: the splash is drawn
    // first, on the turns before this task.
    mController.GetTasks().ScheduleControllerTask(EditorLink::kSlotSplashDelayMs, "slot view update",
                                                  [slot, name](BaseController& controller)
                                                  {
                                                      if (ControllerEditor* editor = Of(controller))
                                                          editor->FinishSlotInstrumentView(slot, name, true);
                                                  });
}

void ControllerEditor::FinishSlotInstrumentView(uint32_t slot, const std::string& name, bool rebuild)
{
    // The editor may have closed meanwhile.
    if (mViewComponent == nullptr)
        return;
    bool failed = false;
    ControllerSlot& record = mController.GetParameters().GetSlot(slot, false);
    if (rebuild && record.mInstrumentId != 0)
    {
        if (OpenSlotInstrumentView(slot, name, false, false))
        {
            record.mInstrumentUI = name;
        }
        else
        {
            BRENVIK_LOG("gui", kLogError, "Building gui failed for ", name);
            CloseSlotInstrumentView(slot, true);
            failed = true;
        }
    }
    mViewComponent->mSlotLoaded();
    mViewComponent->ShowSplashImage({});
    if (failed)
        mViewComponent->mCurrentGuiBuildInvalid();
}

std::unique_ptr<JuceBrenvikLib::IParameterController>
ControllerEditor::CreateParameterController(uint32_t paramId)
{
    return std::make_unique<JucedGuiParamController>(&mController.GetParameters(), paramId, nullptr, nullptr,
                                                     &mController.GetParamDescriptorById(paramId),
                                                     &mController.GetParamMappingMgr());
}

void ControllerEditor::HideParameterTooltips()
{
    for (int32_t slot = 0; slot < static_cast<int32_t>(InternalParamIds::kSlotCount); ++slot)
    {
        JucedUIBuilder* builder = GetUIBuilder(slot);
        if (builder == nullptr)
            continue;
        if (JuceBrenvikLib::ParamTooltipManager* tooltips = builder->GetParamTooltipManager())
            tooltips->HideTooltip(0);
        if (auto* manager =
                dynamic_cast<JuceBrenvikLib::MessageManagerControlled*>(builder->GetMessageManager()))
            manager->SetDisplayedParameter(nullptr);
    }
}

void ControllerEditor::ShowStatusMessage(const std::string& text)
{
    JucedUIBuilder* builder = GetUIBuilder(0);
    JuceBrenvikLib::MessageManager* manager = builder != nullptr ? builder->GetMessageManager() : nullptr;
    if (manager == nullptr)
        return;
    if (text.empty())
        manager->ClearTooltip();
    else
        manager->ShowTooltipMessage(text);
}

bool ControllerEditor::FindMessagePopup(JuceBrenvikLib::IMessagePopup*& popup)
{
    // The main editor's popup, once its tree is built: true with no popup
    // when the tree lacks it.
    popup = nullptr;
    JucedUIBuilder* builder = GetUIBuilder(0);
    if (builder == nullptr)
        return false;
    popup = dynamic_cast<JuceBrenvikLib::MessagePopup*>(builder->FindComponent("MessagePopup"));
    return true;
}

namespace
{

juce::Component* FindNamedComponent(juce::Component& parent, const juce::String& name)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (juce::Component* found = FindNamedComponent(*child, name))
            return found;
    }
    return nullptr;
}

} // namespace

bool ControllerEditor::FocusComponentIfShowing(const std::string& name)
{
    if (mViewComponent == nullptr)
        return false;
    juce::Component* found = FindNamedComponent(*mViewComponent, juce::String(name));
    if (found == nullptr || !found->isShowing())
        return false;
    found->grabKeyboardFocus();
    return true;
}

bool ControllerEditor::TakeKeyboardFocus()
{
    if (mViewComponent == nullptr)
        return false;
    const bool holds = HostWindowHoldsKeyboard(*mViewComponent);
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    // The toolkit's own focus may pass through the editor while the display
    // gives the keyboard elsewhere: only both together end the asking.
    if (focused != nullptr && (focused == mViewComponent.get() || mViewComponent->isParentOf(focused)))
        return holds;
    if (holds)
        mViewComponent->grabKeyboardFocus();
    return false;
}

void ControllerEditor::ShowMissingSamplesOf(ISamplesManager& manager)
{
    const JucedUIBuilder* builder = GetUIBuilder(0);
    JuceBrenvikLib::SampleMissingPopup* popup =
        builder != nullptr ? builder->GetKeptObjects().sampleMissingPopup.getComponent() : nullptr;
    if (popup == nullptr)
        return;
    popup->AttachSamplesManager(&manager);
    if (auto* samples = dynamic_cast<SamplesManager*>(&manager))
        samples->NotifyAllSamples();
}

bool ControllerEditor::ShowCannotOpenPortMessage(const std::string& portName)
{
    JuceBrenvikLib::IMessagePopup* popup = nullptr;
    if (!FindMessagePopup(popup) || popup == nullptr)
        return false;
    popup->Reset(JuceBrenvikLib::IMessagePopup::kTypeInfo);
    popup->SetTitleLabelText(kPortMessageTitle);
    // The stand-alone shell names its own port; in a host the port service
    // says how to free the port the host holds.
    const OutputMidiManager* output = mController.GetHardwareControls().FindOutputMidiManager();
    std::string message;
    if (mController.GetHostName() == kStandaloneHostName)
        message = "Couldn't open port " + (output != nullptr ? output->GetOpenedPortName() : portName) + ".";
    else if (output != nullptr)
        message = output->GetOpenPortErrorMessage(portName);
    else
        message = "Couldn't open port " + portName + ".";
    popup->SetMessageLabelVisible(!message.empty());
    popup->SetMessage(message, true);
    popup->SetButton(0, "Retry",
                     [self = juce::WeakReference<BaseController>(&mController), portName]
                     {
                         if (BaseController* controller = self.get())
                             controller->GetTasks().ScheduleControllerTask(
                                 KeyboardPortLock::kPortRetryDelayMs, "port retry",
                                 [portName](BaseController& target)
                                 { target.GetHardwareControls().GetPortLock().TryOpenMidiPort(portName); });
                         return true;
                     },
                     {.visible = true, .closeOnClick = true});
    popup->SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
    popup->Show();
    return true;
}

void ControllerEditor::ShowUnsupportedRateNotice()
{
    JuceBrenvikLib::IMessagePopup* popup = nullptr;
    if (!FindMessagePopup(popup))
        return;
    if (popup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + "MessagePopup" + " not found");
    popup->SetType(JuceBrenvikLib::IMessagePopup::kTypeError);
    popup->SetTitleLabelText(std::string(kUnsupportedSampleRateMessage));
    const std::string message =
        "This sample rate is not supported. Please select a sample rate between " +
        std::to_string(static_cast<int64_t>(mController.GetMessages().GetMinSampleRate())) + " Hz and " +
        std::to_string(static_cast<int64_t>(mController.GetMessages().GetMaxSampleRate())) + " Hz.";
    popup->SetMessageLabelVisible(!message.empty());
    popup->SetMessage(message, true);
    popup->SetButton(0, "Ok",
                     [self = juce::WeakReference<BaseController>(&mController)]
                     {
                         BaseController* controller = self.get();
                         return controller == nullptr || controller->GetMessages().OnSampleRateNoticeOk();
                     },
                     {.visible = true, .closeOnClick = true});
    popup->Show();
}

void ControllerEditor::HideUnsupportedRateNotice()
{
    JuceBrenvikLib::IMessagePopup* popup = nullptr;
    if (FindMessagePopup(popup) && popup != nullptr &&
        popup->GetTitleLabelText() == kUnsupportedSampleRateMessage)
        popup->Hide();
}

} // namespace Brenvik::WrapperLib
