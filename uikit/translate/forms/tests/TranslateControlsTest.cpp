/*
 * Checks the country column choice, the class-name ancestry test, the error raised by a failing
 * component, and that forms derived from TfrmTalvo keep their title while their controls are
 * translated. TfrmTalvo and TfrmClientes are Q_OBJECT classes defined here so that metaObject()
 * reports a two-level chain above QWidget. The file's moc code is included at the end because
 * these classes live in a .cpp. The failure test sets up a fake machine whose system folder holds
 * the demo catalogue, which the expected wording and error message rely on.
 */
#include "uikit/translate/forms/TranslateControls.h"

#include "platform/except/ETalvo.h"
#include "platform/result/TVarResult.h"
#include "platform/sysinfo/SysInfoSource.h"
#include "platform/sysinfo/tests/FakeSysInfoSource.h"
#include "runtime/data/connection/testing/TempFolder.h"
#include "uikit/translate/country/TTalvoTranslator.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace kv::uikit {
namespace {

class TfrmTalvo : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

class TfrmClientes : public TfrmTalvo {
    Q_OBJECT
public:
    using TfrmTalvo::TfrmTalvo;
};

TEST(FormTranslation, OnlyChileanCompaniesGetTheChileanColumn)
{
    // Only an exact "CL" after upper-casing picks 2. An empty code, a longer code or a leading
    // space gives 1.
    for (const auto& [code, column] : std::vector<std::pair<std::string, int>>{
             {"CL", 2}, {"cl", 2}, {"Cl", 2}, {"", 1}, {"AR", 1}, {"UY", 1}, {"CLP", 1}, {" CL", 1}})
        EXPECT_EQ(CountryWordingColumn(code), column) << "'" << code << "'";
}

TEST(FormTranslation, AncestryIsReadFromTheClassChainIgnoringCase)
{
    TfrmClientes clientes;
    QWidget plain;
    struct Case {
        const QObject* object;
        std::string name;
        bool inherits;
    };
    // TfrmTalvo matches through the chain with case ignored. QDialog is not an ancestor, a plain
    // QWidget lacks TfrmTalvo, and a null object gives false.
    for (const Case& c : std::vector<Case>{{&clientes, "TFRMTALVO", true},
                                            {&clientes, "tfrmtalvo", true},
                                            {&clientes, "TfrmClientes", true},
                                            {&clientes, "QWidget", true},
                                            {&clientes, "QObject", true},
                                            {&clientes, "QDialog", false},
                                            {&plain, "TFRMTALVO", false},
                                            {nullptr, "QObject", false}})
        EXPECT_EQ(InheritsFromClassName(c.object, c.name), c.inherits) << c.name;
}

// The first component whose translation raises stops the walk with the catalogue's error 2007,
// naming the component; what comes after it, the form's title included, stays as it was.
TEST(FormTranslation, FailingComponentStopsTheWalkWithItsName)
{
    kv::testing::TempFolder machine;
    const std::filesystem::path systemDir = machine.path() / "sistema";
    std::filesystem::create_directories(systemDir);
    // The demo catalogue, from a build-defined path, is copied into the fake system folder.
    std::filesystem::copy_file(KV_DEMO_CATALOGUE, systemDir / "talvo_msg.atg");
    sysinfo::testing::FakeSysInfoSource sysinfo;
    // The fake sysinfo lists one server whose ServerSystemDir is that folder. The scope below
    // installs it for the rest of this test.
    sysinfo.set("servers 0", "PRUEB1/001\r\n");
    sysinfo.set("server PRUEB1/001 0", "HlNumber=<S>PRUEB1/001\r\nServerSystemDir=<S>" + systemDir.string() +
                                           "/\r\nTipoSistema=<S>2\r\n");
    sysinfo::ScopedSysInfoSource scope(sysinfo);

    QWidget form;
    form.setWindowTitle("Provincia");
    auto* before = new QLabel("Provincia", &form);
    auto* failing = new QLabel("Falla", &form);
    // This object name is what the expected error message must name.
    failing->setObjectName("lblFalla");
    auto* after = new QLabel("Provincia", &form);
    const TextTranslation translation = [](std::string_view text) {
        // Throws only for the text "Falla". Every other text goes through the real Chilean
        // translation.
        if (text == "Falla")
            throw std::runtime_error("no translation");
        return TTalvoTranslator::Translate(text, -1, TTalvoTranslator::kChilean);
    };
    try {
        TranslateForm(&form, translation);
        FAIL() << "the walk went on";
    } catch (const ETalvo& e) {
        EXPECT_EQ(e.Result()->ErrorCode, 2007);
        EXPECT_EQ(e.Result()->Component, "uTranslateControls");
        EXPECT_EQ(e.Result()->Method, "InternacionalizarComponente");
        EXPECT_EQ(e.Message(), "No fue posible traducir el componente lblFalla.");
    }
    // before was translated; failing and after were not. The form, translated last, kept its
    // title.
    EXPECT_EQ(before->text(), "Región");
    EXPECT_EQ(failing->text(), "Falla");
    EXPECT_EQ(after->text(), "Provincia");
    EXPECT_EQ(form.windowTitle(), "Provincia");
}

TEST(FormTranslation, TfrmTalvoFamilyKeepsItsTitleButNotItsControls)
{
    // Both cases of the code give the Chilean column, so the kept title cannot come from the
    // country choice.
    for (const char* country : {"CL", "cl"}) {
        TfrmClientes form;
        form.setWindowTitle("Provincia");
        auto* label = new QLabel("Provincia", &form);
        InternacionalizarFormulario(&form, -1, country, 0);
        // The title of a TfrmTalvo descendant stays as it was, while the label inside it is
        // translated.
        EXPECT_EQ(form.windowTitle(), "Provincia") << country;
        EXPECT_EQ(label->text(), "Región") << country;
    }
}

} // namespace
} // namespace kv::uikit

#include "TranslateControlsTest.moc"
