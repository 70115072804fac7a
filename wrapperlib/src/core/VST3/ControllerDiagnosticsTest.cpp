/*
 * Checks the diagnostic helpers by running them while a LogCapture collects what they write, then
 * comparing category, level and text with the expected entry. Most lines are rows of one table; a
 * loop takes off the leading place, whose line number shifts with edits, and compares the rest
 * whole. The other tests cover what does not fit a row: silence at the default threshold, helpers
 * that throw, the paired lines of a scope trace, and traced variables. Captures are local objects,
 * so what a call writes depends on which capture is alive at that moment.
 */
#include "ControllerDiagnostics.h"

#include <cctype>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/CSingleton.h"
#include "basictools/files/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/VST3/ControllerLog.h"
#include "wrapperlib/src/core/VST3/Parameters/ParamModifierDefaultPreset.h"

namespace Brenvik::WrapperLib
{
namespace
{

using EmittedLine = Brenvik::testing::LogCapture::Entry;

// Keeps the order of the lines. An empty capture gives an empty vector, so callers check the size
// before they index into it.
std::vector<EmittedLine> Parse(const std::vector<std::string>& lines)
{
    std::vector<EmittedLine> parsed;
    for (const std::string& line : lines)
        parsed.push_back(Brenvik::testing::LogCapture::Split(line));
    return parsed;
}

// "file:line [function] " at the start of text, taken off; text unchanged
// and false when it does not begin so.
bool TakePlace(std::string& text, const std::string& file, const std::string& function)
{
    // The colon belongs to the head, so a file whose name merely starts with the wanted one does
    // not match.
    const std::string head = file + ":";
    if (text.rfind(head, 0) != 0)
        return false;
    size_t at = head.size();
    const size_t digits = at;
    // isdigit is undefined for negative values, which a plain char can have, hence the cast.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0)
        ++at;
    const std::string tail = " [" + function + "] ";
    // At least one digit is required. With file Init.cpp and function f, "Init.cpp:266 [f] rest"
    // has a head of 9 characters, at stops at 12, the tail takes 5 more, and erasing 17 leaves
    // "rest". A text that ends after the digits gives a mismatch here, not an exception, as
    // compare accepts a position equal to the size.
    if (at == digits || text.compare(at, tail.size(), tail) != 0)
        return false;
    text.erase(0, at + tail.size());
    return true;
}

// An initializer_list does not own its elements; declared at namespace scope, its array lasts as
// long as the list, so the tests can share it.
const std::initializer_list<std::string> kAllCategories = {"internal",    "parameters", "message", "midi",
                                                           "description", "init",       "state",   "exit"};

// The controller core's lines: each begins with the place it was written at
// (a diagnostic helper's, the place of its call), except those that name a
// place of their own.
TEST(ControllerDiagnosticsTest, LinesHaveTheirTextCategoryLevelAndPlace)
{
    // One row of the table. Rows may leave out the last two members and then expect a line placed
    // in this test file.
    struct Case
    {
        std::function<void()> write;
        EmittedLine expected;
        // Where the line says it was written; no file: it names its own place.
        std::string file = "ControllerDiagnosticsTest.cpp";
        // The rows call the helpers inside lambdas, and the function name there is operator().
        std::string function = "operator()";
    };
    // Captured by reference in the first row, so it has to outlive the loop that runs the rows.
    SlotTraceInfo slot{12, 40, "Morv V 1.7", 1};
    // The presets root is looked for beside the resources, known in the
    // plug-in by then.
    Resources& resources = *CSingleton<Resources>::GetInstance();
    // Resources is one object for the whole process, so the folder set before this test is
    // remembered here and set again after the loop.
    std::string resourcesBefore;
    const std::string presetsRoot = [&]
    {
        // GetFactoryPresetsRootFolder writes a line of its own, the one a row below expects. This
        // capture ends with the lambda, before the loop opens one for that row.
        const Brenvik::testing::LogCapture quiet;
        resourcesBefore = resources.GetResourcesFolder();
        resources.SetResourcesFolder("/nowhere/Morv V.vst3/Contents/Resources");
        return GetFactoryPresetsRootFolder();
    }();
    // The expected texts leave out the place. A helper has several rows where its arguments decide
    // the level: controller 7 is written at info, 6 and 99 at debug.
    const std::vector<Case> cases = {
        {[&] { LogParamNotFound(1000042, slot); },
         {"internal", "error",
          "Param not found (wrong id) \n[LOG] ## inParamId = 1000042"
          "\n[LOG] ## InternalParamIds::GetParamIndex(inParamId) = 1000042"
          "\n[LOG] ## inSlotData.mSlot->mInternalParameters.size() = 12"
          "\n[LOG] ## inSlotData.mVstParameters->getParameterCount() = 40"
          "\n[LOG] ## inSlotData.mSlot->mInstrumentUI = Morv V 1.7\n[LOG] ## inSlotData.mSlotId = 1"}},
        {[] {
             // 0x80000005 is 2147483648 + 5: the id is traced whole as 2147483653, its index
             // without the top bit as 5. An id lacking that bit, like 1000042 above, is its own
             // index. The path is cut down to the file name.
             LogUnknownControllerParam("inOldParamId", 0x80000005u, "/src/BaseController.cpp", 77,
                                       "void f(int)");
         },
         {"internal", "error",
          "\n[LOG] ## inOldParamId = 2147483653\n[LOG] ## InternalParamIds::GetParamIndex(inOldParamId) = 5"
          "\nBaseController.cpp:77 [ void f(int) ] "},
         ""},
        {[] { LogPerformEdit(17, "Cutoff"); }, {"parameters", "notice", "[performEdit] 17 Cutoff"}},
        {[] { LogEditSentToProcessorDuringAutomation(17, "Cutoff", 3); },
         {"parameters", "warning",
          "dont performEdit 17 (Cutoff) during parameter 3 automation. Send directly to the processor."}},
        {[] { LogPerformEditFailed(17, "Cutoff", 0.25); },
         {"message", "warning", "could not send vst param perform edit : id 17 name Cutoff value 0.25"}},
        {[] { LogMidiControllerValue(7, 2, 0.503937); },
         {"midi", "info", "setParamNormalized: midi cc 7 chan 2 val 0.503937"}},
        {[] { LogMidiControllerValue(99, 0, 1.0); },
         {"midi", "debug", "setParamNormalized: midi cc 99 chan 0 val 1"}},
        {[] { LogMidiControllerValue(6, 0, 0.5); },
         {"midi", "debug", "setParamNormalized: midi cc 6 chan 0 val 0.5"}},
        {[] { LogMidiParamNotAssigned(1200); }, {"midi", "info", " Param midi 1200 not assigned"}},
        {[] { LogValueIgnoredUnderEdit(8, 0.125); },
         {"parameters", "info", " setParamNormalized 8] IGNORED (param under edition) 0.125"}},
        {[] { LogHostCopyBeforeLearnedMoveIgnored(29, 1.0); },
         {"parameters", "info",
          " setParamNormalized 29] IGNORED (the host's value from before a learned controller moved it) 1"}},
        {[] { LogEngineCreationFailed("mPlugInsManager->Init(this) failed: ", "/src/Init.cpp", 266); },
         {"init", "error",
          "mPlugInsManager->Init(this) failed: Init.cpp:266 [ virtual bool "
          "Brenvik::WrapperLib::BaseController::InitProcessing() ] "},
         ""},
        {[] { LogMidiLearnSelectionSize(); },
         {"midi", "error",
          "MIDICCAssignmentParamChanged - current id selected has a size which is different of 4"}},
        {[] { LogGuiFileNotFound("Morv V_gui.xml"); },
         {"description", "error", "[XML] File not found Morv V_gui.xml"}},
        {[] { LogXmlParseError("/opt/a\"b&c_actions.xml", "expected >"); },
         {"description", "error", "[XML] Error on parse file \"/opt/a&\"b&&c_actions.xml\" : expected >"}},
        {[] { LogReadPresetFailed("bad archive", "/p/init.mrvp", "/p/x.mrvp"); },
         {"init", "error",
          "Read preset failed : bad archive \n[LOG] ## initPresetPath = /p/init.mrvp\n[LOG] ## path = "
          "/p/x.mrvp"}},
        {[] { LogStatePreset("setState", "Factory", "Brass"); },
         {"state", "info", "[setState] Bank:Factory Preset:Brass"}},
        // A line of the controller core's own code, written in its file.
        {[] { GetFactoryPresetsRootFolder(); },
         {"description", "info", "[CONF] Presets located on " + presetsRoot},
         "ParamModifierDefaultPreset.cpp",
         "GetFactoryPresetsRootFolder"},
        // Scope traces and condition reports name their place themselves.
        {[] { TraceScopeIn("state", kControllerSourceName, 12, "getState"); },
         {"state", "debug", "In : BaseController:12 [getState] "},
         ""},
        {[] {
             // Here the place stands in the middle of the text, after the condition, where
             // TakePlace could not take it off, so the text is compared whole.
             LogConditionFailure("description", "fileStatus", kControllerSourceName, 539,
                                 "[XML] File not found");
         },
         {"description", "error",
          "Condition failed  => fileStatus\nin file : BaseController:539\n[XML] File not found"},
         ""},
    };
    for (const Case& entry : cases)
    {
        // A fresh capture per row keeps the count at one, and kLogDebug lets the rows written at
        // debug through.
        Brenvik::testing::LogCapture capture(kAllCategories, kLogDebug);
        entry.write();
        std::vector<EmittedLine> lines = Parse(capture.Lines());
        // ASSERT, not EXPECT: lines[0] is read next, which is out of bounds when nothing was
        // written.
        ASSERT_EQ(lines.size(), 1u) << entry.expected.text;
        EXPECT_EQ(lines[0].category, entry.expected.category) << entry.expected.text;
        EXPECT_EQ(lines[0].level, entry.expected.level) << entry.expected.text;
        // TakePlace also cuts the place out of lines[0].text, so it has to run before the text is
        // compared. On failure the text is unchanged and the message shows it whole.
        if (!entry.file.empty())
            EXPECT_TRUE(TakePlace(lines[0].text, entry.file, entry.function))
                << "no place " << entry.file << " [" << entry.function << "] in " << lines[0].text;
        EXPECT_EQ(lines[0].text, entry.expected.text);
    }
    resources.SetResourcesFolder(resourcesBefore);
}

TEST(ControllerDiagnosticsTest, MidiControllerSweepIsSilentAtTheDefaultThreshold)
{
    // Opened without categories or level, so the default threshold applies. Controller 7 goes out
    // at info and the edit line at notice, so an empty capture shows that both are dropped.
    Brenvik::testing::LogCapture capture;
    for (int32_t controller = 0; controller < 130; ++controller)
        LogMidiControllerValue(controller, 0, 0.5);
    LogPerformEdit(1, "quiet at notice");
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(ControllerDiagnosticsTest, MissingParameterInterfaceIsTracedThenThrown)
{
    Brenvik::testing::LogCapture capture(kAllCategories);
    try
    {
        ThrowParamInterfaceNotFound(0x80000003u);
        // Reached when nothing was thrown. An exception of another type passes the handler below
        // and fails the test through GoogleTest.
        FAIL() << "no throw";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "ParamInterface 2147483651 not found");
    }
    std::vector<EmittedLine> lines = Parse(capture.Lines());
    ASSERT_EQ(lines.size(), 1u);
    // The call stands directly in the test, not in a lambda, so the function named is GoogleTest's
    // TestBody.
    EXPECT_TRUE(TakePlace(lines[0].text, "ControllerDiagnosticsTest.cpp", "TestBody")) << lines[0].text;
    EXPECT_EQ(lines[0].text, "paraminterface is null \n[LOG] ## inParamId = 2147483651"
                             "\n[LOG] ## InternalParamIds::IsInternalParam(inParamId) = 1");
}

TEST(ControllerDiagnosticsTest, ScopeTraceWritesInAndOutAlsoWhenLeftByAnException)
{
    Brenvik::testing::LogCapture capture(kAllCategories);
    auto traced = []
    {
        // The trace object lives until its scope ends, and its destructor also runs while the
        // stack unwinds, which gives the "Out : " line though the lambda does not return.
        BRENVIK_SCOPE_TRACE("state", kLogInfo);
        throw std::runtime_error("failed");
    };
    EXPECT_THROW(traced(), std::runtime_error);
    const std::vector<EmittedLine> lines = Parse(capture.Lines());
    ASSERT_EQ(lines.size(), 2u);
    // The comparison stops after the colon, because the line number that follows changes with
    // edits.
    EXPECT_EQ(lines[0].text.rfind("In : ControllerDiagnosticsTest.cpp:", 0), 0u) << lines[0].text;
    EXPECT_EQ(lines[1].text.rfind("Out : ControllerDiagnosticsTest.cpp:", 0), 0u) << lines[1].text;
    EXPECT_NE(lines[0].text.find(" [operator()] "), std::string::npos);
    EXPECT_EQ(lines[0].level, "info");

    // Drops the two lines checked above, so that the count below belongs to the second trace
    // alone.
    capture.Clear();
    {
        // The inner braces end the trace before the count is taken; without them the "Out : " line
        // would still be missing.
        BRENVIK_SCOPE_TRACE("exit", kLogDebug);
    }
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST(ControllerDiagnosticsTest, TraceVarNamesTheSourceText)
{
    Brenvik::testing::LogCapture capture(kAllCategories);
    const bool inEdit = true;
    const std::string name = "Cutoff";
    // The macro turns its argument into text, so renaming a local here changes the expected line.
    // The traced values are held by reference and used within this statement.
    BRENVIK_LOG_BARE("internal", kLogError, "state", BRENVIK_TRACE_VAR(inEdit), BRENVIK_TRACE_VAR(name));
    const std::vector<EmittedLine> lines = Parse(capture.Lines());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "state\n[LOG] ## inEdit = 1\n[LOG] ## name = Cutoff");
}

TEST(ControllerDiagnosticsTest, AssertFailuresThrowOnlyWhenExceptIsLogged)
{
    // Has to come before the capture below: it shows that without one the "internal" category does
    // not pass level except, and so nothing is thrown.
    EXPECT_NO_THROW(LogAssertFailure(Logger(), "quiet", "File.cpp", 12));

    Brenvik::testing::LogCapture capture({"internal"});
    EXPECT_THROW(LogAssertFailure(Logger(), "loud", "File.cpp", 12), std::logic_error);
    ASSERT_EQ(capture.Lines().size(), 1u);
    // Searches the raw line, not a parsed entry, and fixes just this part of it; what stands
    // before and after is left open.
    EXPECT_NE(capture.Lines()[0].find("assert fail  => loud\nat file : File.cpp:12\n"), std::string::npos);
}

} // namespace
} // namespace Brenvik::WrapperLib
