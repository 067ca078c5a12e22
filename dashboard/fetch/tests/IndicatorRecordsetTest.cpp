// The indicator recordset's shape and rows, the service address and the texts the viewer shows.

#include "dashboard/fetch/ThConsultaValoresIndicadores.h"
#include "dashboard/service/ServiceTypes.h"
#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

namespace kv::dashboard {
namespace {

// The recordset must come back open with a keyset cursor and optimistic locking, and hold 29
// fields. The loop checks ten of them by position, so a field moved or inserted before index 28
// shows up as a name mismatch.
TEST(IndicatorRecordset, HasTheTwentyNineFieldsInOrder)
{
    const RecordsetRef values = NewIndicatorRecordset();
    ASSERT_EQ(values->Fields().Count(), 29);
    EXPECT_EQ(values->State(), adStateOpen);
    EXPECT_EQ(values->CursorType(), adOpenKeyset);
    EXPECT_EQ(values->LockType(), adLockOptimistic);
    struct Expected { int index; const char* name; DataTypeEnum type; int size; };
    for (const Expected& e : std::vector<Expected>{{0, "NombreTablero", adVarChar, 255}, {4, "GuidIndicador", adVarChar, 38},
                                                   {5, "CodigoIndicador", adVarChar, 50},
                                                   {7, "ResumenDefinicionIndicador", adVarChar, 512},
                                                   {8, "Variacion", adVarChar, 1}, {9, "OrdenIndicador", adInteger, 4},
                                                   {13, "ResultadoTipo", adVarChar, 128},
                                                   {19, "ReferenciaValorMaximo", adVarChar, 255},
                                                   {25, "InicioUltimaEjecucion", adDate, 8},
                                                   {28, "FinUltimaEjecucionAnt", adDate, 8}}) {
        const Field field = values->Fields().Item(e.index);
        EXPECT_EQ(field.Name(), e.name);
        EXPECT_EQ(field.Type(), e.type) << e.name;
        EXPECT_EQ(field.DefinedSize(), e.size) << e.name;
        // Every field checked must carry the updatable attribute.
        EXPECT_NE(field.Attributes() & adFldUpdatable, 0) << e.name;
    }
}

// The positional initialisers follow the member order of TRoValorIndicador: Valor, Tipo, Formato,
// Variacion, the two date texts, the minimum, middle and maximum references, then Funciono. The
// latest value rose (">") and worked; the previous one fell ("<") and failed. Its references are
// 1, 2, 3 against 4, 5, 6, so each column shows which value and which reference it came from.
TRoIndicador sampleIndicator()
{
    TRoIndicador i;
    i.Codigo = "V1";
    i.Nombre = "Ventas";
    i.Descipcion = "Suma";
    i.Panel = {"Diario", true, "ACME", "ana", {"Ventas", true}};
    i.Valor = {"10", "NUMERO", "#,##0", ">", "01/12/2026 08:00:00", "01/12/2026 08:00:05", "1", "2", "3", true};
    i.ValorAnterior = {"9", "NUMERO", "#,##0", "<", "30/11/2026 07:00:00", "30/11/2026 07:00:09", "4", "5", "6", false};
    return i;
}

// Variacion "A" comes from ">" with Funciono true, and the two Funciono flags become "S" and "N".
// The reference columns take "3" (the latest maximum) and "4" (the previous minimum).
// GuidIndicador and OrdenIndicador are expected null.
TEST(IndicatorRecordset, RowTakesBoardPanelAndBothValues)
{
    const RecordsetRef values = NewIndicatorRecordset();
    AddIndicatorRow(*values, sampleIndicator());
    values->MoveFirst();
    EXPECT_EQ(values->Value("NombreTablero").toString(), "Ventas");
    EXPECT_EQ(values->Value("NombrePanel").toString(), "Diario");
    EXPECT_EQ(values->Value("Empresa").toString(), "ACME");
    EXPECT_EQ(values->Value("Usuario").toString(), "ana");
    EXPECT_TRUE(values->Value("GuidIndicador").isNull());
    EXPECT_TRUE(values->Value("OrdenIndicador").isNull());
    EXPECT_EQ(values->Value("Variacion").toString(), "A");
    EXPECT_EQ(values->Value("ResultadoFunciono").toString(), "S");
    EXPECT_EQ(values->Value("ResultadoAntFunciono").toString(), "N");
    EXPECT_EQ(values->Value("ReferenciaValorMaximo").toString(), "3");
    EXPECT_EQ(values->Value("ReferenciaAntValorMinimo").toString(), "4");
    EXPECT_EQ(values->Value("ResultadoAntValor").toString(), "9");
    EXPECT_EQ(values->Value("InicioUltimaEjecucion").type(), VT_DATE);
    // "01/12/2026 08:00:05" is read day first: it must equal 1 December 2026, not 12 January.
    EXPECT_DOUBLE_EQ(values->Value("FinUltimaEjecucion").toDouble(), EncodeDateTime(2026, 12, 1, 8, 0, 5, 0));
    EXPECT_DOUBLE_EQ(values->Value("InicioUltimaEjecucionAnt").toDouble(), EncodeDateTime(2026, 11, 30, 7, 0, 0, 0));
}

// The description is exactly 512 characters (as the field counts them: UTF-16 units): padded with
// blanks, or cut; a cut never leaves half of a surrogate pair.
TEST(IndicatorRecordset, DescriptionIsPaddedOrCutTo512)
{
    // Each "ñ" is two UTF-8 bytes but one UTF-16 unit. Cutting 600 of them to 512 checks that the
    // limit counts units, not bytes.
    std::string enes;
    for (int i = 0; i < 600; ++i) enes += "ñ";
    std::string enesCut;
    for (int i = 0; i < 512; ++i) enesCut += "ñ";
    const std::string smiley = "\xF0\x9F\x98\x80";
    struct Case { std::string description, stored; };
    // "Corta" is 5 units, so 507 blanks bring it to 512. With 511 'a' the smiley's two units would
    // straddle the limit, so both units go and a blank fills the gap. With 510 'a' the smiley fits
    // exactly and stays.
    for (const Case& c : std::vector<Case>{{"Corta", "Corta" + std::string(507, ' ')},
                                           {std::string(600, 'x'), std::string(512, 'x')},
                                           {std::string(512, 'y'), std::string(512, 'y')},
                                           {enes, enesCut},
                                           {std::string(511, 'a') + smiley, std::string(511, 'a') + " "},
                                           {std::string(510, 'a') + smiley, std::string(510, 'a') + smiley}}) {
        // A new recordset for each case makes MoveFirst land on this case's row alone.
        const RecordsetRef values = NewIndicatorRecordset();
        TRoIndicador i = sampleIndicator();
        i.Descipcion = c.description;
        AddIndicatorRow(*values, i);
        values->MoveFirst();
        EXPECT_EQ(values->Value("ResumenDefinicionIndicador").toString(), c.stored) << c.description.substr(0, 20);
    }
}

// A date text that is no date fails the row, and no half row stays.
TEST(IndicatorRecordset, BlankOrBadDateFailsTheRow)
{
    // The cases are a blank text, day 32 and a word that is no date. Only the previous value's end
    // date is broken, so the failure must come after the other fields were accepted.
    for (const char* text : {"", "32/01/2026 00:00:00", "mañana"}) {
        const RecordsetRef values = NewIndicatorRecordset();
        TRoIndicador i = sampleIndicator();
        i.ValorAnterior.FechaFinCalculo = text;
        EXPECT_THROW(AddIndicatorRow(*values, i), EConvertError) << text;
        // Each loop starts from a new recordset, so zero records means the failed row was not left
        // behind.
        EXPECT_EQ(values->RecordCount(), 0) << text;
    }
}

TEST(IndicatorTexts, VariationTextAndLetter)
{
    struct Case { const char* variation; bool worked; const char* text; const char* letter; };
    // ">" gives "A", "<" gives "D", and "=" or an empty text gives "S". A value that did not work
    // gives "F" whatever its variation, while the text depends on the variation alone.
    for (const Case& c : std::vector<Case>{{">", true, "Aumento el valor", "A"},
                                           {"<", true, "Disminuyó el valor", "D"},
                                           {"=", true, "Se mantiene el mismo valor", "S"},
                                           {"", true, "Se mantiene el mismo valor", "S"},
                                           {">", false, "Aumento el valor", "F"}}) {
        EXPECT_EQ(VariationText(c.variation), c.text);
        EXPECT_EQ(VariationLetter(c.variation, c.worked), c.letter) << c.variation << c.worked;
    }
}

TEST(IndicatorTexts, ConnectionErrorText)
{
    // Both the transport's English connect text and its Spanish form map to one Spanish text.
    // Other messages pass through unchanged.
    EXPECT_EQ(ConnectionErrorText("A connection with the server could not be established"),
              "No es posible establecer una conexión con el servidor");
    EXPECT_EQ(ConnectionErrorText("No se ha podido establecer una conexión con el servidor"),
              "No es posible establecer una conexión con el servidor");
    EXPECT_EQ(ConnectionErrorText("Usuario o contraseña no válidos"), "Usuario o contraseña no válidos");
    // The match is case-sensitive: the same text with a lower-case first letter is not taken as a
    // connection failure.
    EXPECT_FALSE(IsConnectionFailure("a connection with the server could not be established"));
}

TEST(ServiceAddress, NormalizeServiceURL)
{
    struct Case { const char* text; const char* url; };
    for (const Case& c : std::vector<Case>{
             {"", ""},
             {"   ", "   "},
             {"tablero", "http://tablero:9099/APERTURA"},
             {"//tablero\\", "http://tablero:9099/APERTURA"},
             {"tablero:9099/apertura", "http://tablero:9099/apertura"},
             {"http://tablero", "http://tablero:9099/APERTURA"},
             {"HTTP://tablero", "HTTP://tablero:9099/APERTURA"},
             {"https://tablero", "https://tablero:9099/APERTURA"},
             {"HTTPS://tablero", "HTTPS://tablero:9099/APERTURA"},
             {"http://127.0.0.1:8443/Apertura", "http://127.0.0.1:8443/Apertura"},
             {"https://tablero.example/servicios/Apertura", "https://tablero.example/servicios/Apertura"},
             {"http://tablero:9099/APERTURA", "http://tablero:9099/APERTURA"}}) {
        EXPECT_EQ(NormalizeServiceURL(c.text), c.url) << c.text;
    }
}

} // namespace
} // namespace kv::dashboard
