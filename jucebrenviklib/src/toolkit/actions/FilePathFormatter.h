#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class IParameterControllerGenerator;
class SShared;
} // namespace DeclarativeUI

// An editor action that splits a file path, taken from a data parameter or
// from its slot "FormatFilePath", into the texts labels show: the path, the
// file name with and without extension and the name of the folder holding
// the file. Message thread only.
class FilePathFormatter : public Signals,
                          public Slots,
                          public DeclarativeUI::ISmartComponentListener,
                          public IViewControlled
{
public:
    // paramIds is empty (the path comes through the slot) or names one data
    // parameter; any other parameter throws.
    FilePathFormatter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      std::vector<uint32_t> paramIds);
    ~FilePathFormatter() override;

    // Builds one from its "file-path-formatter" element (a const XmlNode*);
    // throws CException on any fault. The caller owns it.
    static FilePathFormatter* Create(const void* node, const std::string& name,
                                     DeclarativeUI::SShared& shared);

    // Sends "FilePath", "FileNameWithExt", "FileName" and "ParentFolderName",
    // in that order, on every call.
    void FormatFilePath(const std::string& path);

    void onAllGUILoaded() override;
    void ParamChanged(uint32_t paramId) override;

    void SetEmptyPathFileName(std::string text) { mEmptyPathFileName = std::move(text); }
    void SetEmptyPathParentFolderName(std::string text) { mEmptyPathParentFolderName = std::move(text); }
    void SetCheckIfPathExists(bool check) { mCheckIfPathExists = check; }

private:
    void FormatParameterPath();

    boost::signals2::signal<void(const std::string&)> mFilePathSignal;
    boost::signals2::signal<void(const std::string&)> mFileNameWithExtSignal;
    boost::signals2::signal<void(const std::string&)> mFileNameSignal;
    boost::signals2::signal<void(const std::string&)> mParentFolderNameSignal;
    std::string mEmptyPathFileName;
    std::string mEmptyPathParentFolderName;
    bool mCheckIfPathExists = true;
};

} // namespace Brenvik::JuceBrenvikLib
