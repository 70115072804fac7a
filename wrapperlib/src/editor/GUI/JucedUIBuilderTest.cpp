/*
 * Exercises the builder against a test controller whose slot 1 holds the standard instrument.
 * Where slots must differ, a second instrument is loaded that shares the name Cutoff but not its
 * index, so a lookup in the wrong slot gives a visibly different id. Components and parameter
 * controllers are made and destroyed inside calls to the message thread. The dump test points HOME
 * at a temporary folder before it writes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "basictools/CException.h"
#include "basictools/files/SystemFolders.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/xml/XMLParse.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"
#include "wrapperlib/src/editor/GUI/JucedUIBuilder.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace Standard = fixture::Standard;

// A second instrument: a name of its own, one shared with the standard
// instrument at another index, MIDI CC helpers and a list.
constexpr int32_t kBuilderOtherInstrument = 7401;

// Several tests call this, and the instrument stays registered between them, so a filled one is
// left alone. The order of the calls fixes the indexes: Drive 0, the helpers 1 and 3, Cutoff 2.
// Mode is internal and starts again at 0.
void EnsureBuilderOtherInstrument()
{
    fixture::InstrumentBuilder builder(kBuilderOtherInstrument);
    if (!builder.IsEmpty())
        return;
    builder.AddVst("Drive", 0.25f);
    builder.AddVst("MIDI CC helper 7", 0.0f);
    builder.AddVst("Cutoff", 0.75f);
    builder.AddVst("Last MIDI CC helper", 0.5f);
    builder.AddInternalList("Mode", {"Soft", "Hard"});
}

class JucedUIBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture::EnsureStandardInstrument();
        mController->Load(1, Standard::kInstrument);
    }

    // The false tells the smart pointer not to add a reference: it takes over the one the new
    // object starts with, and the controller is freed with the fixture.
    Steinberg::IPtr<fixture::TestController> mController{new fixture::TestController, false};
};

TEST_F(JucedUIBuilderTest, NamesResolveToTheParametersOfTheBuildersSlot)
{
    JucedUIBuilder builder(nullptr, nullptr, nullptr, 1, mController.get(),
                           InstrumentParamDescArray::GetInstance(), nullptr);
    // Starts as the opposite of the expected result, so that the check below proves the call wrote
    // it.
    bool internal = true;
    EXPECT_EQ(builder.ResolveParameterId("knob", "Resonance", internal),
              MakeParamId(1, Standard::kResonance));
    EXPECT_FALSE(internal);
    EXPECT_EQ(builder.ResolveParameterId("led", "MPE_Enabled", internal),
              MakeParamId(1, Standard::kMpeEnabled));
    EXPECT_TRUE(internal);
    EXPECT_EQ(builder.ResolveParameterId("knob", "Nope", internal), kInvalidParamId);

    builder.SetBuildFlags(JucedUIBuilder::kStrictParameterNames);
    for (const bool asked : {false, true})
    {
        // An unknown name leaves internal as it was, so the value set here decides which word
        // opens the message.
        internal = asked;
        try
        {
            builder.ResolveParameterId("knob", "Nope", internal);
            ADD_FAILURE() << "an unknown name passed";
        }
        catch (const CException& error)
        {
            // rfind with position 0 matches at the start only: the message must begin with this
            // text, but more may follow.
            EXPECT_EQ(std::string(error.what())
                          .rfind(std::string(asked ? "Internal" : "Vst") +
                                     " Parameter (name:Nope,idx:-1) not defined for component knob",
                                 0),
                      0u);
        }
    }
}

TEST_F(JucedUIBuilderTest, ControllersAreMadeAndMovedForTheSlotsParameters)
{
    JucedUIBuilder builder(nullptr, nullptr, nullptr, 1, mController.get(),
                           InstrumentParamDescArray::GetInstance(), nullptr);
    // An ASSERT that fails in here leaves only the lambda, not the test. The controller is also
    // destroyed in here, before CallSync returns.
    MessageThread::CallSync(
        [&]
        {
            std::unique_ptr<JuceBrenvikLib::IParameterController> controller =
                builder.CreateParameterController(MakeParamId(1, Standard::kCutoff), nullptr, nullptr);
            ASSERT_NE(controller, nullptr);
            EXPECT_EQ(controller->GetDescriptorName(), "Cutoff");
            EXPECT_FLOAT_EQ(controller->GetValue(), 0.25f);

            // The same object is kept: its id, name and value must all switch from Cutoff at 0.25
            // to Resonance at 0.5.
            builder.RebindParameterController(*controller, MakeParamId(1, Standard::kResonance));
            EXPECT_EQ(controller->GetInterfaceParamId(), MakeParamId(1, Standard::kResonance));
            EXPECT_EQ(controller->GetDescriptorName(), "Resonance");
            EXPECT_FLOAT_EQ(controller->GetValue(), 0.5f);
        });

    // The base builder has no parameters to bind to, so the same call has to throw there.
    JuceBrenvikLib::DeclarativeUI::UIBuilder plain(nullptr, nullptr, nullptr, 0);
    EXPECT_THROW(plain.CreateParameterController(0, nullptr, nullptr), CException);
}

TEST_F(JucedUIBuilderTest, NamesResolveInTheInstrumentOfEachSlot)
{
    EnsureBuilderOtherInstrument();
    mController->Load(2, kBuilderOtherInstrument);
    mController->mSlots[1].mInstrumentId = Standard::kInstrument;
    mController->mSlots[2].mInstrumentId = kBuilderOtherInstrument;
    struct Case
    {
        uint32_t slot;
        const char* name;
        uint32_t expected;
        bool internal;
    };
    // Cutoff appears for both slots: in slot 2 it is index 2, hence 2 * 1000000 + 2 = 2000002.
    // Resonance and Drive are each known to one instrument only and must fail in the other's slot.
    const Case cases[] = {
        {1, "Cutoff", 1000000 + Standard::kCutoff, false},
        {1, "Resonance", 1000000 + Standard::kResonance, false},
        {2, "Cutoff", 2000002, false},
        {2, "Drive", 2000000, false},
        {2, "Mode", kInternalParamFlag | 2000000, true},
        {2, "Resonance", kInvalidParamId, false},
        {1, "Drive", kInvalidParamId, false},
        // Slot 0 has no instrument loaded here.
        {0, "Cutoff", kInvalidParamId, false},
    };
    for (const Case& c : cases)
    {
        JucedUIBuilder builder(nullptr, nullptr, nullptr, c.slot, mController.get(),
                               InstrumentParamDescArray::GetInstance(), nullptr);
        // Reset for each case, because an unknown name does not write it; those rows expect the
        // false set here.
        bool internal = false;
        EXPECT_EQ(builder.ResolveParameterId("w", c.name, internal), c.expected) << c.slot << " " << c.name;
        EXPECT_EQ(internal, c.internal) << c.slot << " " << c.name;
    }

    // On the preset loader's thread of a live load the live records count.
    mController->Load(1, kBuilderOtherInstrument, true);
    PresetManager::LoadJob job;
    uint32_t liveId = 0;
    // The live load is entered on a thread of its own, so the test's thread stays outside it. The
    // join comes before liveId is read and keeps job and the captured locals alive for as long as
    // the thread runs.
    std::thread(
        [&]
        {
            fixture::EnterLiveLoad(*mController, job);
            JucedUIBuilder builder(nullptr, nullptr, nullptr, 1, mController.get(),
                                   InstrumentParamDescArray::GetInstance(), nullptr);
            bool internal = false;
            liveId = builder.ResolveParameterId("w", "Drive", internal);
        })
        .join();
    // Slot 1 and index 0 give 1000000, although the table above found no Drive in slot 1.
    EXPECT_EQ(liveId, 1000000u);
}

TEST_F(JucedUIBuilderTest, ParameterInfosListTheSlotsParameters)
{
    EnsureBuilderOtherInstrument();
    mController->Load(2, kBuilderOtherInstrument);
    mController->mSlots[2].mInstrumentId = kBuilderOtherInstrument;
    Brenvik::testing::TempFolder home;
    Brenvik::testing::ScopedEnvironment homeVariable("HOME", home.Path().c_str());
    std::string desktop;
    GetSystemFolder(kSystemFolderDesktop, desktop);
    // Stops the test before it creates a folder or writes a file if the desktop did not follow
    // HOME into the temporary folder.
    ASSERT_EQ(desktop.rfind(home.Path(), 0), 0u);
    // Opening a file for writing does not create its folder, so the desktop has to exist first.
    std::filesystem::create_directories(desktop);
    const std::string path = JucedUIBuilder::GetParameterInfosPath();
    EXPECT_EQ(path, desktop + "/param.txt");

    JucedUIBuilder builder(nullptr, nullptr, nullptr, 2, mController.get(),
                           InstrumentParamDescArray::GetInstance(), nullptr);
    builder.WriteParameterInfos(0);
    // Ids and values are this slot's; only names holding the helper mark
    // with its trailing space are left out.
    EXPECT_EQ(Brenvik::testing::ReadWhole(path), "Param: Drive                - Id:2000000 - Val: 0.25  \n"
                                                 "Param: Cutoff               - Id:2000002 - Val: 0.75  \n"
                                                 "Param: Last MIDI CC helper  - Id:2000003 - Val: 0.5   \n"
                                                 "Param: Mode                 - Id:2149483648 - Val: 0     \n"
                                                 " ---- Soft\n"
                                                 " ---- Hard\n");
    // The second dump replaces the first. With the helpers included, the one at index 1 appears
    // under 2000001, the number the first dump left free.
    builder.WriteParameterInfos(1);
    EXPECT_NE(
        Brenvik::testing::ReadWhole(path).find("Param: MIDI CC helper 7     - Id:2000001 - Val: 0     \n"),
        std::string::npos);

    // Without a desktop nothing is written and nothing fails.
    std::filesystem::remove_all(desktop);
    EXPECT_NO_THROW(builder.WriteParameterInfos(1));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(JucedUIBuilderTest, WrapperWidgetsAreMadeByTag)
{
    std::string text = "<r><param-selector/><macro-content-panel/><knob/></r>";
    XmlDocument document;
    ParseXmlText(document, text, false, "test");
    JucedUIBuilder builder(nullptr, nullptr, nullptr, 0, mController.get(),
                           InstrumentParamDescArray::GetInstance(), nullptr);
    // Starts at param-selector and moves one sibling per pass, so after the loop it stands on
    // knob.
    const XmlNode* node = document.first_node()->first_node();
    MessageThread::CallSync(
        [&]
        {
            for (const char* tag : {"param-selector", "macro-content-panel"})
            {
                ASSERT_EQ(NameOf(node), tag);
                // The builder hands out a raw pointer that the caller owns. With no mapping
                // manager here, both tags give the plain placeholder, which still carries the
                // requested name.
                std::unique_ptr<JuceBrenvikLib::DeclarativeUI::SmartComponent> made(
                    builder.CreateProductComponent(node, std::string(tag) + " 1"));
                ASSERT_NE(made, nullptr) << tag;
                EXPECT_EQ(made->getName(), juce::String(tag) + " 1");
                node = node->next_sibling();
            }
        });
    EXPECT_EQ(builder.CreateProductComponent(node, "k"), nullptr);
    EXPECT_EQ(builder.CreateWrapperComponent(nullptr, "k", nullptr, builder.GetShared()), nullptr);
}

// The view files' sound-design constant and the stored skin come from the
// preset manager; a slot's texts are its own.
TEST_F(JucedUIBuilderTest, SoundDesignModeAndSlotTextsComeFromThePresetManager)
{
    // Answers true, because false is also what a builder without a preset manager returns.
    struct DesignerManager : PresetManager
    {
        DesignerManager() : PresetManager(nullptr) {}
        bool IsSoundDesignMode() override { return true; }
    };
    DesignerManager manager;
    JucedUIBuilder builder(&manager, nullptr, nullptr, 1, mController.get(),
                           InstrumentParamDescArray::GetInstance(), nullptr);
    EXPECT_TRUE(builder.IsSoundDesignMode());
    std::string skin;
    EXPECT_FALSE(builder.GetSlotPreference("Skin", skin, 0));
    // Stored for slot 0 although the builder belongs to slot 1: the argument decides, and slot 1
    // must still have no text afterwards.
    builder.SetSlotPreference("Skin", "Dark", true, 0);
    ASSERT_TRUE(builder.GetSlotPreference("Skin", skin, 0));
    EXPECT_EQ(skin, "Dark");
    EXPECT_FALSE(builder.GetSlotPreference("Skin", skin, 1));

    JucedUIBuilder without(nullptr, nullptr, nullptr, 1, mController.get(),
                           InstrumentParamDescArray::GetInstance(), nullptr);
    EXPECT_FALSE(without.IsSoundDesignMode());
    EXPECT_FALSE(without.GetSlotPreference("Skin", skin, 0));
}

} // namespace
} // namespace Brenvik::WrapperLib
