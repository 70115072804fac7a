#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
class SmartComponent;
} // namespace DeclarativeUI

class IParameterController;
class IPresetManager;
class IPresetUndoHooks;
class MessagePopup;

// Keeps a few parameters, each under a text key, in a small XML file: slots
// save their values to a file or load one back (as one undo step when
// asked), and a data parameter holding a path loads that file when it
// changes. Errors go to the editor's message popup. Element
// "mini_preset_manager". Message thread only.
class MiniPresetManager : public IViewControlled, public DeclarativeUI::ISmartComponentListener, public Slots
{
public:
    enum LoadMode : int32_t
    {
        kPathAsGiven = 0,
        // The samples folder text directly followed by the path.
        kSamplesFolder = 1,
        // The resources folder, "/", the path.
        kResourcesFolder = 2,
    };

    enum ErrorCode : int32_t
    {
        kNoError = 0,
        kFileNotFound = 1,
        kCannotOpenFile = 2,
        kCorruptedFile = 3,
        kCannotCreateContent = 4,
        kCannotWriteFile = 5,
    };

    struct SaveCondition
    {
        uint32_t paramId = 0;
        // Item names of the discrete parameter.
        std::vector<std::string> values;
    };

    struct MiniPresetParam
    {
        std::string key;
        uint32_t paramId = 0;
        // Outermost first; all must hold for the parameter to be saved.
        std::vector<SaveCondition> conditions;
    };

    static constexpr const char* kInstrumentVersion = "1.7.4.6366";

    MiniPresetManager(const std::string& name, int32_t loadParamId, int32_t presetLoadingParamId,
                      std::vector<MiniPresetParam> params,
                      DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<uint32_t>& boundIds, IPresetUndoHooks* undoHooks);
    ~MiniPresetManager() override;

    // The samples folder is the folder text of the build's samples manager,
    // empty without one. Throws CException on a fault of the element.
    static MiniPresetManager* Create(const XmlNode* node, const std::string& name,
                                     IPresetManager* presetManager, DeclarativeUI::SShared& shared);

    // Nothing for an empty path; failures are reported, never thrown.
    void Load(const std::string& path, LoadMode mode);
    // A relative path lies in the user's configuration folder; a path
    // holding a ".." component is refused.
    void SaveInternal(const std::string& path);
    // kNoError when applied or when no parameter has the key.
    int32_t ReadAndNotifyValue(const std::string& key, const std::string& value);
    std::string GetValueText(IParameterController& controller) const;
    bool CheckSaveConditions(const std::vector<SaveCondition>& conditions);
    void ReportError(int32_t code, const std::string& path);

    void ParamChanged(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    // The path a relative path stands for; unchanged when absolute or when
    // there is no user folder.
    static std::string InUserFolder(const std::string& path);
    // The user's configuration folder of the product; empty without one.
    static std::string UserFolder();

    const std::vector<MiniPresetParam>& GetParams() const { return mParams; }
    const std::string& GetCurrentFile() const { return mCurrentFile; }
    // The code of the last report; kNoError before any.
    int32_t GetLastError() const { return mLastError; }

private:
    // The completed path of a load request.
    std::string CompletePath(const std::string& path, LoadMode mode) const;
    // The load callable's body: reads the file and applies it.
    bool LoadInternal(const std::string& fullPath);
    int32_t ApplyFile(const std::string& fullPath);
    // The (key, value text) of the parameters whose conditions hold.
    std::vector<std::pair<std::string, std::string>> Snapshot();
    bool Restore(const std::vector<std::pair<std::string, std::string>>& pairs);
    void SetPresetLoading(float value);

    int32_t mLoadParamId = -1;
    int32_t mPresetLoadingParamId = -1;
    std::vector<MiniPresetParam> mParams;
    std::string mResourcesFolder;
    std::string mSamplesFolder;
    std::string mCurrentFile;
    bool mDontReload = false;
    bool mResetBeforeLoad = true;
    bool mUndoRedoTransaction = false;
    bool mReversedUndo = true;
    IPresetUndoHooks* mUndoHooks = nullptr;
    // The view's root component, below which the message popup lies.
    juce::Component::SafePointer<juce::Component> mRootComponent;
    juce::Component::SafePointer<MessagePopup> mMessagePopup;
    int32_t mLastError = kNoError;
};

} // namespace Brenvik::JuceBrenvikLib
