#pragma once

#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/GroupedComponents.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
}

// What a file drop target accepts and how it looks during a drag, read from
// its element, then from its predefined style.
struct FileDropTargetAttributes
{
    FileDropTargetAttributes() = default;
    // Throws CException for a bad or doubled pattern.
    FileDropTargetAttributes(const XmlNode* node, DeclarativeUI::SShared& shared);

    // "*" any text, "?" one character, ";" between alternatives; the other
    // regex characters are taken literally.
    static std::string WildcardToRegex(const std::string& wildcard);

    bool acceptFile = true;
    bool acceptFolder = false;
    bool acceptMultiple = false;
    bool useBackgroundColour = false;
    bool useOpenGLOverlay = false;
    // The compiled pattern a file's whole path must match; null: none.
    struct Filter;
    std::shared_ptr<const Filter> filter;
    juce::Colour dragColour;
    std::string dragText;
};

// A zone that takes files and folders dragged from the file manager: it
// answers by kind, count and pattern, shows a drag colour and text while an
// accepted drag is over it, and emits the dropped paths. Painted over its
// children. Message thread only.
class FileDropTarget : public DeclarativeUI::SmartComponentOver, public juce::FileDragAndDropTarget
{
public:
    static FileDropTarget* Create(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared);
    FileDropTarget(const std::string& name, FileDropTargetAttributes&& attributes);
    ~FileDropTarget() override;

    void UpdateAfterChildrenLoading() override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;

    // Null without "use-opengl-overlay".
    DeclarativeUI::SmartComponent* GetOverlay() const { return mOverlay; }
    const FileDropTargetAttributes& GetAttributes() const { return mAttributes; }

private:
    bool AcceptsPath(const std::string& path) const;
    juce::Colour GetChangedFillColour() const;
    void SetChangedFillColour(juce::Colour colour);

    FileDropTargetAttributes mAttributes;
    juce::Colour mSavedColour;
    std::string mSavedText;
    DeclarativeUI::SmartComponent* mOverlay = nullptr;
    boost::signals2::signal<void(const std::string&)> mFileDropped;
    boost::signals2::signal<void(const std::string&, int, int)> mFileDroppedCoords;
    boost::signals2::signal<void()> mFileDroppedVoid;
    boost::signals2::signal<void(const std::string&)> mMultipleFilesDropped;
};

} // namespace Brenvik::JuceBrenvikLib
