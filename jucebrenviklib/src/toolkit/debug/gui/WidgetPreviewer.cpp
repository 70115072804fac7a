#include "jucebrenviklib/src/toolkit/debug/gui/WidgetPreviewer.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "basictools/files/ModulePaths.h"
#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/ReplaceVariables.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLParse.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/basics/WidgetPreviewXml.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"

namespace Brenvik::JuceBrenvikLib::Debug
{

std::string GetPluginFileName()
{
    const std::string name = GetFileName(GetDyLibFullPath());
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

namespace
{

// The layout names that the preview's own document defines.
const std::vector<std::string> kPreviewLayoutNames{"PW", "PH", "PXE", "PYE", "FILL"};

bool IsPreviewLayoutName(const std::string& name)
{
    return std::find(kPreviewLayoutNames.begin(), kPreviewLayoutNames.end(), name) !=
           kPreviewLayoutNames.end();
}

// The first attribute called name after the first one, renamed with value.
void Recentre(XmlDocument& document, XmlNode* element, const char* name, const char* newName,
              const char* value)
{
    const XmlAttribute* first = element->first_attribute();
    for (XmlAttribute* attribute = first != nullptr ? first->next_attribute() : nullptr; attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        if (attribute->name_size() == std::strlen(name) &&
            std::memcmp(attribute->name(), name, attribute->name_size()) == 0)
        {
            attribute->name(document.allocate_string(newName));
            attribute->value(document.allocate_string(value));
            return;
        }
    }
}

} // namespace

WidgetPreviewer::WidgetPreviewer(IPresetManager* presetManager,
                                 DeclarativeUI::SmartComponent* previewComponent)
    : mPluginFileName(GetPluginFileName()), mPresetManager(presetManager), mPreviewComponent(previewComponent)
{
}

WidgetPreviewer::~WidgetPreviewer()
{
    mPreviewBuilder.reset();
}

void WidgetPreviewer::Clear()
{
    if (mPreviewComponent == nullptr)
        return;
    mPreviewComponent->ClearRecordedChildren();
    mPreviewComponent->SetText(std::string(NoWidgetText));
    mPreviewComponent->repaint();
}

void WidgetPreviewer::ShowNotAvailable()
{
    mPreviewComponent->ClearRecordedChildren();
    mPreviewComponent->SetText(kNotAvailableText);
    mPreviewComponent->repaint();
}

std::string WidgetPreviewer::ComposeDocument(const std::string& elementText,
                                             const std::vector<std::string>& styleTexts,
                                             const std::map<std::string, std::string>& replacements) const
{
    DeclarativeUI::UIBuilder* product = mPresetManager != nullptr ? mPresetManager->GetUIBuilder() : nullptr;
    std::string working = ExpandPreviewElement(elementText, styleTexts);
    bool bracketMode = false;
    if (product != nullptr)
    {
        const DeclarativeUI::SShared& shared = product->GetShared();
        bracketMode = shared.mSyntaxVersion >= 2;
        StringConstantMap constants;
        for (const auto& [name, value] : shared.mStringConstants)
        {
            if (!IsPreviewLayoutName(name))
                constants.emplace(name, value);
        }
        // References the product does not define stay for the builder.
        working = bracketMode ? stlutils::ReplaceVariablesLenient(working, constants)
                              : stlutils::ReplaceConstantNames(working, constants);
        // The preview's builder knows none of the product's numbers.
        const NumericConstantMap numbers(shared.mNumericConstants.begin(), shared.mNumericConstants.end());
        working = SubstituteNumericConstants(working, numbers, kPreviewLayoutNames);
    }
    working = bracketMode ? stlutils::ReplaceVariablesLenient(working, replacements)
                          : stlutils::ReplaceKeys(working, replacements);
    return BuildWidgetPreviewXml(working.empty() ? std::nullopt : std::optional<std::string>(working));
}

void WidgetPreviewer::Preview(const std::string& elementText, const std::vector<std::string>& styleTexts,
                              const std::map<std::string, std::string>& replacements)
{
    if (elementText.empty() || mPreviewComponent == nullptr)
        return;
    mPreviewComponent->ClearRecordedChildren();
    mPreviewComponent->SetText("");
    bool built = false;
    try
    {
        std::string text = ComposeDocument(elementText, styleTexts, replacements);
        XmlDocument document;
        ParseXmlText(document, text, false, "widget preview");
        XmlNode* root = document.first_node();
        if (XmlNode* widget = root != nullptr ? root->first_node() : nullptr)
        {
            Recentre(document, widget, "x", "center-x", "PW/2");
            Recentre(document, widget, "y", "center-y", "PH/2");
        }
        std::shared_ptr<DeclarativeUI::UIBuilder> builder =
            mPresetManager != nullptr ? mPresetManager->CreateUIBuilder(mPreviewComponent) : nullptr;
        mPreviewBuilder = std::move(builder);
        if (mPreviewBuilder != nullptr && root != nullptr)
        {
            const std::string guiFile =
                Resources::GetInstance()->GetResourcesFolder() + mPluginFileName + "_gui.xml";
            built = mPreviewBuilder->BuildUI(guiFile, {}, {}, true, root);
        }
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, "Widget preview failed: ", error.what());
    }
    if (!built)
        ShowNotAvailable();
    mPreviewComponent->repaint();
}

} // namespace Brenvik::JuceBrenvikLib::Debug
