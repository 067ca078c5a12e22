// Which installation the launcher serves: parameter 1 when it names one (and an error when it is
// given and names none), else Quendal.ini beside the program, else the service's only client
// installation.

#include "launcher/app/InstallationChoice.h"
#include "runtime/core/Exceptions.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace kv::launcher {
namespace {

TEST(InstallationChoice, InstallationIdsAreSixCharactersASlashAndThree)
{
    for (const char* good : {"DEMO01/001", "abc123/X9z"}) EXPECT_TRUE(IsInstallationId(good)) << good;
    for (const char* bad : {"", "DEMO01", "DEMO01/0011", "DEMO0/1001", "DEMO01\\001", "DEMO 1/001", "DEMO01/0 1",
                            "DEMO01//01", "S"})
        EXPECT_FALSE(IsInstallationId(bad)) << bad;
}

TEST(InstallationChoice, TheFirstSourceThatNamesOneWins)
{
    struct Case {
        const char* parameter1;
        std::optional<std::string> ini;   // the file's text, or no file
        std::vector<std::string> keys;
        std::string chosen;               // empty: an error
        bool keysAsked;
    };
    const std::string iniText = "[Quendal]\r\nInstalacion=INIINS/002\r\n";
    for (const Case& c : std::vector<Case>{
             {"DEMO01/001", iniText, {"KEYINS/003"}, "DEMO01/001", false},
             {" DEMO01/001 ", iniText, {"KEYINS/003"}, "DEMO01/001", false},
             {"", std::nullopt, {"KEYINS/003"}, "KEYINS/003", true},
             {"  ", iniText, {"KEYINS/003"}, "INIINS/002", false},
             {"", "[Quendal]\r\nInstalacion=  \r\n", {"KEYINS/003"}, "KEYINS/003", true},
             {"", "[Otra]\r\nInstalacion=INIINS/002\r\n", {"KEYINS/003"}, "KEYINS/003", true},
             {"", "[Quendal]\r\nInstalacion=../etc\r\n", {"KEYINS/003"}, "", false},
             {"", std::nullopt, {}, "", true},
             {"", std::nullopt, {"KEYINS/003", "KEYINS/004"}, "", true},
         }) {
        kv::testing::TempFolder folder;
        if (c.ini) std::ofstream(folder.path() / "Quendal.ini", std::ios::binary) << *c.ini;
        bool asked = false;
        auto keys = [&] {
            asked = true;
            return c.keys;
        };
        const std::string label = std::string(c.parameter1) + " / " + c.ini.value_or("(no file)");
        if (c.chosen.empty()) {
            EXPECT_THROW(ChooseInstallation(c.parameter1, folder.path(), keys), Exception) << label;
        } else {
            EXPECT_EQ(ChooseInstallation(c.parameter1, folder.path(), keys), c.chosen) << label;
        }
        EXPECT_EQ(asked, c.keysAsked) << label;
    }
}

// A parameter 1 that names no installation is an error with its name: another installation is
// never signed on to in its place, whatever the file or the service would give.
TEST(InstallationChoice, ANamedInstallationThatCannotExistIsAnErrorNamingIt)
{
    kv::testing::TempFolder folder;
    std::ofstream(folder.path() / "Quendal.ini", std::ios::binary) << "[Quendal]\r\nInstalacion=INIINS/002\r\n";
    for (const char* named : {"NOEXISTE/999", "S", "DEMO01", "DEMO01/0011"}) {
        bool asked = false;
        try {
            ChooseInstallation(named, folder.path(), [&] {
                asked = true;
                return std::vector<std::string>{"DEMO01/001"};
            });
            ADD_FAILURE() << named << ": no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), std::string("La instalación \"") + named + "\" no existe.");
        }
        EXPECT_FALSE(asked) << named;
    }
}

TEST(InstallationChoice, TheServicesFailureReachesTheCaller)
{
    kv::testing::TempFolder folder;
    auto failing = []() -> std::vector<std::string> { throw Exception("El servicio no responde."); };
    try {
        ChooseInstallation("", folder.path(), failing);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "El servicio no responde.");
    }
}

} // namespace
} // namespace kv::launcher
