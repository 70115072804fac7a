#include "jucebrenviklib/src/toolkit/actions/FilePathFormatter.h"

#include <exception>
#include <functional>
#include <memory>

#include "basictools/CException.h"
#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{

FilePathFormatter::FilePathFormatter(const std::string& name,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     std::vector<uint32_t> paramIds)
    : ISmartComponentListener(name), IViewControlled(generator, paramIds, nullptr)
{
    if (!GetEntries().empty())
    {
        const IParameterController& controller = GetParameterControllerAt(0);
        if (!controller.IsDataParam())
            BRENVIK_THROW("[FilePathFormatter] Parameter " + controller.GetName() + " is not a data.");
    }
    else
    {
        RegisterSlot<void(const std::string&)>(
            "FormatFilePath", e_void_string,
            std::function<void(const std::string&)>([this](const std::string& path)
                                                    { FormatFilePath(path); }));
    }
    RegisterSignal<void(const std::string&)>("FilePath", e_void_string, &mFilePathSignal);
    RegisterSignal<void(const std::string&)>("FileNameWithExt", e_void_string, &mFileNameWithExtSignal);
    RegisterSignal<void(const std::string&)>("FileName", e_void_string, &mFileNameSignal);
    RegisterSignal<void(const std::string&)>("ParentFolderName", e_void_string, &mParentFolderNameSignal);
}

FilePathFormatter::~FilePathFormatter() = default;

FilePathFormatter* FilePathFormatter::Create(const void* opaqueNode, const std::string& name,
                                             DeclarativeUI::SShared& shared)
{
    const auto* node = static_cast<const XmlNode*>(opaqueNode);
    std::unique_ptr<FilePathFormatter> formatter;
    const XmlAttribute* param = XMLUtils::GetAttribute("param", node, nullptr);
    const ParameterRef parameter =
        param != nullptr ? GetParameterIdFromNode(node, name, param, shared) : ParameterRef{};
    if (parameter.id >= 0)
    {
        formatter = std::make_unique<FilePathFormatter>(
            name, shared.mGenerator, std::vector<uint32_t>{static_cast<uint32_t>(parameter.id)});
    }
    else
    {
        if (param != nullptr)
            BRENVIK_LOG("gui", kLogError, "[FilePathFormatter] ", name, ": parameter ", parameter.name,
                        " not found; the path comes through the slot FormatFilePath");
        formatter = std::make_unique<FilePathFormatter>(name, nullptr, std::vector<uint32_t>{});
    }
    formatter->SetEmptyPathFileName(
        XMLUtils::GetAttributeWithConstants(shared, "empty-path-file-name", {}, node, nullptr));
    formatter->SetEmptyPathParentFolderName(
        XMLUtils::GetAttributeWithConstants(shared, "empty-path-parent-folder-name", {}, node, nullptr));
    formatter->SetCheckIfPathExists(
        XMLUtils::GetAttributeBool("check-if-path-exists", node, nullptr, true, shared.mNumericConstants));
    return formatter.release();
}

void FilePathFormatter::FormatFilePath(const std::string& text)
{
    // A path the file system cannot report on counts as missing.
    const std::string path = mCheckIfPathExists && !text.empty() && !PathExists(text) ? std::string() : text;
    mFilePathSignal(path);

    const std::string name = GetFileName(path);
    mFileNameWithExtSignal(name.empty() ? mEmptyPathFileName : name);
    mFileNameSignal(name.empty() ? mEmptyPathFileName : RemoveExtension(name));

    const std::string folder = GetFileName(RemoveTrailingSeparators(GetParentFolder(path)));
    mParentFolderNameSignal(folder.empty() ? mEmptyPathParentFolderName : folder);
}

void FilePathFormatter::FormatParameterPath()
{
    if (GetEntries().empty())
        return;
    // Called from the plug-in's notifications: nothing may escape.
    try
    {
        FormatFilePath(GetParameterControllerAt(0).GetDataAsText());
    }
    catch (const std::exception& e)
    {
        BRENVIK_LOG("gui", kLogError, "[FilePathFormatter] ", GetListenerName(), ": ", e.what());
    }
}

void FilePathFormatter::onAllGUILoaded()
{
    FormatParameterPath();
}

void FilePathFormatter::ParamChanged(uint32_t)
{
    FormatParameterPath();
}

} // namespace Brenvik::JuceBrenvikLib
