/*
 * Checks that a faulty declaration throws a telling error, and that choosing a file writes the
 * right matrix or leaves the old one alone. LoaderRig sets up an instrument with the list "Algo",
 * the data parameter "Matrix" and the non-discrete "Plain", and reaches them by name. The second
 * test is one long sequence whose steps share the loader, the files and the last written matrix,
 * so their order matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/actions/XMLDataLoader.h"
#include "wrapperlib/src/core/actions/fixtures/ActionRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ActionRig;

constexpr int32_t kLoaderInstrument = 5901;

// The descriptors sit in a singleton, so a second rig finds them already there and must not add
// them again.
void EnsureLoaderInstrument()
{
    fixture::InstrumentBuilder builder(kLoaderInstrument);
    if (!builder.IsEmpty())
        return;
    const uint32_t algo = builder.AddInternalList("Algo", {"a", "b", "c"});
    // Neither matrix expected below holds the byte 0x55, so a match proves a write and not this
    // starting content.
    builder.AddInternalData("Matrix", std::string(6, '\x55'));
    builder.AddInternal("Plain");
    ParameterDescriptors& tables = InstrumentParamDescArray::GetInstance()->GetOrCreate(kLoaderInstrument);
    auto& internal = const_cast<std::vector<ParamDescriptor>&>(tables.GetInternalParamDescriptors());
    // The id carries a flag bit besides the position, which has to be masked off before it can
    // index the vector.
    internal[algo & ~kInternalParamFlag].mIsDiscrete = true;
}

class LoaderRig : public ActionRig
{
public:
    LoaderRig()
    {
        EnsureLoaderInstrument();
        controller.Load(1, kLoaderInstrument);
    }
    uint32_t Id(const std::string& name) { return controller.GetParameters().GetFunParamNameToId(1)(name); }
    std::vector<uint8_t> Matrix()
    {
        const ParamValue& value = controller.GetParameters().GetParamInterface(Id("Matrix")).GetValue();
        return {value.GetData(), value.GetData() + value.GetDataSize()};
    }
    // A loader over three files of the temp folder.
    std::unique_ptr<IParamAction> Make(const std::vector<std::string>& files)
    {
        std::string xml = R"(<xml_data_loader src="Algo" dest="Matrix">)";
        for (const std::string& file : files)
            xml += R"(<child path=")" + folder / file + R"("/>)";
        return Create(&XMLDataLoader::Create, xml + "</xml_data_loader>", 1);
    }
    void Select(float value) { Set(Id("Algo"), value, ParamSource::kHost); }

    ::Brenvik::testing::TempFolder folder;
};

TEST(XMLDataLoaderTest, DeclarationErrors)
{
    LoaderRig rig;
    rig.folder.Write("a.xml", "<rootnode/>");
    const std::string a = rig.folder / "a.xml";
    struct Case
    {
        std::string xml;
        std::string error;
    };
    // Some rows break two rules, and the expected text fixes which one is reported: the row with
    // the unknown node also has no child for three values, yet the node is named.
    const Case cases[] = {
        {R"(<xml_data_loader src="Plain" dest="Matrix"/>)",
         "[XMLDataLoader] SrcParam must be discrete: Plain"},
        {R"(<xml_data_loader src="Algo" dest="Matrix"><child path=")" + a + R"("/><child path=")" + a +
             R"("/></xml_data_loader>)",
         "[XMLDataLoader] Number of child:  2 != Numbers of param values: 3"},
        // A file missing at creation shortens the list.
        {R"(<xml_data_loader src="Algo" dest="Matrix"><child path=")" + a + R"("/><child path=")" + a +
             R"("/><child path="/nowhere/x.xml"/></xml_data_loader>)",
         "[XMLDataLoader] Number of child:  2 != Numbers of param values: 3"},
        {R"(<xml_data_loader src="Algo" dest="Matrix"><other/></xml_data_loader>)",
         "[XMLDataLoader] Unknown node other"},
        {R"(<xml_data_loader src="Algo" dest="Matrix"><child/></xml_data_loader>)",
         "Attribute (path) required not defined"},
        {R"(<xml_data_loader dest="Matrix"/>)", "Attribute (src) required not defined"},
        {R"(<xml_data_loader src="Nope" dest="Matrix"/>)", "[XMLDataLoader] unknown parameter Nope"},
    };
    rig.Run(
        [&]
        {
            for (const Case& test : cases)
                EXPECT_NE(rig.ErrorOf(&XMLDataLoader::Create, test.xml, 1).find(test.error),
                          std::string::npos)
                    << test.xml << " threw " << rig.ErrorOf(&XMLDataLoader::Create, test.xml, 1);
        });
}

TEST(XMLDataLoaderTest, SelectedFileWritesItsMatrixOnceAndFaultyFilesWriteNothing)
{
    LoaderRig rig;
    rig.folder.Write("first.xml",
                     R"(<rootnode><dest id="0"><src id="1"/></dest><dest id="1"><src id="6"/></dest>
                                      <other id="9"/></rootnode>)");
    rig.folder.Write("middle.xml", R"(<rootnode><dest id="7"><src id="6"/><src id="1"/></dest></rootnode>)");
    rig.folder.Write("last.xml", R"(<rootnode><dest id="2"><src/></dest></rootnode>)");
    rig.Run(
        [&]
        {
            // All three files must exist by now; a missing one would leave two paths for three
            // values and creation would throw.
            auto loader = rig.Make({"first.xml", "middle.xml", "last.xml"});
            ::Brenvik::testing::LogCapture log({"description", "midi"});

            rig.Select(0.0f);
            // A bit's number is dest * 6 + src - 1, lowest bit first in a byte: dest 0 src 1 is
            // bit 0, giving 0x01, and dest 1 src 6 is bit 11, which is bit 3 of byte 1, giving
            // 0x08.
            EXPECT_EQ(rig.Matrix(), (std::vector<uint8_t>{0x01, 0x08, 0, 0, 0, 0}));
            // bits 42 and 47
            rig.Select(0.5f);
            EXPECT_EQ(rig.Matrix(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0x84}));

            // The same value again reads nothing: a changed file shows it.
            rig.folder.Write("middle.xml", "<rootnode/>");
            rig.Select(0.5f);
            EXPECT_EQ(rig.Matrix(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0x84}));

            // 1.0 is the last file; its "src" lacks an id: nothing written.
            rig.Select(1.0f);
            EXPECT_EQ(rig.Matrix(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0x84}));
            // The capture began before the first selection, so this covers the two good files as
            // well.
            EXPECT_TRUE(log.Matching("Error").empty());

            struct Fault
            {
                std::string content;
                std::string line;
            };
            // Every line is an error that carries its place: file, line
            // and function.
            const std::string range =
                "| error   | XMLDataLoader.cpp:@ [ReadMatrix] [XML] Routing out of range: ";
            const std::string load = "| error   | XMLDataLoader.cpp:@ [Load] ";
            // Destinations count from 0 and sources from 1, and each id is checked by itself: dest
            // 0 src 7 would work out as bit 6, which belongs to dest 1 src 1. Dest 8 src 1 would
            // be bit 48, one past the end, and dest 0 src 0 would be bit -1.
            const Fault faults[] = {
                {R"(<rootnode><dest id="8"><src id="1"/></dest></rootnode>)", range + "dest 8 src 1"},
                {R"(<rootnode><dest id="0"><src id="7"/></dest></rootnode>)", range + "dest 0 src 7"},
                {R"(<rootnode><dest id="0"><src id="0"/></dest></rootnode>)", range + "dest 0 src 0"},
                {R"(<rootnode><dest id="-1"><src id="1"/></dest></rootnode>)", range + "dest -1 src 1"},
                {R"(<rootnode><dest id="x"><src id="1"/></dest></rootnode>)",
                 load + "[XML] Error on parse XML data file " + rig.folder / "first.xml" + " : "},
                {"<other/>", load + " Error on opening XML file : algorithm = " + rig.folder / "first.xml"},
                {"<rootnode", load + "[XML] Error on parse XML data file " + rig.folder / "first.xml"},
            };
            for (const Fault& fault : faults)
            {
                // Moving away to the last file makes the return to 0 a change; a repeated value
                // would be skipped and the new content never read.
                rig.Select(1.0f);
                rig.folder.Write("first.xml", fault.content);
                log.Clear();
                rig.Select(0.0f);
                // 0x84 is still the middle file's matrix, since no selection after it has written
                // anything.
                EXPECT_EQ(rig.Matrix(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0x84})) << fault.content;
                EXPECT_EQ(log.MatchingPlaced(fault.line).size(), 1u) << fault.content;
            }

            // Removed after creation, the path stays in the loader's list, and the miss shows only
            // on selection, with its own message.
            std::filesystem::remove(rig.folder / "first.xml");
            rig.Select(1.0f);
            log.Clear();
            rig.Select(0.0f);
            EXPECT_EQ(log.MatchingPlaced(
                             "| error   | XMLDataLoader.cpp:@ [Load] [XML] Error on parse algorithm file " +
                             rig.folder / "first.xml")
                          .size(),
                      1u);
            EXPECT_EQ(rig.Matrix(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0x84}));
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
