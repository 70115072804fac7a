/*
 * Runs LoadParamFile on a good file, a truncated one and ids that lead to no file, and checks the
 * result, the logged error and that the resources folder is unchanged after a load. The loads
 * share one process and one controller, so their order matters: the second good load relies on the
 * first having been parsed.
 */
#include <string>

#include <gtest/gtest.h>

#include "basictools/files/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/basics/InstrumentTable.h"
#include "wrapperlib/src/BrenvikProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/fixtures/ControllerRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

// An instrument's parameter file of two host parameters, on an engine of the
// product's (registered by the product's own file, or by the test).
std::string SlotInstrumentContents()
{
    // The order of the host parameters counts: Drive comes second, so the test expects id 1 for
    // it.
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode version="1.0.0" instrument_version_generated="1.0.0">
  <vst>
    <param name="Brightness" display_name="Brightness" transmittedtoprocessor="0"/>
    <param name="Drive" display_name="Drive" transmittedtoprocessor="0"/>
  </vst>
  <internal>
    <param name="SlotActive1" transmittedtoprocessor="0"/>
  </internal>
</rootnode>
)";
}

TEST(BaseControllerReloadTest, ParamFilesLoadOnceAndLeaveTheResourcesFolderAsItWas)
{
    constexpr int32_t kGoodInstrument = 60;
    constexpr int32_t kBrokenInstrument = 72;
    fixture::ControllerRig rig;
    // LoadParamFile searches for the table's name plus .xml, so the file must be called that. Its
    // subfolder differs from the folder added last, so the load has a folder change to undo.
    const std::string good = rig.Write("instruments/good/" + JuceBrenvikLib::GetInstrumentName(kGoodInstrument, true) +
                                           ".xml",
                                       SlotInstrumentContents());
    // The text breaks off inside a tag: the file is found, but parsing fails.
    const std::string broken =
        rig.Write(JuceBrenvikLib::GetInstrumentName(kBrokenInstrument, true) + ".xml", "<rootnode><vst><param");
    ProcessorDescriptors::GetInstance()->AddDescriptor("./libslotengine.so", "SlotEngine", true);
    auto* controller = new fixture::TestController();
    Resources& resources = *CSingleton<Resources>::GetInstance();
    resources.AddNewResourcesPath(rig.Resources() + "/instruments/good");
    resources.AddNewResourcesPath(rig.Resources());
    // Taken after both paths are added, since this is the state that a load saves and must put
    // back.
    const std::string before = resources.GetResourcesFolder();
    ::Brenvik::testing::LogCapture capture({"param", "description"}, kLogError);

    const BaseController::ParamFileResult loaded = controller->LoadParamFile(kGoodInstrument);
    EXPECT_TRUE(loaded.mOk) << ::testing::PrintToString(capture.Lines());
    EXPECT_EQ(loaded.mPath, good);
    EXPECT_EQ(ParameterDescriptors::FindParamIdByName(kGoodInstrument, "Drive"), 1u);
    EXPECT_EQ(resources.GetResourcesFolder(), before);
    // Read once per process: a second load finds it parsed.
    EXPECT_TRUE(controller->LoadParamFile(kGoodInstrument).mOk);

    const BaseController::ParamFileResult failed = controller->LoadParamFile(kBrokenInstrument);
    EXPECT_FALSE(failed.mOk);
    // A failed parse keeps the path, so a caller can tell it from a file that was not found, where
    // the path is empty.
    EXPECT_EQ(failed.mPath, broken);
    // Exactly one line: the failure is logged once, with the full path.
    EXPECT_EQ(capture.Matching("The parameter file '" + broken + "' has not been parsed correctly").size(), 1u);
    EXPECT_EQ(resources.GetResourcesFolder(), before);

    // No file, and no instrument name: nothing found.
    for (int32_t missing : {4, 0})
    {
        const BaseController::ParamFileResult none = controller->LoadParamFile(missing);
        EXPECT_FALSE(none.mOk);
        EXPECT_EQ(none.mPath, "");
    }
    // The controller is reference counted, so it is released, not deleted. The checks above are
    // EXPECTs, which do not leave the test on failure, so this line is still reached.
    controller->release();
}

} // namespace
} // namespace Brenvik::WrapperLib
