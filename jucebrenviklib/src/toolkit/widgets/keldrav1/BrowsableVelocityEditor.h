#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class BrenvikDialog;
class Button;
class DeprecatedVelocityCurveEditor;
class OkCancelDialog;

// The frame of the older velocity curve editor that turns its list button
// into a browser of named curve files (".vel"): factory curves from the
// resources, user curves from the per-user folder. A click opens a menu to
// load a curve, delete a user curve (the mark at a row's right end) or save
// the current curve under a new name. Message thread only; nothing blocks:
// the menu and the Save As dialog answer in callbacks.
class BrowsableVelocityEditor : public DeclarativeUI::SmartComponent,
                                public DeclarativeUI::ISmartComponentListener
{
public:
    // What one open menu shows; shared with its rows, which flag a press on
    // a delete mark.
    struct VelocityCurveMenu
    {
        struct Row
        {
            std::string name;
            bool isUser = false;
            bool isSelected = false;
        };
        juce::PopupMenu menu;
        std::vector<Row> rows;
        bool deleteRequested = false;
        juce::Font font;
        juce::Colour browserHoverColour;
        juce::Colour textColour;
        juce::Colour browserTextColour;
        int rowHeight = 0;

        int SaveId() const { return static_cast<int>(rows.size()) + 1; }
    };

    static constexpr const char* kCurveFileExtension = "vel";
    static constexpr int kDesignRowHeight = 52;
    static constexpr int kMaxNameLength = 32;

    explicit BrowsableVelocityEditor(const std::string& name);
    ~BrowsableVelocityEditor() override;

    // "browser-text-color" and "browser-hover-color".
    static BrowsableVelocityEditor* Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared& shared);

    // Finds the "<name> Editor" and "<name> List Button" children (throws
    // CException when either is missing or of another kind) and lists the
    // curves.
    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;

    // Factory curves first, then user curves, in folder listing order.
    void RefreshCurveList();
    // The listed curve of that index into the editor; false, logged where
    // the file is broken, when nothing was loaded.
    bool LoadProfile(int32_t index);
    // Writes the editor's curve to the user folder under the dialog's
    // "velcurve" value; false keeps the dialog open.
    bool SaveVelocityCurveFile(BrenvikDialog* dialog);

    // The menu of the current list, and what its answer does (a delete
    // shows the menu again without the row).
    std::shared_ptr<VelocityCurveMenu> BuildCurveMenu();
    void FillMenu(VelocityCurveMenu& menu) const;
    void ApplyMenuResult(const std::shared_ptr<VelocityCurveMenu>& menu, int result);
    void OpenSaveAsDialog();

    const std::vector<std::string>& GetCurveNames() const { return mCurveNames; }
    const std::vector<bool>& GetCurveIsUser() const { return mCurveIsUser; }
    const std::string& GetCurrentCurveName() const { return mCurrentCurveName; }
    int32_t GetCurrentCurveIndex() const { return mCurrentCurveIndex; }
    DeprecatedVelocityCurveEditor* GetCurveEditor() const { return mCurveEditor; }
    OkCancelDialog* GetSaveDialog() const { return mSaveDialog.get(); }

    // The factory curves' folder ("vel_profiles/Factory" of the resources)
    // and the user curves' one (in the per-user settings folder), each
    // ending without "/".
    static std::string FactoryFolder();
    static std::string UserFolder();

    juce::Colour browserTextColour{0x00000000u};
    juce::Colour browserHoverColour{0x00000000u};

private:
    enum class CurveRead
    {
        kLoaded,
        // Empty, unreadable or without "rootnode".
        kUnreadable,
        // A point without both coordinates: nothing is changed.
        kIncomplete,
    };

    void AddCurve(const std::string& name, bool isUser);
    void ShowMenu(const std::shared_ptr<VelocityCurveMenu>& menu);
    bool DeleteUserCurve(const std::string& name);
    // Throws CException for a broken document, number or point count.
    CurveRead LoadCurveFile(const std::string& path, const std::string& name, int32_t index);

    DeprecatedVelocityCurveEditor* mCurveEditor = nullptr;
    Button* mListButton = nullptr;
    std::vector<std::string> mCurveNames;
    std::vector<bool> mCurveIsUser;
    std::string mCurrentCurveName;
    int32_t mCurrentCurveIndex = -1;
    float mRowHeightRatio = 0.0f;
    std::unique_ptr<OkCancelDialog> mSaveDialog;
};

// One curve of the menu: its name, and on a user curve the delete mark.
class VelocityCurvePopupItem : public DeclarativeUI::SmartComponent
{
public:
    VelocityCurvePopupItem(const BrowsableVelocityEditor::VelocityCurveMenu::Row& row,
                           BrowsableVelocityEditor::VelocityCurveMenu* owningMenu);
    ~VelocityCurvePopupItem() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void DrawBackground(juce::Graphics& g) override;

    bool IsUser() const { return mIsUser; }
    bool IsSelected() const { return mIsSelected; }
    juce::Colour GetNormalFill() const { return mNormalFill; }

private:
    bool IsHighlighted() const;

    juce::Font mIconFont;
    bool mHasIconFont = false;
    bool mIsUser = false;
    bool mIsSelected = false;
    juce::Colour mBrowserTextColour;
    juce::Colour mHoverFill;
    juce::Colour mNormalFill{0x00000000u};
    // The record owns the menu that owns this row.
    BrowsableVelocityEditor::VelocityCurveMenu* mOwningMenu = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib
