#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class IParameterControllerGenerator;
class SShared;
} // namespace DeclarativeUI

class IParameterController;
class IPresetManager;

// Keeps small presets of part of the instrument: the values of a group of
// parameters (a target) as one XML file per preset. Factory presets are read
// from the view's folders, user presets live in the user's configuration
// folder. Element "localpresetmanager". Message thread only.
class LocalPresetManager : public IViewControlled,
                           public DeclarativeUI::ISmartComponentListener,
                           public Slots,
                           public Signals
{
public:
    enum ErrorCode : int32_t
    {
        kNoError = 0,
        kTargetOutOfRange = 1,
        kFileNotFound = 2,
        kCannotOpenFile = 3,
        kCorruptedFile = 4,
        kCannotReadFile = 5,
        kAlreadyExists = 6,
        kCannotCreateFile = 7,
        kInvalidFileName = 8,
        kCannotWriteFile = 9,
        kFactoryRemoval = 10,
    };

    // A widget that shows the presets and drives the manager.
    class GuiHandler
    {
    public:
        virtual ~GuiHandler() = default;
        // A target's current preset name changed.
        virtual void OnPresetNameChanged(uint32_t /*target*/, const std::string& /*name*/) {}

        LocalPresetManager* mManager = nullptr;
    };

    // One item of a target: a bound widget or action, or one parameter.
    struct TargetEntry
    {
        IViewControlled* component = nullptr;
        // Set for widgets: a widget gone meanwhile is skipped.
        juce::Component::SafePointer<juce::Component> widget;
        bool isWidget = false;
        int32_t paramId = -1;
    };
    using Target = std::vector<TargetEntry>;

    struct TargetParam
    {
        int32_t paramId = -1;
        // Stored in saved presets.
        bool shown = true;
    };

    // Where the presets are: factory presets in factoryRoot/"Factory",
    // user presets in userRoot/"User".
    struct Folders
    {
        std::string factoryRoot;
        std::string userRoot;
    };

    LocalPresetManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& paramIds, IPresetManager* presetManager);
    ~LocalPresetManager() override;

    // viewFolder: the folder of the view file that declares the manager.
    // Throws CException on a fault of the element.
    static LocalPresetManager* Create(const XmlNode* node, const std::string& name,
                                      IPresetManager* presetManager, DeclarativeUI::SShared& shared,
                                      const std::string& viewFolder);

    bool LoadPreset(uint32_t presetIdx, uint32_t target);
    // A name holding "/" or ".." is refused with kInvalidFileName.
    bool SavePreset(const std::string& name, uint32_t target, bool failIfExists);
    bool DeletePreset(uint32_t presetIdx);
    void RefreshPresetList();

    std::string GetPresetNameFromIdx(uint32_t presetIdx);
    std::string GetPresetPathFromIdx(uint32_t presetIdx);
    std::string GetTargetPresetName(uint32_t target) const;
    void SetTargetPresetName(uint32_t target, const std::string& name);
    bool InitParamIdsFromTarget(uint32_t target);

    void ParamChanged(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    const std::vector<std::string>& GetFactoryPresets() const { return mFactoryPresets; }
    const std::vector<std::string>& GetUserPresets() const { return mUserPresets; }
    size_t GetFactoryPresetCount() const { return mFactoryPresets.size(); }
    size_t GetUserPresetCount() const { return mUserPresets.size(); }
    size_t GetPresetCount() const { return mFactoryPresets.size() + mUserPresets.size(); }
    int32_t GetLastError() const { return mLastError; }
    uint32_t GetLastTarget() const { return mLastTarget; }
    uint32_t GetLastPreset() const { return mLastPreset; }
    size_t GetTargetCount() const { return mTargets.size(); }
    const std::vector<Target>& GetTargets() const { return mTargets; }
    const std::vector<int32_t>& GetTargetNameParams() const { return mTargetNameParams; }
    const std::vector<TargetParam>& GetTargetParamList() const { return mParamList; }
    const Folders& GetFolders() const { return mFolders; }
    std::string GetFactoryFolder() const;
    std::string GetUserFolder() const;

private:
    struct PresetRecord
    {
        int32_t id = -1;
        std::string value;
    };

    // The document's "rootnode"; null (code kCannotOpenFile) when the file
    // cannot be read or parsed.
    XmlNode* OpenPreset(const std::string& path, XmlDocument& document, std::string& text);
    bool IsPresetValid(const XmlNode* root);
    // The body of a load, between the flags and the signal.
    bool LoadPresetContent(uint32_t presetIdx, uint32_t target);
    std::string EncodeValue(IParameterController& controller) const;
    void ApplyValue(IParameterController& controller, const PresetRecord& record, size_t position);
    void ScanFolder(const std::string& folder, std::vector<std::string>& entries, bool factory);
    void LoadRelative(int32_t offset);

    std::string mName;
    IPresetManager* mPresetManager = nullptr;
    std::vector<Target> mTargets;
    std::vector<int32_t> mTargetNameParams;
    std::vector<std::string> mTargetPresetNames;
    std::string mExtension;
    Folders mFolders;
    std::string mHistoryDescription;
    bool mShowSubfolders = false;
    bool mSaveOnlyShownTargets = false;
    bool mSaveAllTargets = false;
    bool mReverseUndo = false;
    bool mVerboseSave = false;
    bool mLoading = false;
    std::vector<TargetParam> mParamList;
    int32_t mPrioritaryParam = -1;
    std::vector<std::string> mFactoryPresets;
    std::vector<std::string> mUserPresets;
    int32_t mLastError = kNoError;
    // Handlers are widgets: one gone meanwhile is skipped.
    std::vector<std::pair<juce::Component::SafePointer<juce::Component>, GuiHandler*>> mHandlers;
    uint32_t mLastTarget = 0;
    uint32_t mLastPreset = 0;
    std::string mPathParamBase;
    std::unique_ptr<boost::signals2::signal<void(int)>> mLoadingSignal;
};

} // namespace Brenvik::JuceBrenvikLib
