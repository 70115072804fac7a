#pragma once

#include <functional>
#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// Opens the file dialogs for one file, several files or a folder (element
// "file_navigator"), keeps the folder the next dialog opens in, in a data
// parameter, and announces the choice through signals. A child named by
// "selector-name" opens the single-file dialog when clicked. The dialogs
// never block: the choice arrives in their callback. Message thread only.
class FileNavigator : public DeclarativeUI::SmartComponent,
                      public IViewControlled,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    enum class Kind
    {
        kFile,
        kMultipleFiles,
        kFolder,
    };
    // The stored folder's size in the data parameter.
    static constexpr size_t kFolderDataSize = 256;

    static FileNavigator* Create(const XmlNode* node, const std::string& name,
                                 DeclarativeUI::SShared& shared);
    // paramIds empty: no folder is stored.
    FileNavigator(const std::string& name, const std::string& wildcard,
                  DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<uint32_t>& paramIds);
    ~FileNavigator() override;

    void UpdateAfterChildrenLoading() override;
    void ParamChanged(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* clicked, const juce::MouseEvent& e) override;

    // Open the dialog; the choice is handled by AcceptChoice.
    void OpenFileBrowser(bool notify) { OpenBrowser(Kind::kFile, notify); }
    void OpenMultiFileBrowser(bool notify) { OpenBrowser(Kind::kMultipleFiles, notify); }
    void OpenFolderBrowser(bool notify) { OpenBrowser(Kind::kFolder, notify); }
    // What a dialog answered (empty: cancelled): stores the folder and
    // emits; false when nothing was accepted.
    bool AcceptChoice(Kind kind, const juce::Array<juce::File>& chosen, bool notify);

    // How a dialog is shown: title, start, patterns, juce::FileBrowserComponent
    // flags, and the callback with the chosen files. Tests replace it.
    using Choice = std::function<void(const juce::Array<juce::File>&)>;
    std::function<void(const std::string& title, const juce::File& start, const std::string& wildcard,
                       int flags, Choice)>
        chooseFiles;

    const juce::File& GetDefaultLocation() const { return mDefaultLocation; }
    const juce::File& GetCurrentLocation() const { return mCurrentLocation; }
    const std::string& GetLastPath() const { return mLastPath; }
    const std::string& GetTitle(Kind kind) const;
    bool UsesDefaultPath() const { return mUseDefaultPath; }

private:
    void OpenBrowser(Kind kind, bool notify);
    void StoreFolderOf(const juce::File& chosen);

    std::string mSelectorName;
    DeclarativeUI::SmartComponent* mSelector = nullptr;
    std::string mFileTitle = "Please select a file to load...";
    std::string mMultiFileTitle = "Please select one or multiple files to load...";
    std::string mFolderTitle = "Please select a folder to load...";
    juce::File mDefaultLocation;
    juce::File mCurrentLocation;
    std::string mWildcard;
    std::string mLastPath;
    bool mUseDefaultPath = false;
    std::unique_ptr<juce::FileChooser> mChooser;
    boost::signals2::signal<void(const std::string&)> mFileChanged;
    boost::signals2::signal<void(const std::string&)> mMultiFileChanged;
    boost::signals2::signal<void(const std::string&)> mFolderChanged;
    boost::signals2::signal<void()> mFileChangedVoid;
};

} // namespace Brenvik::JuceBrenvikLib
