// Results from an installation's message catalogue, and the fixed results when there is none.

#include "platform/except/CatalogueResult.h"
#include "platform/except/InstallationKey.h"
#include "platform/except/tests/DriverTestSupport.h"

#include <fstream>

namespace kv::excepttest {
namespace {

// The shared fixture supplies kKey's installation with its catalogue, the fake system information,
// the machine root and the process log.
class CatalogueResults : public DriverTest {};

TEST_F(CatalogueResults, ComeFromTheCatalogueInTheInstallationsSystemFolder)
{
    // Code 156 comes from the catalogue with the dataset name filled into its text. The native
    // message, component and method pass through unchanged.
    auto r = VResultFromCatalogue(kKey, "Comp", "Met", "Paises", "nativo", 156);
    EXPECT_EQ(r->ErrorCode, 156);
    EXPECT_EQ(r->Message, "No es posible agregar el registro: falta el dato relacionado en Paises.");
    EXPECT_EQ(r->NativeMessage, "nativo");
    EXPECT_EQ(r->Component, "Comp");
    EXPECT_EQ(r->Method, "Met");
    EXPECT_EQ(r->EventType, 'T');
}

// The caller may be anyone: the result names the missing file, its folder goes to the log only.
TEST_F(CatalogueResults, AMissingCatalogueGivesTheFixedResultNamingTheFileAndLogsItsFolder)
{
    // Registers a second installation whose system folder holds no talvo_msg.atg, so the lookup
    // has no catalogue to read.
    const std::string other = (machine().root / "vacia").string();
    sysinfo.set("server OTRA00/001 0", serverRecord("OTRA00/001", other));
    auto r = VResultFromCatalogue("OTRA00/001", "Comp", "Met", "", "nativo", 17);
    // The shown text names only the file. The original code and native text are appended, and the
    // full path appears only in the log line checked below.
    EXPECT_EQ(r->Message, "El archivo de mensajes talvo_msg.atg no existe. #13#10 Mensaje original: "
                          "Código (17) - nativo.");
    EXPECT_NE(lastLogLine(kProcessLog).find("El archivo de mensajes " + other + "/talvo_msg.atg no existe."),
              std::string::npos)
        << lastLogLine(kProcessLog);
    // The native text moved into Message, so NativeMessage is empty and the fixed code 1000 with
    // error type 16 applies.
    EXPECT_EQ(r->NativeMessage, "");
    EXPECT_EQ(r->ErrorCode, 1000);
    EXPECT_EQ(r->ErrorType, 16);
    EXPECT_EQ(r->EventType, 'T');
    EXPECT_EQ(r->Component, "Comp");
    EXPECT_EQ(r->Method, "Met");
}

TEST_F(CatalogueResults, AnUnreadableCatalogueGivesTheFixedResultWithTheReason)
{
    const auto folder = machine().root / "rota";
    std::filesystem::create_directories(folder);
    // The file exists but is not a catalogue, so reading it fails instead of finding nothing.
    std::ofstream(folder / "talvo_msg.atg") << "no es un catálogo";
    sysinfo.set("server ROTA00/001 0", serverRecord("ROTA00/001", folder.string()));
    auto r = VResultFromCatalogue("ROTA00/001", "Comp", "Met", "", "nativo", 17);
    EXPECT_EQ(r->Message, "No fue posible invocar al método de generación de la excepción. #13#10 Mensaje original: "
                          "Código (17) - nativo.");
    // The reason for the failed read is carried in NativeMessage.
    EXPECT_FALSE(r->NativeMessage.empty());
    EXPECT_EQ(r->ErrorCode, 1000);
}

} // namespace
} // namespace kv::excepttest
