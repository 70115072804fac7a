#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/core/SoundDesign/SoundDesignerModeController.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/SDLookAndFeel.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{

// The Export page: every import and export of the sound-design tools, each
// a task of the controller, and the export folder they write to.
class TabExport : public juce::Component, public juce::Button::Listener
{
public:
    // What a button asks of the user before its task starts.
    struct FileRequest
    {
        std::string title;
        juce::File initialFile;
        std::string pattern = "*";
        int flags = 0;
    };
    // Hands the chosen file (juce::File() when cancelled) to done.
    using ChooseFile = std::function<void(const FileRequest&, std::function<void(const juce::File&)>)>;
    // Hands the chosen item id (0 when dismissed) to done.
    using ShowMenu = std::function<void(const juce::PopupMenu&, std::function<void(int)>)>;

    explicit TabExport(SoundDesignerModeController& controller);
    ~TabExport() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    // The factory bank names the "Import As Factory" menu offers.
    static std::vector<std::string> FactoryBankNames(int32_t productId);

    // The system's dialogs and menu unless set (tests answer for the user).
    ChooseFile chooseFile;
    ShowMenu showMenu;

    juce::TextButton exportYamlButton{"Export to Yaml"};
    juce::TextButton exportInAppButton{"Export to InApp"};
    juce::TextButton exportCsvButton{"Export to .CSV"};
    juce::TextButton exportCommentsButton{"Export Comments"};
    juce::TextButton exportArtistsButton{"Export Artists"};
    juce::TextButton spellIssuesButton{"Spell Issues"};
    juce::TextButton importFactoryButton{"Import As Factory"};
    juce::TextButton importDefaultButton{"Import As Default"};
    juce::TextButton importCommentsButton{"Import Comments"};
    juce::Label actionsLabel;
    juce::TextButton exportParamsButton{"Export all params\nto .CSV"};
    juce::TextButton exportDiffButton{"Export diff between\npresets to .CSV"};
    juce::TextButton selectFolderButton{"Select Folder"};
    juce::Label folderLabel;

private:
    using Task = void (SoundDesignerModeController::*)();
    void Start(Task task);
    void Choose(const FileRequest& request, std::function<void(const juce::File&)> done);
    void ExportSelected(bool difference);

    SDLookAndFeel lookAndFeel;
    std::unique_ptr<juce::FileChooser> fileChooser;
    SoundDesignerModeController& controller;
    juce::Colour backgroundColour = juce::Colour::fromString("FF27272d");
};

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
