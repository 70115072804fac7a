/*
 * Creates the editor window, builds its component tree from the view files and applies size and
 * drawing options to it. The host's call is moved to the message thread, where CreateEditorView
 * reuses the existing tree or has LoadGui build one, then wraps it in a view and brings size and
 * parameters up to date. LoadGui also serves rebuilds: an open editor is given the new tree, and
 * slots 1 and 2 get small editors for the parts of a multi preset. Both uses share the root
 * component, the builder of slot 0 and the pointer to the open view.
 */
#include <chrono>
#include <cstdlib>
#include <exception>
#include <string>

#include "basictools/CSingleton.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/basics/InstrumentTable.h"
#include "jucebrenviklib/src/debug/IPerformanceManager.h"
#include "jucebrenviklib/src/debug/ScopedTimer.h"
#include "wrapperlib/src/GUI/ControllerConstants.h"
#include "wrapperlib/src/GUI/JuceGuiInstances.h"
#include "wrapperlib/src/GUI/JucedBaseView.h"
#include "wrapperlib/src/GUI/JucedUIBuilder.h"
#include "wrapperlib/src/GUI/JucedViewComp.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/Params/HostApplication.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/VST3/ControllerLog.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::WrapperLib
{
namespace
{

using JuceBrenvikLib::DeclarativeUI::UIBuilder;

constexpr int32_t kGuiInternalGuiSize = 6;
constexpr int32_t kGuiInternalMono = 9;
constexpr int32_t kGuiInternalMonoInput = 10;
constexpr int32_t kGuiInternalMonoOutput = 11;
constexpr int32_t kGuiReservedPluginHostType = 15;
// The host kind as "PluginHostType" holds it: the 32-bit float nearest 1/47.
constexpr float kGuiHostKindStep = 0.021276595f;
// These two are bits joined with or in LoadGui: 2 without the case check, 6 with it.
constexpr uint32_t kGuiBuildStrictNames = 2;
constexpr uint32_t kGuiBuildCaseCheck = 4;
constexpr const char* kGuiSizePreference = "GUI Size";
constexpr const char* kSoftwareRenderingVariable = "MORV_SOFTWARE_RENDERING";

// Taken when the plug-in's static data is set up: the first editor reports
// its time since the load.
const std::chrono::steady_clock::time_point kGuiLoadTime = std::chrono::steady_clock::now();
// One flag for the whole module and not for each controller, so the time since the load is
// recorded once.
bool sGuiFirstViewMade = false;

} // namespace

Steinberg::IPlugView* PLUGIN_API BaseController::createView(Steinberg::FIDString /*name*/)
{
    // Stays null if creation throws. The exception is logged here and the host gets a null view,
    // as no C++ exception may cross the plug-in interface.
    JucedBaseView* view = nullptr;
    try
    {
        view = MessageThread::RunForHostCall([this] { return CreateEditorView(); });
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("internal", kLogError, "exception caught when creating view :", error.what());
    }
    catch (...)
    {
        BRENVIK_LOG("internal", kLogError, "non std exception caught when creating view");
    }
    return view != nullptr ? static_cast<Steinberg::IPlugView*>(view) : nullptr;
}

Steinberg::tresult PLUGIN_API BaseController::openAboutBox(Steinberg::TBool onlyCheck)
{
    // The host is asking whether an about box exists, so nothing is opened.
    if (onlyCheck)
        return Steinberg::kResultOk;
    try
    {
        MessageThread::RunForHostCall(
            [this]
            {
                // The panel lives in the editor. With no editor open nothing is shown, and the
                // host still gets kResultOk.
                if (mPlugView != nullptr)
                    mPlugView->ShowAboutPanel();
            });
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("internal", kLogError, "exception caught when opening the about box :", error.what());
    }
    catch (...)
    {
        BRENVIK_LOG("internal", kLogError, "non std exception caught when opening the about box");
    }
    return Steinberg::kResultOk;
}

JucedBaseView* BaseController::CreateEditorView()
{
    // Tests and snapshots ask for software painting, whose pixels do not
    // depend on the GL driver.
    if (const char* software = std::getenv(kSoftwareRenderingVariable); software != nullptr && *software == '1')
        JuceBrenvikLib::DeclarativeUI::ViewComp::SetOpenGLAllowed(false);
    const JuceBrenvikLib::Performance::ScopedTimer timer("BaseController::createView", mPerformanceManager, 2);
    // Cleared on every exit, also when something throws.
    struct BusyFlag
    {
        explicit BusyFlag(bool& flag) : mFlag(flag) { mFlag = true; }
        ~BusyFlag() { mFlag = false; }
        bool& mFlag;
    } busy(mSlotViewBusy[0]);
    TraceScopeIn("init", kSourceName, 5050, "createView");

    JuceGuiInstances::InstallLookAndFeel();
    // Reuse needs both the root and its builder; if either is missing, LoadGui runs. It comes
    // before the view is made, since the view takes the root's size and the builder.
    const bool guiBuilt = (mViewComponent != nullptr && GetUIBuilder(0) != nullptr) || LoadGui(false);

    JucedBaseView* view = nullptr;
    // Anything thrown after the view was constructed is logged and the view is still returned, so
    // a failed size or parameter update does not cost the user the editor.
    try
    {
        JucedViewComp* root = mViewComponent.get();
        const juce::Point<int> shown = root != nullptr ? root->GetShownSize() : juce::Point<int>();
        Steinberg::ViewRect rect(0, 0, shown.x, shown.y);
        view = new JucedBaseView(this, &rect, GetUIBuilder(0), root, guiBuilt);
        // Stored at once, so that whatever runs below and looks for the open view finds this one.
        mPlugView = view;
        // The root is placed in the view and reports a failed build there.
        if (root != nullptr)
            root->CreateSizeUpdaterTimer(view);

        float size = 0.0f;
        const std::optional<uint32_t> sizeId = GetInternalParamId(kGuiInternalGuiSize, 0);
        // A saved size goes through the parameter, which keeps the parameter and the window in
        // agreement. Without one, the builder chooses a resolution for the screen.
        if (mSlots[0].mPreferences.GetGuiValue(kGuiSizePreference, size))
        {
            if (sizeId && GetParameter(*sizeId) != nullptr)
            {
                ParamValue value(size);
                SetParamValueFromSource(ParamSource::kController, *sizeId, value);
            }
        }
        else if (JucedUIBuilder* builder = GetUIBuilder(0))
        {
            builder->SelectResolutionForScreen();
        }
        RefreshSlotParameters(0, ParamSource::kController);
        if (root != nullptr)
            root->PropagateSize();
        // Tasks queued before there was an editor get their turn here, with the view in place.
        RunMidiTasks();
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
    TraceScopeOut("init", kSourceName, 5123, "createView");
    if (const std::optional<uint32_t> hostType = GetReservedInternalParamId(kGuiReservedPluginHostType, 0);
        hostType && GetParameter(*hostType) != nullptr)
    {
        // The host code is scaled into a parameter value: code 3 becomes about 0.0638.
        ParamValue value(static_cast<float>(ToCode(GetHostApplication())) * kGuiHostKindStep);
        SetParamValueFromSource(ParamSource::kController, *hostType, value);
    }
    // Without a performance manager the flag stays false, so a later controller that has one can
    // still record the measure. The factor 1e-9 turns nanoseconds into seconds: 2500000000 becomes
    // 2.5.
    if (!sGuiFirstViewMade && mPerformanceManager != nullptr)
    {
        const auto elapsed = std::chrono::steady_clock::now() - kGuiLoadTime;
        mPerformanceManager->RecordMeasure(
            "First CreateView finished", "s",
            static_cast<float>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() * 1e-9));
        sGuiFirstViewMade = true;
    }
    return view;
}

bool BaseController::LoadGui(bool checkResourceNameCase)
{
    mSlots[0].mPreferences.Load();

    // The override replaces the standard file completely. If it is named but not found, the path
    // is emptied, so the build fails visibly instead of showing the standard editor.
    std::string path = mGUIXML;
    if (!mGuiXmlOverride.empty() &&
        !CSingleton<Resources>::GetInstance()->FindFile(mGuiXmlOverride, path, true))
        path.clear();
    if (path.empty())
        BRENVIK_LOG("description", kLogError, "[XML] File not found ",
                    mGuiXmlOverride.empty() ? std::string("_gui.xml") : mGuiXmlOverride);

    const auto build = [&](const UIBuilder::Resolution* size)
    {
        // The root has to exist before the builder, which is created on it, and the flags have to
        // be set before BuildUI reads the files. Both objects are requested again on each run, so
        // pointers from an earlier run must not be kept.
        CreateViewComponent();
        JucedViewComp* newRoot = mViewComponent.get();
        if (size != nullptr)
            newRoot->setSize(size->width, size->height);
        CreateUIBuilder(0, {}, newRoot);
        JucedUIBuilder* newBuilder = GetUIBuilder(0);
        newBuilder->SetPerformanceListener(mPerformanceManager);
        newBuilder->SetBuildFlags((checkResourceNameCase ? kGuiBuildCaseCheck : 0u) | kGuiBuildStrictNames);
        return newBuilder->BuildUI(path, {}, {}, true, nullptr);
    };
    bool built = build(nullptr);
    // The view files lay the editor out in their reference size, which only
    // the files themselves give: a root without a size is built again in it.
    if (!built && !GetUIBuilder(0)->GetResolutions().empty())
    {
        // Copied by value, because the second build sets up a new builder and a reference into the
        // old one's list could dangle. The last resolution in the list serves as the reference
        // size.
        const UIBuilder::Resolution reference = GetUIBuilder(0)->GetResolutions().back();
        if (reference.width > 0 && reference.height > 0)
            built = build(&reference);
    }
    JucedViewComp* root = mViewComponent.get();
    JucedUIBuilder* builder = GetUIBuilder(0);
    // A view file that could not be read gives no size: the host still gets
    // a window that shows why.
    if (!built && (root->getWidth() <= 0 || root->getHeight() <= 0))
        root->setSize(JucedViewComp::kLoadErrorWidth, JucedViewComp::kLoadErrorHeight);

    if (mContentText != kPluginVersion)
    {
        const std::string message =
            std::string("The instrument version (") + kPluginVersion + ") does not match its resources version (" +
            mContentText +
            ").\n\nTo resolve this issue:\n"
            "- Open the folder preferences of the installer application.\n"
            "- Make sure the VST paths matches the plugin folder defined in your DAW.\n"
            "- Reinstall the instrument with the installer application's reinstall button.";
        BRENVIK_LOG("init", kLogError, message);
        // Set before the open editor is updated below, where a non-empty error text makes
        // SetGuiLoaded receive false. A test run gets the log entry alone.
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
        RefreshSlotParameters(0, ParamSource::kController);
        mPlugView->setBounds(0, 0, mPlugView->getWidth(), mPlugView->getHeight());
    }
    root->mGuiLoaded();

    // Both calls are made before the results are joined: written directly into the return
    // expression, a failure of the first would skip the second.
    const bool light1 = BuildLightGui(1);
    const bool light2 = BuildLightGui(2);
    return built && light1 && light2;
}

bool BaseController::BuildLightGui(uint32_t slot)
{
    // A slot with nothing to build counts as success here and in the next check, so LoadGui does
    // not report a failure for an ordinary preset.
    if (slot < 1 || slot > 2 || mPresetManager == nullptr || mViewComponent == nullptr)
        return true;
    // A part of the current multi preset plays in the slot: its editor shows
    // in the slot's place of the main editor.
    const std::vector<JuceBrenvikLib::PresetDataId>& parts = mPresetManager->GetCurrentPreset().children;
    // Slot 1 shows child 0 and slot 2 child 1. With a single child, slot 2 stops at the size test
    // before parts[1] is read.
    if (parts.size() < slot || parts[slot - 1].instrumentId == 0)
        return true;
    CloseSlotInstrumentView(slot, false);
    const std::string name = JuceBrenvikLib::GetInstrumentName(parts[slot - 1].instrumentId, true);
    if (OpenSlotInstrumentView(slot, name, true, false))
        return true;
    BRENVIK_LOG("gui", kLogError, "Building light gui failed for " + name);
    // Clears away what the failed attempt may have opened, so the slot is left closed.
    CloseSlotInstrumentView(slot, false);
    return false;
}

void BaseController::DropSlotView(uint32_t slot)
{
    // Slot 0 holds the main editor's builder and is not dropped here.
    if (slot == 0 || slot >= mUIBuilders.size() || mUIBuilders[slot] == nullptr)
        return;
    // Closed while the builder still exists, because the view was built through it.
    CloseSlotInstrumentView(slot, true);
    mUIBuilders[slot].reset();
}

uint32_t BaseController::RebuildGui()
{
    if (mPlugView == nullptr)
        return 0;
    // Marks slot 0 as busy while the rebuild runs. The destructor lowers the flag on each way out,
    // also when RebuildGui throws.
    struct BusyFlag
    {
        explicit BusyFlag(bool& flag) : mFlag(flag) { mFlag = true; }
        ~BusyFlag() { mFlag = false; }
        bool& mFlag;
    } busy(mSlotViewBusy[0]);
    return static_cast<uint32_t>(mPlugView->RebuildGui());
}

// The common mono parameter is on when both sides are mono: mono input with stereo output gives 0
// for it, 1 for input and 0 for output. Parameters that do not exist are skipped, and the result
// tells whether at least one was found.
bool BaseController::SetMonoInOut(bool monoInput, bool monoOutput)
{
    bool found = false;
    const auto set = [&](int32_t index, bool on)
    {
        const std::optional<uint32_t> id = GetInternalParamId(index, 0);
        if (!id || GetParameter(*id) == nullptr)
            return;
        found = true;
        ParamValue value(on ? 1.0f : 0.0f);
        SetParamValueFromSource(ParamSource::kEngine, *id, value);
    };
    set(kGuiInternalMono, monoInput && monoOutput);
    set(kGuiInternalMonoInput, monoInput);
    set(kGuiInternalMonoOutput, monoOutput);
    return found;
}

void BaseController::ApplyGuiSize(const std::string& resolution)
{
    JucedUIBuilder* builder = GetUIBuilder(0);
    if (builder == nullptr || mViewComponent == nullptr)
        return;
    // The resolution comes first, as the host window is then fitted to the root's size. Without an
    // open editor just the tree changes.
    builder->SetResolution(resolution);
    if (mPlugView != nullptr)
        mPlugView->ResizeHostToRoot(true);
}

void BaseController::ApplyAntiAliasing(bool on)
{
    if (mViewComponent == nullptr)
        return;
    // The setting has to be in place before the pixel format is applied, otherwise the format
    // would still follow the old one.
    mViewComponent->SetMultisampling(on);
    mViewComponent->ApplyOpenGLPixelFormat();
}

void BaseController::ApplyFrameLimit(int32_t frames)
{
    // Zero and negative limits are raised to 1, so the frame rate stays a positive number.
    if (mViewComponent != nullptr)
        mViewComponent->SetOpenGLFrameRate(std::max(1, frames));
}

} // namespace Brenvik::WrapperLib
