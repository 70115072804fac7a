/*
 * Keeps a list of missing samples in step with what the attached samples managers report, and lets
 * the user supply replacements. A status report adds or removes a row and opens or closes the
 * popup. A click on a row's button posts a message, whose handler opens a file chooser; the chosen
 * file is then passed to the manager of each row that misses the same path, and the resulting
 * status updates the rows. Rows, buttons and text boxes live in three vectors that share one
 * index, so they must change together. Sizes are kept as ratios of the width measured when the
 * children were loaded.
 */
#include "jucebrenviklib/src/toolkit/dialogs/SampleMissingPopup.h"
#include "jucebrenviklib/src/model/basics/ViewLayoutNames.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// Files of the same size and bytes.
bool SameSampleFileContent(const std::filesystem::path& a, const std::filesystem::path& b)
{
    return juce::File(a.string()).hasIdenticalContentTo(juce::File(b.string()));
}

} // namespace

void SampleMissingPopup::Attributes::InitFromXML(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const XmlAttribute* title = XMLUtils::GetAttribute("title", node, style);
    if (title == nullptr || ValueOf(title) != PopupNames::SampleMissingPopupTitle)
        BRENVIK_THROW("sample-missing-popup must have title=\"" +
                      std::string(PopupNames::SampleMissingPopupTitle) + "\".");
    // An absent attribute leaves the colour as it was.
    const auto readColour = [&](std::string_view name, juce::Colour& colour)
    {
        if (const XmlAttribute* value = XMLUtils::GetAttribute(name, node, style))
            colour = AColour::GetColourFromAttribute(value, shared);
    };
    readColour(PopupNames::SampleBgColorAttr, textBox.backgroundColour);
    readColour(PopupNames::SampleTextColorAttr, textBox.textColour);
    readColour(PopupNames::SampleButtonHoverAttr, button.hoverColour);
    // Only the hover colour is the button's own; background and text follow the text box, so these
    // copies must come after the colours were read.
    button.backgroundColour = textBox.backgroundColour;
    button.textColour = textBox.textColour;
    if (const XmlAttribute* font = XMLUtils::GetAttribute(PopupNames::SampleFontAttr, node, style))
    {
        textBox.font = AFont::GetInstance()->GetFont(std::string(ValueOf(font)));
        // Copied before the text box size is applied, so that size does not reach the button. With
        // a text box size of 12 and no button size, the button keeps the font's own height. Both
        // sizes are read only when a font is given.
        button.font = textBox.font;
        constexpr float kLargestFontSize = std::numeric_limits<float>::max();
        const float textBoxSize =
            XMLUtils::GetOptionalAttributeWithMax<float>(PopupNames::SampleTextboxFontsizeAttr, node, style,
                                                         -1.0f, shared.mNumericConstants, kLargestFontSize);
        // The default of -1 means that no size was given.
        if (textBoxSize > 0.0f)
            textBox.font = textBox.font.withPointHeight(textBoxSize);
        const float buttonSize =
            XMLUtils::GetOptionalAttributeWithMax<float>(PopupNames::SampleButtonFontsizeAttr, node, style,
                                                         -1.0f, shared.mNumericConstants, kLargestFontSize);
        if (buttonSize > 0.0f)
            button.font = button.font.withPointHeight(buttonSize);
    }
    if (const XmlAttribute* copy = XMLUtils::GetAttribute(PopupNames::CopyNoRelocateAttr, node, style))
        copyNoRelocate = XMLUtils::StringToBoolWithConstants(ValueOf(copy), PopupNames::CopyNoRelocateAttr,
                                                             NameOf(node), shared.mNumericConstants);
}

SampleMissingPopup::SampleMissingPopup(const std::string& name, const Attributes& attributes)
    : ATopLevelComponent(name, kCenterOnOpening), mCopyNoRelocate(attributes.copyNoRelocate),
      mTextBoxStyle(attributes.textBox), mButtonStyle(attributes.button)
{
}

// The managers and buttons hold plain pointers to this listener, so it must leave them before it
// goes. This relies on each manager in the list still being alive; one that goes earlier is taken
// out by OnSamplesManagerRemoved.
SampleMissingPopup::~SampleMissingPopup()
{
    for (const AttachedManager& attached : mAttachedManagers)
        attached.manager->GetListeners().erase(this);
    if (mOkButton != nullptr)
        mOkButton->RemoveListener(this);
    for (const std::unique_ptr<Button>& button : mRowButtons)
        button->RemoveListener(this);
}

void SampleMissingPopup::AttachSamplesManager(WrapperLib::ISamplesManager* manager)
{
    if (manager == nullptr ||
        std::any_of(mAttachedManagers.begin(), mAttachedManagers.end(),
                    [manager](const AttachedManager& a) { return a.manager == manager; }))
        return;
    // The ids are copied at this moment. FindManager and the removal of rows work from this copy,
    // not from the manager's current list.
    mAttachedManagers.push_back({manager, manager->GetSampleParamIds()});
    manager->GetListeners().insert(this);
}

void SampleMissingPopup::OnSampleStatusChanged(int32_t id, unsigned int status, const std::string& path)
{
    // Tells UseReplacement that the manager reported the change itself.
    mNotified = true;
    if (WrapperLib::ISamplesManager::IsUsableSampleStatus(status))
    {
        RemoveRow(id);
        if (mRows.empty() && isVisible())
            CloseComponent();
        return;
    }
    // Ok closes the popup but keeps its rows, so the next missing sample opens it again with the
    // earlier rows still listed.
    AddRow(id, path);
    if (!isVisible())
        OpenComponent();
}

void SampleMissingPopup::OnSamplesManagerRemoved(WrapperLib::ISamplesManager* manager)
{
    const auto attached = std::find_if(mAttachedManagers.begin(), mAttachedManagers.end(),
                                       [manager](const AttachedManager& a) { return a.manager == manager; });
    if (attached == mAttachedManagers.end())
        return;
    // Never left behind in a manager's set: a manager tells its listeners
    // when it goes, and this popup may go first.
    manager->GetListeners().erase(this);
    // RemoveRow leaves mAttachedManagers alone, so the iterator stays valid in this loop; the
    // entry itself is erased last.
    for (int32_t id : attached->ids)
        RemoveRow(id);
    mAttachedManagers.erase(attached);
}

// Rows of the old manager go at once. Those of the new one appear when it reports them, and a null
// newManager leaves just the removal.
void SampleMissingPopup::OnSamplesManagerReplaced(WrapperLib::ISamplesManager* oldManager,
                                                  WrapperLib::ISamplesManager* newManager)
{
    OnSamplesManagerRemoved(oldManager);
    AttachSamplesManager(newManager);
}

// Keeps one row per id: a repeated report only changes the path shown, without a new layout.
void SampleMissingPopup::AddRow(int32_t id, const std::string& path)
{
    const auto existing =
        std::find_if(mRows.begin(), mRows.end(), [id](const MissingSample& row) { return row.id == id; });
    if (existing != mRows.end())
    {
        existing->path = path;
        mRowTextBoxes[static_cast<size_t>(existing - mRows.begin())]->SetText(path);
        return;
    }
    mRows.push_back({id, path});
    auto button = std::make_unique<Button>("", false);
    button->SetText(mCopyNoRelocate ? "Reimport" : "Locate");
    button->SetStateTextColours(mButtonStyle.textColour, mButtonStyle.textColour);
    button->SetBackgroundColour(mButtonStyle.backgroundColour);
    // A hover colour that was never set is not passed on, so the button keeps its own.
    if (mButtonStyle.hoverColour != juce::Colour(kButtonUnsetArgb))
        button->SetHoverColour(mButtonStyle.hoverColour);
    button->SetFont(mButtonStyle.font, true);
    auto textBox = std::make_unique<TextBox>("", STextBoxAttribute());
    textBox->SetText(path);
    textBox->SetTextColour(mTextBoxStyle.textColour);
    textBox->SetBackgroundColour(mTextBoxStyle.backgroundColour);
    textBox->SetFont(mTextBoxStyle.font, true);
    // Built here rather than by the view builder, which would finish it so.
    textBox->UpdateAfterChildrenLoading();
    button->AddListener(this);
    addAndMakeVisible(*textBox);
    addAndMakeVisible(*button);
    button->InheritRenderContext();
    textBox->InheritRenderContext();
    mRowButtons.push_back(std::move(button));
    mRowTextBoxes.push_back(std::move(textBox));
    // The layout indexes buttons and text boxes by row, so it may run only after all three vectors
    // have grown.
    ApplyLaidOutHeight();
}

// Erases the same index from the three vectors; an unknown id does nothing. Closing an emptied
// popup is left to OnSampleStatusChanged.
void SampleMissingPopup::RemoveRow(int32_t id)
{
    const auto row =
        std::find_if(mRows.begin(), mRows.end(), [id](const MissingSample& r) { return r.id == id; });
    if (row == mRows.end())
        return;
    // Taken before the erase, which invalidates the iterator.
    const auto index = row - mRows.begin();
    mRows.erase(row);
    mRowButtons[static_cast<size_t>(index)]->RemoveListener(this);
    mRowButtons.erase(mRowButtons.begin() + index);
    mRowTextBoxes.erase(mRowTextBoxes.begin() + index);
    ApplyLaidOutHeight();
}

// Returns the first attached manager that listed the id when it was attached, or null.
WrapperLib::ISamplesManager* SampleMissingPopup::FindManager(int32_t id) const
{
    for (const AttachedManager& attached : mAttachedManagers)
        if (std::find(attached.ids.begin(), attached.ids.end(), id) != attached.ids.end())
            return attached.manager;
    return nullptr;
}

// Each part is cut to whole pixels separately, the rows as one block. With a design width of 1600,
// a top of 200 and a bottom of 400, the ratios are 0.125, 0.25 and 0.0625 per row; at width 800
// three rows give 100 + 200 + 150 = 450.
int SampleMissingPopup::LaidOutHeight() const
{
    const auto width = static_cast<float>(getWidth());
    return static_cast<int>(width * mTopRatio) + static_cast<int>(width * mBottomRatio) +
           static_cast<int>(width * mRowRatio * static_cast<float>(mRows.size()));
}

void SampleMissingPopup::ApplyLaidOutHeight()
{
    // Samples may be reported before the children are loaded. Such rows are laid out at the end of
    // UpdateAfterChildrenLoading.
    if (mTop == nullptr || mBottom == nullptr)
        return;
    SetHeight(LaidOutHeight());
    // Called explicitly so that the rows are placed even if the height did not change.
    UpdateChildrenBounds();
}

void SampleMissingPopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    mTop = GetChild("SampleMissingPopup Top", true);
    mBottom = GetChild("SampleMissingPopup Bottom", true);
    if (mTop == nullptr || mBottom == nullptr)
        BRENVIK_THROW("Missing mandatory Top and/or Bottom part in SampleMissingPopup");
    // The ratios keep the designed look at any width; none without one.
    const int designWidth = getWidth();
    // The width is the divisor of every ratio below.
    if (designWidth <= 0)
        BRENVIK_THROW("SampleMissingPopup needs a width to lay out its rows");
    const auto w0 = static_cast<float>(designWidth);
    mTopRatio = static_cast<float>(mTop->getHeight()) / w0;
    mBottomRatio = static_cast<float>(mBottom->getHeight()) / w0;
    mRowRatio = static_cast<float>(kDesignRowHeight) / w0;
    mTextBoxFontRatio = mTextBoxStyle.font.getHeightInPoints() / w0;
    mButtonFontRatio = mButtonStyle.font.getHeightInPoints() / w0;
    // The type is checked through ButtonBase, but the SmartComponent pointer is kept, since clicks
    // are compared with it.
    SmartComponent* ok = GetChild("SampleMissingPopup Ok Button", /*recursive=*/true);
    mOkButton = dynamic_cast<ButtonBase*>(ok) != nullptr ? ok : nullptr;
    if (mOkButton == nullptr)
        BRENVIK_THROW("Missing mandatory Ok Button in SampleMissingPopup");
    mOkButton->AddListener(this);
    UpdateChildrenBounds();
}

void SampleMissingPopup::UpdateChildrenBounds()
{
    ATopLevelComponent::UpdateChildrenBounds();
    // SetHeight below can lead back into this method; mInLayout ends that inner call before it
    // sizes anything again.
    if (mInLayout || mTop == nullptr || mBottom == nullptr)
        return;
    const int width = getWidth();
    if (width <= 0)
        return;
    const auto w = static_cast<float>(width);
    const int topHeight = static_cast<int>(w * mTopRatio);
    const int bottomHeight = static_cast<int>(w * mBottomRatio);
    if (getHeight() != LaidOutHeight())
    {
        mInLayout = true;
        SetHeight(LaidOutHeight());
        mInLayout = false;
    }
    // Only the vertical position and height are set here; x and width stay as they are.
    mTop->setBounds(mTop->getX(), 0, mTop->getWidth(), topHeight);
    mBottom->setBounds(mBottom->getX(), getHeight() - bottomHeight, mBottom->getWidth(), bottomHeight);
    // At width 800 with a row ratio of 0.0625 the pitch is 50, the margin 5 and the inner height
    // 40. x0 is 23, the text box spans 23 to 663, and the button starts at 686 and is 91 wide,
    // which leaves 23 on the right.
    const int pitch = static_cast<int>(w * mRowRatio);
    const int margin = pitch / 10;
    const int inner = pitch - 2 * margin;
    const int x0 = width * 70 / 2400;
    // Computed from the design ratio and not from the last size, so repeated resizing adds up no
    // rounding. The style keeps the result, so AddRow gives new rows the current size.
    mTextBoxStyle.font = mTextBoxStyle.font.withPointHeight(mTextBoxFontRatio * w);
    mButtonStyle.font = mButtonStyle.font.withPointHeight(mButtonFontRatio * w);
    for (size_t i = 0; i < mRows.size(); ++i)
    {
        const int y = mTop->getBottom() + margin + static_cast<int>(i) * pitch;
        TextBox& textBox = *mRowTextBoxes[i];
        textBox.setBounds(x0, y, 4 * width / 5, inner);
        textBox.SetFont(mTextBoxStyle.font, true);
        const int buttonX = textBox.getRight() + x0;
        mRowButtons[i]->setBounds(buttonX, y, width - buttonX - x0, inner);
        mRowButtons[i]->SetFont(mButtonStyle.font, true);
    }
}

void SampleMissingPopup::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& e)
{
    if (component != nullptr && component == mOkButton)
    {
        CloseComponent();
        return;
    }
    for (size_t i = 0; i < mRowButtons.size(); ++i)
        if (component == mRowButtons[i].get())
        {
            // The chooser opens after the click has been handled.
            postMessage(new LocateMessage(mRows[i].id, mRows[i].path));
            return;
        }
    ATopLevelComponent::onSmartComponentClicked(component, e);
}

void SampleMissingPopup::handleMessage(const juce::Message& message)
{
    const auto* locate = dynamic_cast<const LocateMessage*>(&message);
    if (locate == nullptr)
        return;
    // Errors are logged here so that they do not escape into the message loop.
    try
    {
        Locate(locate->id, locate->path);
    }
    catch (const std::exception& error)
    {
        DeclarativeUI::LogCallbackException("SampleMissingPopup::handleMessage", error.what());
    }
}

void SampleMissingPopup::Locate(int32_t id, const std::string& path)
{
    LocateRequest request;
    // The extensions ".wav" and ".aiff" become "*.wav;*.aiff". Without a manager for the id the
    // pattern stays empty.
    if (WrapperLib::ISamplesManager* manager = FindManager(id))
        for (const std::string& extension : manager->GetAcceptedExtensions())
            request.patterns += (request.patterns.empty() ? "*" : ";*") + extension;
    request.title = "Locate Sample " + std::filesystem::path(path).filename().string();
    request.startPath = path;
    const juce::Component::SafePointer<SampleMissingPopup> self(this);
    // May run long after this method returned, hence the copied path and the guarded pointer. A
    // cancelled chooser changes nothing.
    auto done = [self, path](const std::string& chosen)
    {
        if (self == nullptr || chosen.empty())
            return;
        try
        {
            self->UseReplacement(path, self->ReplacementPath(path, chosen));
        }
        catch (const std::exception& error)
        {
            DeclarativeUI::LogCallbackException("SampleMissingPopup::Locate", error.what());
        }
    };
    if (mFileChooser)
        mFileChooser(request, std::move(done));
    else
        LaunchToolkitChooser(request, std::move(done));
}

void SampleMissingPopup::LaunchToolkitChooser(const LocateRequest& request,
                                              std::function<void(const std::string&)> done)
{
    // Held in a member because a juce::FileChooser must live until its asynchronous callback has
    // run. A new request replaces the previous chooser.
    mToolkitChooser = std::make_unique<juce::FileChooser>(request.title, juce::File(request.startPath),
                                                          request.patterns, true, false, this);
    mToolkitChooser->launchAsync(
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [done = std::move(done)](const juce::FileChooser& chooser)
        {
            const juce::File result = chooser.getResult();
            done(result == juce::File() ? std::string() : result.getFullPathName().toStdString());
        });
}

std::string SampleMissingPopup::ReplacementPath(const std::string& missingPath,
                                                const std::string& chosen) const
{
    // In relocate mode the chosen file is used where it is.
    if (!mCopyNoRelocate)
        return chosen;
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(missingPath).parent_path();
    // The copy keeps the chosen file's name: for a missing "/a/kick.wav" and a chosen
    // "/b/snare.wav" the target is "/a/snare.wav".
    const fs::path target = folder / fs::path(chosen).filename();
    std::error_code error;
    // A failure here is not checked, since the copy below then fails as well and logs the reason.
    fs::create_directories(folder, error);
    if (fs::exists(target, error))
    {
        // Another file of that name is the user's: it is never replaced.
        if (fs::equivalent(chosen, target, error) || SameSampleFileContent(chosen, target))
            return target.string();
        BRENVIK_LOG("gui", kLogWarning, "Not replacing the different file ", target.string(), " by ", chosen);
        return chosen;
    }
    // Without options copy_file refuses an existing target, so nothing is overwritten even if a
    // file appeared after the check. On failure the sample is used from its chosen place.
    if (!fs::copy_file(chosen, target, error))
    {
        BRENVIK_LOG("gui", kLogWarning, "Can not copy ", chosen, " to ", target.string(), ": ",
                    error.message());
        return chosen;
    }
    return target.string();
}

void SampleMissingPopup::UseReplacement(const std::string& missingPath, const std::string& newPath)
{
    // Several slots may miss the same file; the rows change on the way.
    std::vector<int32_t> ids;
    for (const MissingSample& row : mRows)
        if (row.path == missingPath)
            ids.push_back(row.id);
    const juce::Component::SafePointer<SampleMissingPopup> self(this);
    for (int32_t id : ids)
    {
        WrapperLib::ISamplesManager* manager = FindManager(id);
        if (manager == nullptr)
            continue;
        // Cleared for each id, so that the flag tells about this SetSamplePath call only.
        mNotified = false;
        const unsigned int status = manager->SetSamplePath(newPath, id, 1);
        // The call runs the manager's and its listeners' code, which may delete this popup.
        if (self == nullptr)
            return;
        // If the manager sent no report, its returned status is handled as one. A status that is
        // still unusable keeps the row, now showing newPath.
        if (!mNotified)
            OnSampleStatusChanged(id, status, newPath);
    }
}

} // namespace Brenvik::JuceBrenvikLib
