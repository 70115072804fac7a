#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Brenvik::JuceBrenvikLib
{
class IPresetManager;
namespace DeclarativeUI
{
class SmartComponent;
class UIBuilder;
} // namespace DeclarativeUI
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::JuceBrenvikLib::Debug
{

// The file name of the module that holds this code, without folders and
// without its extension: the product's main view file is this name followed
// by "_gui.xml" in the resources folder.
std::string GetPluginFileName();

// Builds one view element, with the styles it uses, centred inside a
// component, through a new builder of the product's kind each time. Message
// thread only.
class WidgetPreviewer
{
public:
    inline static const std::string kNotAvailableText = "Preview not available";

    // Neither is owned.
    WidgetPreviewer(IPresetManager* presetManager, DeclarativeUI::SmartComponent* previewComponent);
    ~WidgetPreviewer();
    WidgetPreviewer(const WidgetPreviewer&) = delete;
    WidgetPreviewer& operator=(const WidgetPreviewer&) = delete;

    // Empties the preview component and shows that there is no widget.
    void Clear();
    // An empty element text leaves the preview as it is. A text that cannot
    // be built (bad XML, an unknown variable, a failed build) shows
    // kNotAvailableText.
    void Preview(const std::string& elementText, const std::vector<std::string>& styleTexts,
                 const std::map<std::string, std::string>& replacements);

    // The document that Preview builds, before the builder reads it.
    std::string ComposeDocument(const std::string& elementText, const std::vector<std::string>& styleTexts,
                                const std::map<std::string, std::string>& replacements) const;
    const std::string& GetPluginName() const { return mPluginFileName; }
    DeclarativeUI::UIBuilder* GetPreviewBuilder() const { return mPreviewBuilder.get(); }

private:
    void ShowNotAvailable();

    std::string mPluginFileName;
    IPresetManager* mPresetManager;
    std::shared_ptr<DeclarativeUI::UIBuilder> mPreviewBuilder;
    DeclarativeUI::SmartComponent* mPreviewComponent;
};

} // namespace Brenvik::JuceBrenvikLib::Debug
