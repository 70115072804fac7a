#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/PopupsHelper.h"

namespace juce
{
class File;
class FileChooser;
} // namespace juce

namespace Brenvik::JuceBrenvikLib
{

class Button;
class Combobox;
class DispersionSlider;
class Led;

// Per-voice offsets of one dispersed parameter at a time: a selector (the
// discrete "Dispersion_ParameterSelection") picks the entry, whose data
// parameter holds one 32-bit float per voice, edited with one bipolar slider
// per voice. Buttons reset the entry, export every entry to a text file
// ("<name> : v0, v1, ...", one line per entry) and import such a file.
// Optional LEDs show one feedback parameter per voice. Parameter list:
// the selector, one data parameter per selector item, then optionally one
// feedback parameter per voice. Element "dispersion_panel". Message thread
// only.
class DispersionPanel : public DeclarativeUI::SmartComponent,
                        public IViewControlled,
                        public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kSelectorName = "Dispersion_ParameterSelection";
    // The largest file an import reads.
    static constexpr int64_t kMaxImportBytes = 1 << 20;

    // Throws CException without a discrete selector, on a list of the wrong
    // size or a negative voice count.
    DispersionPanel(const std::string& name, int32_t voices, const std::vector<uint32_t>& ids,
                    const std::vector<std::string>& names,
                    DeclarativeUI::IParameterControllerGenerator* generator);
    ~DispersionPanel() override;

    // Throws CException on a missing or bad "nb-voices" and as above.
    static DispersionPanel* Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;

    // Every slider back to 0.
    void Reset();
    // Writes every entry to file, replacing it whole. Empty on success,
    // else the message shown.
    std::string ExportTo(const juce::File& file);
    // Writes the entries that file lists. Empty when every line was taken,
    // else the message shown (lines skipped and why).
    std::string ImportFrom(const juce::File& file);
    // The selected entry's data parameter id; -1 when none is selected.
    int32_t GetSelectedDataParamId();
    // Where the export and import dialogs open.
    static juce::File GetChooserFolder();

    int64_t GetItemCount() const { return mItemCount; }
    const std::vector<DispersionSlider*>& GetSliders() const { return mVoiceSliders; }
    const std::vector<Led*>& GetLeds() const { return mVoiceLeds; }
    Combobox* GetSelector() const { return mSelector; }
    Button* GetResetButton() const { return mResetButton; }
    Button* GetExportButton() const { return mExportButton; }
    Button* GetImportButton() const { return mImportButton; }

private:
    // A slider moved: the selected entry takes every slider's value.
    void WriteSelectedList();
    void ShowMessage(const std::string& message);
    void ChooseExportFile();
    void ChooseImportFile();

    std::vector<int32_t> mParamIds;
    std::vector<std::string> mParamNames;
    int64_t mItemCount = 0;
    // Where the selector stands in the parameter list.
    int32_t mSelectorPosition = 0;
    // Children, owned here until they are recorded.
    Combobox* mSelector = nullptr;
    Button* mResetButton = nullptr;
    Button* mExportButton = nullptr;
    Button* mImportButton = nullptr;
    std::vector<DispersionSlider*> mVoiceSliders;
    std::vector<Led*> mVoiceLeds;
    std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>> mPendingChildren;
    bool mUpdatingFromParameter = false;
    std::unique_ptr<juce::FileChooser> mChooser;
    PopupsHelper mPopups;
};

} // namespace Brenvik::JuceBrenvikLib
