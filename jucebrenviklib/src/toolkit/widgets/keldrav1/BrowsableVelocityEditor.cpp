/*
 * Lets a user pick, delete and save velocity curves stored as XML files in a factory and a user
 * folder. A click on the list button rebuilds the list, fills a popup menu and shows it; the
 * answer comes back later in ApplyMenuResult, which loads a curve, deletes one or opens the save
 * dialog. The children must have been found by UpdateAfterChildrenLoading before any of this
 * works. The menu and its rows share one VelocityCurveMenu, in which a row's press on the delete
 * mark changes the meaning of the answer. Two parallel lists hold the names and origins, and an
 * index is valid for both until the next refresh.
 */
#include "jucebrenviklib/src/toolkit/widgets/keldrav1/BrowsableVelocityEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "basictools/CException.h"
#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLFile.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/OkCancelDialog.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/graphics/CaseChecker.h"
#include "jucebrenviklib/src/toolkit/graphics/FontFileNames.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/keldrav1/DeprecatedVelocityCurveEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ComboboxIconItem.h"
#include "wrapperlib/src/model/Params/Preferences.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;

constexpr const char* kVelocityProfilesFolder = "resources/vel_profiles";
constexpr const char* kVelocityMenuHeader = "Velocity Curve Presets";
// LoadCurveFile and SaveVelocityCurveFile both use this element name, so changing it would make
// LoadCurveFile skip the points of curves already saved.
constexpr const char* kVelocityPointElement = "velocity-curve-point";
constexpr juce::juce_wchar kVelocityDeleteGlyph = 0xE905;
constexpr juce::uint32 kVelocityUnsetColour = 0x00FFFFFFu;
constexpr const char* kVelocityFieldName = "velcurve";

// Names listed from one folder: regular files ending in ".vel", in listing
// order; a name that could not be one path component is left out.
std::vector<std::string> ListCurveFiles(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // With an error code the constructor does not throw, so a folder that does not exist yet, such
    // as that of a user without saved curves, gives an empty list.
    fs::directory_iterator it(folder, error);
    if (error)
        return names;
    const std::string extension = std::string(".") + BrowsableVelocityEditor::kCurveFileExtension;
    for (const fs::directory_entry& entry : it)
    {
        std::error_code kind;
        if (!entry.is_regular_file(kind) || entry.path().extension().string() != extension)
            continue;
        std::string name = entry.path().stem().string();
        if (IsSafePathComponent(name))
            names.push_back(std::move(name));
    }
    return names;
}

// A standard text-to-float conversion: leading blanks accepted, trailing
// characters ignored; no number at all, or not a finite one, throws.
float ReadCurveNumber(std::string_view value)
{
    // strtof needs a terminated string, which a string_view does not promise, hence the copy.
    const std::string text(value);
    char* end = nullptr;
    const float number = std::strtof(text.c_str(), &end);
    // An end pointer still at the start means that no number was read. A value too large for a
    // float, such as 1e99, becomes infinite and is turned down by the second test.
    if (end == text.c_str() || !std::isfinite(number))
        BRENVIK_THROW("Velocity curve editor - Not a number: " + text);
    return number;
}

std::string SixDecimals(float value)
{
    // The buffer holds even the largest float: 39 digits, a sign, the point, six decimals and the
    // terminator make 48 characters.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    return buffer;
}

bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    // Looks at the entry itself and does not follow a symbolic link, so a link does not count as a
    // regular file. A missing file gives false and no exception.
    return fs::is_regular_file(fs::symlink_status(path, error));
}

} // namespace

BrowsableVelocityEditor::BrowsableVelocityEditor(const std::string& name) : SmartComponent(name)
{
}

BrowsableVelocityEditor::~BrowsableVelocityEditor()
{
    // The button must not keep a pointer to a destroyed listener.
    if (mListButton != nullptr)
        mListButton->RemoveListener(this);
}

BrowsableVelocityEditor* BrowsableVelocityEditor::Create(const XmlNode* node, const std::string& name,
                                                         DeclarativeUI::SShared& shared)
{
    // The unique_ptr frees the editor if reading an attribute throws; the caller takes ownership
    // at release.
    auto editor = std::make_unique<BrowsableVelocityEditor>(name);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    editor->browserTextColour = AColour::GetOptionalColourAttribute("browser-text-color", node, style, shared)
                                    .value_or(juce::Colour());
    editor->browserHoverColour =
        AColour::GetOptionalColourAttribute("browser-hover-color", node, style, shared)
            .value_or(juce::Colour());
    return editor.release();
}

std::string BrowsableVelocityEditor::FactoryFolder()
{
    const std::string resources = Resources::GetInstance()->GetResourcesFolder();
    return GetParentFolder(resources) + "/" + kVelocityProfilesFolder + "/Factory";
}

std::string BrowsableVelocityEditor::UserFolder()
{
    // The bundle may be read-only: user curves live in the per-user folder.
    const std::string user =
        WrapperLib::Preferences::GetUserFolder(Resources::GetInstance()->GetProductName());
    if (user.empty())
        return GetParentFolder(Resources::GetInstance()->GetResourcesFolder()) + "/" +
               kVelocityProfilesFolder + "/User";
    // The parts are joined without a slash, so the user folder has to end with one.
    return user + "vel_profiles/User";
}

void BrowsableVelocityEditor::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    const juce::String editorName = getName() + " Editor";
    const juce::String buttonName = getName() + " List Button";
    mCurveEditor = nullptr;
    mListButton = nullptr;
    // The children are found by name: for an editor called "vel" these are "vel Editor" and "vel
    // List Button". A child with the right name but another type gives null from the cast, and the
    // search goes on.
    for (juce::Component* child : getChildren())
    {
        if (child->getName() == editorName && mCurveEditor == nullptr)
            mCurveEditor = dynamic_cast<DeprecatedVelocityCurveEditor*>(child);
        else if (child->getName() == buttonName && mListButton == nullptr)
            mListButton = dynamic_cast<Button*>(child);
    }
    if (mCurveEditor == nullptr)
        BRENVIK_THROW("BrowsableVelocityEditor " + getName().toStdString() +
                      ": needs a velocity curve editor named '" + editorName.toStdString() + "'");
    if (mListButton == nullptr)
        BRENVIK_THROW("BrowsableVelocityEditor " + getName().toStdString() + ": needs a button named '" +
                      buttonName.toStdString() + "'");
    // The listener is added after both checks, so a component that fails to load has not
    // registered itself with the button.
    mListButton->AddListener(this);
    RefreshCurveList();
    mCurrentCurveName.clear();
    // Keeps the row height in proportion to the component. An editor that is later twice as high
    // gets menu rows of twice kDesignRowHeight. A height of zero gives the ratio 0, and
    // BuildCurveMenu then uses rows of one pixel.
    mRowHeightRatio =
        getHeight() > 0 ? static_cast<float>(kDesignRowHeight) / static_cast<float>(getHeight()) : 0.0f;
}

void BrowsableVelocityEditor::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                      const juce::MouseEvent&)
{
    // The null test comes first because mListButton can be null too, and two null pointers would
    // compare equal.
    if (component == nullptr || component != mListButton)
        return;
    ShowMenu(BuildCurveMenu());
}

void BrowsableVelocityEditor::AddCurve(const std::string& name, bool isUser)
{
    // Both lists have to grow together, since the same index reads the name from one and the
    // origin from the other.
    mCurveNames.push_back(name);
    mCurveIsUser.push_back(isUser);
}

void BrowsableVelocityEditor::RefreshCurveList()
{
    // Factory curves come first and user curves after them, so an index may mean another curve
    // after files have changed. A name can occur once in each folder, so a name identifies a curve
    // only together with its origin.
    mCurveNames.clear();
    mCurveIsUser.clear();
    for (const std::string& name : ListCurveFiles(FactoryFolder()))
        AddCurve(name, false);
    // User curves are the user's own work: they stay listed even when the
    // factory curves are missing.
    for (const std::string& name : ListCurveFiles(UserFolder()))
        AddCurve(name, true);
}

std::shared_ptr<BrowsableVelocityEditor::VelocityCurveMenu> BrowsableVelocityEditor::BuildCurveMenu()
{
    RefreshCurveList();
    // The menu is shared because the rows hold a plain pointer to it and the answer arrives after
    // this call has returned; the callback in ShowMenu keeps it alive until then.
    auto menu = std::make_shared<VelocityCurveMenu>();
    if (mListButton != nullptr)
    {
        menu->font = mListButton->GetTextPart().GetFont();
        menu->textColour = mListButton->GetTextPart().GetColour();
    }
    menu->browserHoverColour = browserHoverColour;
    menu->browserTextColour = browserTextColour;
    menu->rowHeight = std::max(1, static_cast<int>(static_cast<float>(getHeight()) * mRowHeightRatio));
    // An edited curve no longer matches its file, so no row is marked as current. Without a curve
    // editor none is marked either.
    const bool modified = mCurveEditor == nullptr || mCurveEditor->isModified;
    for (size_t i = 0; i < mCurveNames.size(); ++i)
        menu->rows.push_back(
            {mCurveNames[i], mCurveIsUser[i], !modified && static_cast<int32_t>(i) == mCurrentCurveIndex});
    FillMenu(*menu);
    return menu;
}

void BrowsableVelocityEditor::FillMenu(VelocityCurveMenu& menu) const
{
    // ApplyMenuResult fills the same menu again after a delete; without clearing, the former rows
    // would remain beside the new ones.
    menu.menu.clear();
    menu.menu.addSectionHeader(kVelocityMenuHeader);
    for (size_t i = 0; i < menu.rows.size(); ++i)
    {
        auto item = std::make_unique<VelocityCurvePopupItem>(menu.rows[i], &menu);
        // The row is at least as wide as its text plus two row heights: a text of 80.2 pixels and
        // a row height of 20 give 81 + 40 = 121.
        const int width =
            std::max(item->getWidth(), static_cast<int>(std::ceil(menu.font.getStringWidthFloat(
                                           juce::String::fromUTF8(menu.rows[i].name.c_str())))) +
                                           2 * menu.rowHeight);
        // Item ids start at 1 because JUCE reports 0 for a menu closed without a choice.
        // ApplyMenuResult subtracts 1 to get back to the row.
        menu.menu.addCustomItem(
            static_cast<int>(i) + 1,
            std::make_unique<PopupItemHolder<VelocityCurvePopupItem>>(std::move(item), width, menu.rowHeight),
            nullptr, juce::String::fromUTF8(menu.rows[i].name.c_str()));
    }
    menu.menu.addSeparator();
    // The save id must lie outside 1 to the number of rows, since ApplyMenuResult tests for a row
    // first.
    menu.menu.addItem(menu.SaveId(), "Save As");
    menu.menu.setLookAndFeel(&getLookAndFeel());
}

void BrowsableVelocityEditor::ShowMenu(const std::shared_ptr<VelocityCurveMenu>& menu)
{
    // Asynchronous: the host's loop runs on while the menu is open; an
    // editor that went meanwhile takes no answer.
    const juce::Component::SafePointer<BrowsableVelocityEditor> self(this);
    juce::Component* target = mListButton != nullptr ? static_cast<juce::Component*>(mListButton) : this;
    // A menu needs a place on screen to be attached to.
    if (!target->isShowing())
        return;
    // The lambda holds the shared menu, and with it the rows and the delete flag, until the answer
    // has been handled. The SafePointer turns null if the editor is destroyed first.
    menu->menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(target),
                             [self, menu](int result)
                             {
                                 if (self == nullptr)
                                     return;
                                 DeclarativeUI::GuardCallback("BrowsableVelocityEditor::ApplyMenuResult",
                                                              [&] { self->ApplyMenuResult(menu, result); });
                             });
}

void BrowsableVelocityEditor::ApplyMenuResult(const std::shared_ptr<VelocityCurveMenu>& menu, int result)
{
    if (menu == nullptr)
        return;
    const bool isRow = result >= 1 && result <= static_cast<int>(menu->rows.size());
    if (menu->deleteRequested && isRow)
    {
        // Cleared before the menu is shown again; otherwise the next plain choice of a row would
        // delete that curve as well.
        menu->deleteRequested = false;
        const auto position = static_cast<size_t>(result - 1);
        // This is a copy, so the row's data does not depend on the vector that is shortened below.
        const VelocityCurveMenu::Row row = menu->rows[position];
        // A factory curve is never removed; a row goes only with its file.
        if (row.isUser && DeleteUserCurve(row.name))
            menu->rows.erase(menu->rows.begin() + static_cast<std::ptrdiff_t>(position));
        // Refilling numbers the rows anew. After row 2 of 4 is erased, the former row 3 gets id 2,
        // so id minus one finds the right row again.
        FillMenu(*menu);
        ShowMenu(menu);
        return;
    }
    // A delete mark pressed on one row and released elsewhere asks nothing.
    menu->deleteRequested = false;
    // LoadProfile takes an index into the current lists, so they are read again before the row is
    // looked up. A menu closed with 0 does this refresh and nothing else.
    RefreshCurveList();
    if (isRow)
    {
        // The list may have changed while the menu was open: the row's own
        // curve is loaded, wherever it now is.
        const VelocityCurveMenu::Row& row = menu->rows[static_cast<size_t>(result - 1)];
        for (size_t i = 0; i < mCurveNames.size(); ++i)
            if (mCurveNames[i] == row.name && mCurveIsUser[i] == row.isUser)
            {
                LoadProfile(static_cast<int32_t>(i));
                break;
            }
    }
    else if (result == menu->SaveId())
        OpenSaveAsDialog();
}

bool BrowsableVelocityEditor::DeleteUserCurve(const std::string& name)
{
    if (!IsSafePathComponent(name))
        return false;
    const std::string path = UserFolder() + "/" + name + "." + kCurveFileExtension;
    // The file is checked before the removal, so a curve that is already gone gives false without
    // a log entry, and its row stays in the open menu.
    if (!IsRegularFile(path))
        return false;
    std::error_code error;
    if (!fs::remove(path, error))
    {
        BRENVIK_LOG_AT("midi", kLogError, " Failed to delete velocity curve file ", path, ": ",
                       error.message());
        return false;
    }
    return true;
}

// Returns true once the curve is in the editor. The index must come from the lists as they are
// now; one that is out of range, or a file that has disappeared since the listing, gives false and
// leaves the current curve's name and index as they were.
bool BrowsableVelocityEditor::LoadProfile(int32_t index)
{
    if (mCurveEditor == nullptr || index < 0 || static_cast<size_t>(index) >= mCurveNames.size())
        return false;
    const std::string& name = mCurveNames[static_cast<size_t>(index)];
    const std::string folder = mCurveIsUser[static_cast<size_t>(index)] ? UserFolder() : FactoryFolder();
    if (!IsSafePathComponent(name))
        return false;
    const std::string path = folder + "/" + name + "." + kCurveFileExtension;
    if (!IsRegularFile(path))
        return false;
    const std::string curveName = name;
    try
    {
        switch (LoadCurveFile(path, curveName, index))
        {
        case CurveRead::kLoaded:
            return true;
        case CurveRead::kUnreadable:
            BRENVIK_LOG_AT("midi", kLogError, " Error on opening XML file : filename_plug_prefmidi = ", path);
            return false;
        case CurveRead::kIncomplete:
            return false;
        }
    }
    catch (const std::exception& error)
    {
        const std::string text = error.what();
        BRENVIK_LOG_AT("description", kLogError, "[XML] Error on parse midi config file ", path,
                       text.empty() ? std::string() : " : " + text);
    }
    // Reached after an exception, since the three cases above return. No curve counts as current
    // any more, so no menu row is marked.
    mCurrentCurveName.clear();
    mCurrentCurveIndex = -1;
    return false;
}

BrowsableVelocityEditor::CurveRead
BrowsableVelocityEditor::LoadCurveFile(const std::string& path, const std::string& name, int32_t index)
{
    // The rapidxml nodes point into the document's memory and the text it was parsed from, so both
    // have to live as long as root is used.
    XmlDocument document;
    std::string text;
    const XmlNode* root = LoadXmlRoot(path, document, text);
    if (root == nullptr)
        return CurveRead::kUnreadable;
    std::vector<std::pair<float, float>> points;
    for (const XmlNode* node = root->first_node(); node != nullptr; node = node->next_sibling())
    {
        // Text, comments and other elements are skipped, but a point without x or y ends the load.
        // All points are collected and counted before the editor is touched, so an incomplete or
        // malformed file leaves its curve in place.
        if (node->type() != rapidxml::node_element || NameOf(node) != kVelocityPointElement)
            continue;
        const XmlAttribute* x = node->first_attribute("x");
        const XmlAttribute* y = node->first_attribute("y");
        if (x == nullptr || y == nullptr)
            return CurveRead::kIncomplete;
        points.emplace_back(ReadCurveNumber(ValueOf(x)), ReadCurveNumber(ValueOf(y)));
    }
    // A negative maxPoints is raised to 0, because converted to size_t it would become a huge
    // limit.
    if (points.size() > static_cast<size_t>(std::max(mCurveEditor->maxPoints, 0)))
        BRENVIK_THROW("Velocity curve editor - Trying to load too many points");
    // The editor's drawing and point rules need both ends.
    if (points.size() < 2)
        BRENVIK_THROW("Velocity curve editor - A curve needs at least two points");

    // In the file y grows upwards, while on screen it grows downwards, so y is mirrored after
    // clamping: 0.75 is added as 0.25, and 1.3 counts as 1 and is added as 0.
    mCurveEditor->DeleteAllPoints();
    for (const auto& [x, y] : points)
        mCurveEditor->AddPoint(std::clamp(x, 0.0f, 1.0f), 1.0f - std::clamp(y, 0.0f, 1.0f));
    // This second pass starts once all points are in, so PlacePoint works on the full curve.
    for (size_t i = 0; i < mCurveEditor->GetPointCount(); ++i)
    {
        const juce::Point<int> at = mCurveEditor->GetPoint(i).getPosition();
        mCurveEditor->PlacePoint(static_cast<int32_t>(i), at.x, at.y);
    }
    mCurveEditor->RebuildCurvePaths();
    // Cleared after the points have been placed. BuildCurveMenu marks the current row only while
    // this flag is false.
    mCurveEditor->isModified = false;
    // The sound follows the loaded curve at once, not at the next edit.
    mCurveEditor->WritePointsToParameters();
    mCurveEditor->repaint();
    mCurrentCurveName = name;
    mCurrentCurveIndex = index;
    return CurveRead::kLoaded;
}

void BrowsableVelocityEditor::OpenSaveAsDialog()
{
    // Both the save and the close callbacks can run after this method has returned, so they reach
    // the editor through a SafePointer and do nothing once it is gone.
    const juce::Component::SafePointer<BrowsableVelocityEditor> self(this);
    auto dialog = std::make_unique<OkCancelDialog>(
        "Save current velocity curve", juce::String("Please choose a new name \nfor this velocity curve"),
        [self](BrenvikDialog* shown) { return self != nullptr && self->SaveVelocityCurveFile(shown); }, "",
        "", false, [](BrenvikDialog*) { return true; }, "");
    dialog->SetTitle("Save current velocity curve");
    dialog->AddTextField(kVelocityFieldName, "", mCurrentCurveName);
    // The member takes the dialog over before it is shown, because the local pointer ends with
    // this method while the dialog is still open.
    mSaveDialog = std::move(dialog);
    mSaveDialog->ShowModal(
        [self](int)
        {
            // Runs after the dialog let go of its window.
            if (self != nullptr)
                self->mSaveDialog.reset();
        });
}

bool BrowsableVelocityEditor::SaveVelocityCurveFile(BrenvikDialog* dialog)
{
    if (dialog == nullptr || mCurveEditor == nullptr)
        return false;
    dialog->StoreValues();
    const std::string name = dialog->GetAttributeValue(kVelocityFieldName);
    // The name becomes a file name: checked again here, whoever asked.
    std::string message;
    // ValidateName fills in a message for its own refusals. A name that fails the path check
    // instead leaves it empty, and the general text below is shown.
    if (!ValidateName(name, kMaxNameLength, message) || !IsSafePathComponent(name))
    {
        dialog->SetErrorText(
            juce::String::fromUTF8(
                (message.empty() ? std::string("Please use another name") : message).c_str()),
            false);
        return false;
    }
    const std::string userDir = UserFolder();
    std::error_code error;
    fs::create_directories(userDir, error);
    const std::string path = userDir + "/" + name + "." + kCurveFileExtension;
    try
    {
        XmlDocument document;
        XmlNode* root = CreateXmlDocument(&document);
        if (root == nullptr)
        {
            BRENVIK_LOG_AT("midi", kLogError, " Error on opening XML document.");
            return false;
        }
        // A point's position is its top-left corner, so it can travel the editor's size less that
        // of the point. With a width of 210 and a point of 10, x = 50 is stored as 50 / 200 =
        // 0.25. An editor no larger than a point stores 0 and avoids a division by zero.
        const int s = mCurveEditor->ScaledPointSize();
        const auto w = static_cast<float>(mCurveEditor->getWidth() - s);
        const auto h = static_cast<float>(mCurveEditor->getHeight() - s);
        for (size_t i = 0; i < mCurveEditor->GetPointCount(); ++i)
        {
            const juce::Point<int> at = mCurveEditor->GetPoint(i).getPosition();
            const float x = w > 0.0f ? static_cast<float>(at.x) / w : 0.0f;
            // Mirrors y back to the file's upward direction, the reverse of the step in
            // LoadCurveFile: a quarter of the way down is stored as 0.75.
            const float y = h > 0.0f ? 1.0f - static_cast<float>(at.y) / h : 0.0f;
            XmlNode* point = document.allocate_node(rapidxml::node_element, kVelocityPointElement);
            // A rapidxml attribute keeps only a pointer to its value. The text from SixDecimals is
            // a temporary, so it is copied into the document's own memory, which lasts until the
            // file is written.
            point->append_attribute(
                document.allocate_attribute("x", document.allocate_string(SixDecimals(x).c_str())));
            point->append_attribute(
                document.allocate_attribute("y", document.allocate_string(SixDecimals(y).c_str())));
            root->append_node(point);
        }
        if (!SaveXmlFile(path, &document))
        {
            BRENVIK_LOG_AT("midi", kLogError, " Failed to save midi config pref on file ", path);
            return false;
        }
    }
    catch (const std::exception& failure)
    {
        const std::string text = failure.what();
        BRENVIK_LOG_AT("description", kLogError, "[XML] Error on write midi config file ", path,
                       text.empty() ? std::string() : " : " + text);
        return false;
    }
    return true;
}

// ---- Menu row ----

VelocityCurvePopupItem::VelocityCurvePopupItem(const BrowsableVelocityEditor::VelocityCurveMenu::Row& row,
                                               BrowsableVelocityEditor::VelocityCurveMenu* owningMenu)
    : SmartComponent(row.name), mIsUser(row.isUser), mIsSelected(row.isSelected),
      mHoverFill(kVelocityUnsetColour), mOwningMenu(owningMenu)
{
    // A font that cannot be loaded is logged and does not stop the row from being built;
    // DrawBackground then uses the multiplication sign.
    try
    {
        mIconFont = CSingleton<AFont>::GetInstance()->GetFont(std::string(FontFileNames::BrandFontFile));
        mHasIconFont = true;
    }
    catch (const CException& error)
    {
        BRENVIK_LOG("gui", kLogError, "VelocityCurvePopupItem ", row.name, ": ", error.what());
    }
    if (mOwningMenu == nullptr)
        return;
    GetTextPart().SetFont(mOwningMenu->font);
    SetTextColour(mOwningMenu->textColour);
    mBrowserTextColour = mOwningMenu->browserTextColour;
    const juce::Colour hover = mOwningMenu->browserHoverColour;
    if (hover != juce::Colour(kVelocityUnsetColour))
    {
        mHoverFill = hover;
        SetRepaintsOnMouseActivity(true);
    }
    if (mIsSelected)
    {
        // Moves each channel towards white by dividing its distance from 255 by 1.2: 0 becomes 42,
        // 135 becomes 155 and 255 stays. The selected row thus gets a lighter shade of the hover
        // colour with the same alpha.
        const auto brighten = [](juce::uint8 c)
        { return static_cast<juce::uint8>(255.0 - (255.0 - static_cast<double>(c)) / 1.2); };
        mNormalFill = juce::Colour(brighten(hover.getRed()), brighten(hover.getGreen()),
                                   brighten(hover.getBlue()), hover.getAlpha());
    }
}

VelocityCurvePopupItem::~VelocityCurvePopupItem() = default;

bool VelocityCurvePopupItem::IsHighlighted() const
{
    // The menu puts the row into a holder, which knows whether it is highlighted. A row without
    // such a parent counts as not highlighted.
    const auto* holder = dynamic_cast<const juce::PopupMenu::CustomComponent*>(getParentComponent());
    return holder != nullptr && holder->isItemHighlighted();
}

void VelocityCurvePopupItem::mouseDown(const juce::MouseEvent& e)
{
    // The menu still answers with this row; the editor then deletes rather
    // than loads.
    if (mIsUser && mOwningMenu != nullptr &&
        static_cast<float>(juce::roundToInt(e.position.x)) > 0.93f * static_cast<float>(getWidth()))
        mOwningMenu->deleteRequested = true;
}

void VelocityCurvePopupItem::DrawBackground(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const bool highlighted = IsHighlighted();
    g.setColour(highlighted ? mHoverFill : mNormalFill);
    g.fillRect(getLocalBounds());
    // The text takes 55 percent of the row, so 11 pixels of 20. The lower limit keeps the font
    // height above zero in a row without height.
    g.setFont(GetTextPart().GetFont().withHeight(std::clamp(static_cast<float>(h) * 0.55f, 0.1f, 10000.0f)));
    g.setColour(highlighted || mIsSelected ? mBrowserTextColour : GetCurrentTextColour());
    g.drawText(getName(), static_cast<int>(0.09 * w), 0, static_cast<int>(0.9 * w), h,
               juce::Justification::centredLeft, true);
    if (!mIsUser)
        return;
    // Without the icon font's mark a multiplication sign stands for it,
    // never an empty place.
    const juce::String glyph = juce::String::charToString(kVelocityDeleteGlyph);
    // A font can load and still lack the glyph, so its width is checked as well.
    const bool hasGlyph = mHasIconFont && mIconFont.getStringWidthFloat(glyph) > 0.0f;
    const juce::Font font =
        (hasGlyph ? mIconFont : GetTextPart().GetFont()).withHeight(static_cast<float>(h) * 0.7f);
    g.setFont(font);
    // Centred on its place even where wider than it: a fitted text would
    // drop the glyph.
    const int left = static_cast<int>(0.9 * w);
    // The mark is centred in the last tenth of the row: with a width of 200 that part starts at
    // 180 and the centre is 190.
    const int centre = left + static_cast<int>(0.1 * w) / 2;
    // Centres the text's full height in the row. With a height of 20, an ascent of 12 and a
    // descent of 4 the baseline is at 14, which leaves 2 pixels above and below.
    const auto baseline =
        static_cast<int>((static_cast<float>(h) + font.getAscent() - font.getDescent()) / 2.0f);
    g.drawSingleLineText(hasGlyph ? glyph : juce::String::fromUTF8("\xc3\x97"), centre, baseline,
                         juce::Justification::horizontallyCentred);
}

} // namespace Brenvik::JuceBrenvikLib
