#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/dialogs/ATopLevelComponent.h"
#include "wrapperlib/src/core/actions/ISamplesManager.h"

namespace Brenvik::JuceBrenvikLib
{

class Button;
class TextBox;

// The list of the sample files that presets refer to but that cannot be
// found: one row per file with its path and a button to locate it again
// (or, with "copy-no-relocate", to copy a replacement into its place), and
// an Ok button. It listens to the samples managers of the processor slots,
// opens on the first missing sample and closes when the last is found.
// File choosers open asynchronously. Message thread only.
class SampleMissingPopup : public ATopLevelComponent,
                           public WrapperLib::ISamplesManager::IListener,
                           public juce::MessageListener
{
public:
    // A row's height at the width the view gives the popup.
    static constexpr int kDesignRowHeight = 100;

    struct Style
    {
        juce::Colour textColour;
        juce::Colour backgroundColour;
        juce::Colour hoverColour;
        juce::Font font;
    };
    struct Attributes
    {
        Style textBox;
        Style button;
        bool copyNoRelocate = false;
        // Reads the element's attributes (and its style's). Throws CException
        // unless "title" is "SampleMissingPopup".
        void InitFromXML(const XmlNode* node, DeclarativeUI::SShared& shared);
    };
    struct MissingSample
    {
        int32_t id;
        std::string path;
    };
    // Posted by a row's button: the chooser opens once the click is over.
    struct LocateMessage : public juce::Message
    {
        LocateMessage(int32_t sampleId, std::string samplePath) : id(sampleId), path(std::move(samplePath)) {}
        int32_t id;
        std::string path;
    };
    // What the user is asked when locating a file.
    struct LocateRequest
    {
        std::string title;
        std::string startPath;
        // "*.wav;*.aiff"; empty: any file.
        std::string patterns;
    };
    // Shows a chooser and later calls done with the chosen file's full path,
    // or with an empty text when the user cancels.
    using FileChooserHook =
        std::function<void(const LocateRequest& request, std::function<void(const std::string&)> done)>;

    SampleMissingPopup(const std::string& name, const Attributes& attributes);
    ~SampleMissingPopup() override;

    // Listens to manager (once) for the ids it handles.
    void AttachSamplesManager(WrapperLib::ISamplesManager* manager);
    // The toolkit's file chooser unless replaced.
    void SetFileChooser(FileChooserHook hook) { mFileChooser = std::move(hook); }

    void OnSampleStatusChanged(int32_t id, unsigned int status, const std::string& path) override;
    void OnSamplesManagerRemoved(WrapperLib::ISamplesManager* manager) override;
    void OnSamplesManagerReplaced(WrapperLib::ISamplesManager* oldManager,
                                  WrapperLib::ISamplesManager* newManager) override;
    void handleMessage(const juce::Message& message) override;

    // Finds top, bottom and Ok button; throws CException when one is missing
    // or the popup has no width.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;

    // Asks for the replacement of the file at path, then gives it to every
    // row missing that file. Returns before the chooser answers.
    void Locate(int32_t id, const std::string& path);

    const std::vector<MissingSample>& GetRows() const { return mRows; }
    Button* GetRowButton(size_t row) const { return mRowButtons[row].get(); }
    TextBox* GetRowTextBox(size_t row) const { return mRowTextBoxes[row].get(); }
    DeclarativeUI::SmartComponent* GetOkButton() const { return mOkButton; }

private:
    struct AttachedManager
    {
        WrapperLib::ISamplesManager* manager;
        std::vector<int32_t> ids;
    };

    void AddRow(int32_t id, const std::string& path);
    void RemoveRow(int32_t id);
    WrapperLib::ISamplesManager* FindManager(int32_t id) const;
    // Top, rows and bottom at the current width.
    int LaidOutHeight() const;
    void ApplyLaidOutHeight();
    // The file that replaces missingPath, from the chosen one.
    std::string ReplacementPath(const std::string& missingPath, const std::string& chosen) const;
    void UseReplacement(const std::string& missingPath, const std::string& newPath);
    void LaunchToolkitChooser(const LocateRequest& request, std::function<void(const std::string&)> done);

    bool mCopyNoRelocate;
    std::vector<MissingSample> mRows;
    std::vector<std::unique_ptr<Button>> mRowButtons;
    std::vector<std::unique_ptr<TextBox>> mRowTextBoxes;
    std::vector<AttachedManager> mAttachedManagers;
    float mTopRatio = 0.0f;
    float mBottomRatio = 0.0f;
    float mRowRatio = 0.0f;
    float mTextBoxFontRatio = 1.0f;
    float mButtonFontRatio = 1.0f;
    DeclarativeUI::SmartComponent* mTop = nullptr;
    DeclarativeUI::SmartComponent* mBottom = nullptr;
    DeclarativeUI::SmartComponent* mOkButton = nullptr;
    Style mTextBoxStyle;
    Style mButtonStyle;
    bool mNotified = false;
    bool mInLayout = false;
    FileChooserHook mFileChooser;
    std::unique_ptr<juce::FileChooser> mToolkitChooser;
};

} // namespace Brenvik::JuceBrenvikLib
