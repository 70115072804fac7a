/*
 * Drives a widget's controller against the controller core of a gestures rig and checks that an
 * edit arrives at the host, in the parameter and in the undo history. The work runs on the message
 * thread, as the class requires.
 */
#include <gtest/gtest.h>

#include "wrapperlib/src/core/VST3/fixtures/GesturesRig.h"
#include "wrapperlib/src/editor/GUI/JucedGuiParamController.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace Standard = fixture::Standard;

using GesturesTest = fixture::GesturesRig;

TEST_F(GesturesTest, AWidgetTurnReachesTheHostAndTheUndoHistoryThroughItsParameterController)
{
    OnMessageThread(
        [&]
        {
            // The widget's controller holds the core only as its GUI
            // parameter manager.
            IGuiParamManager& manager = controller.GetParameters();
            JucedGuiParamController widget(&manager, Standard::kCutoff, nullptr, nullptr,
                                           &controller.GetParamDescriptorById(Standard::kCutoff),
                                           &controller.GetParamMappingMgr());
            EXPECT_TRUE(widget.BeginEdit());
            widget.SetValue(true, 0.3f);
            widget.SetValue(true, 0.35f);
            EXPECT_TRUE(widget.EndEdit());

            // The host sees one begin, one change for each SetValue and one end.
            EXPECT_EQ(host.Kinds(), "bppe");
            EXPECT_FLOAT_EQ(widget.GetValue(), 0.35f);
            // Both changes lie inside one gesture, so they undo as a single step.
            EXPECT_EQ(controller.GetUndo().GetUndoSystem().GetNumberOfTransactions(), 1);
            // Nothing is selected for learning, also without the selection
            // parameter.
            EXPECT_EQ(manager.GetSelectedMidiLearnParamId(), -1);
            EXPECT_EQ(manager.GetPresetManagerState(), 0);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
