#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "basictools/CException.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/stlutils/ReplaceVariables.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterControllerGenerator.h"

namespace Brenvik::WrapperLib
{

class BaseController;
class PresetManager;

// Hands the behaviours of an actions file the parameter controllers they ask
// for; lives while one actions file is built.
class ActionsParameterControllerGenerator
    : public JuceBrenvikLib::DeclarativeUI::IParameterControllerGenerator
{
public:
    explicit ActionsParameterControllerGenerator(BaseController* controller) : mController(controller) {}

    // A controller of the parameter bound to no widget, made by the
    // controller's editor; null without one. Widget and binding are not used.
    std::unique_ptr<JuceBrenvikLib::IParameterController>
    CreateParameterController(uint32_t paramId, void* widget,
                              JuceBrenvikLib::IViewControlled* binding) override;
    // Behaviours keep their parameters: nothing to do.
    void RebindParameterController(JuceBrenvikLib::IParameterController& controller,
                                   uint32_t paramId) override;

    BaseController* GetController() const { return mController; }
    // Null while the controller has no preset manager.
    PresetManager* GetPresetManager() const;

private:
    BaseController* mController;
};

// What the behaviours of one actions file share while it is built: the
// file's constants and syntax, the slot and the generator.
struct ActionsContext
{
    // From "syntax_version" 2 on, attribute texts refer to a constant as
    // ${NAME}; below, bare constant names are replaced.
    static constexpr int32_t kNewSyntaxVersion = 2;

    std::string mResourcesFolder;
    std::string mFilePath;
    ActionsParameterControllerGenerator* mGenerator = nullptr;
    int32_t mSlot = 0;
    // The instrument of the slot whose behaviours are built.
    std::function<int32_t()> mInstrumentId;
    int32_t mSyntaxVersion = 0;
    bool mNewSyntax = false;
    StringConstantMap mStringConstants;
    VariableMap mNumericConstants;
    // The actions files being read, outermost first: an inclusion of one of
    // them, or one nested deeper than kMaxIncludeDepth, is an error.
    static constexpr size_t kMaxIncludeDepth = 16;
    std::vector<std::string> mOpenFiles;
    // Parameters that a forcer, or a link, of this file holds already: two
    // of them on one parameter would answer each other without end.
    std::set<uint32_t> mForcedParams;
    std::set<uint32_t> mLinkedParams;
};

// Marks an included actions file as being read for as long as it lives; a
// file already being read (an inclusion cycle), or one nested deeper than
// kMaxIncludeDepth, throws. name is the file as the including element names it.
class OpenActionsFileScope
{
public:
    OpenActionsFileScope(ActionsContext& context, const std::string& path, const std::string& name)
        : mFiles(context.mOpenFiles)
    {
        std::error_code error;
        std::string key = std::filesystem::weakly_canonical(path, error).string();
        if (std::find(mFiles.begin(), mFiles.end(), key) != mFiles.end())
            BRENVIK_THROW("Actions file includes itself: " + name);
        if (mFiles.size() >= ActionsContext::kMaxIncludeDepth)
            BRENVIK_THROW("Actions files nested too deep at: " + name);
        mFiles.push_back(std::move(key));
    }
    ~OpenActionsFileScope() { mFiles.pop_back(); }
    OpenActionsFileScope(const OpenActionsFileScope&) = delete;
    OpenActionsFileScope& operator=(const OpenActionsFileScope&) = delete;

private:
    std::vector<std::string>& mFiles;
};

} // namespace Brenvik::WrapperLib
