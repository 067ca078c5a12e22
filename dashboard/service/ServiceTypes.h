#pragma once
// The complex types of the dashboard service's contract, as the client reads and writes them. The
// members stand in the order of the elements on the wire (the codec writes them in this order and
// the service expects it). Two element names keep the service's own spelling: `Descipcion` and
// `ReferenciaValorMAximo`. Texts are UTF-8 (xsd:string on the wire).

#include <string>
#include <string_view>
#include <vector>

namespace kv::dashboard {

// The library name every request is initialised with.
inline constexpr std::string_view kLibraryName = "NewLibrary";

// A board.
struct TRoTablero {
    std::string Nombre;
    bool Activo = false;
    bool operator==(const TRoTablero&) const = default;
};

// A panel of a board.
struct TRoPanel {
    std::string Nombre;
    bool Activo = false;
    std::string Empresa;   // the company the panel belongs to
    std::string Usuario;
    TRoTablero Tablero;
    bool operator==(const TRoPanel&) const = default;
};

// One computed value of an indicator. Every element but the last is text.
struct TRoValorIndicador {
    std::string Valor;
    std::string Tipo;                 // "FECHA", "NUMERO" or "CADENA"
    std::string Formato;
    std::string Variacion;            // ">" rose, "<" fell, anything else stayed
    std::string FechaInicioCalculo;   // "dd/mm/yyyy HH:nn:ss"
    std::string FechaFinCalculo;
    std::string ReferenciaValorMinimo;
    std::string ReferenciaValorMedio;
    std::string ReferenciaValorMAximo;
    bool Funciono = false;
    bool operator==(const TRoValorIndicador&) const = default;
};

// An indicator of a panel.
struct TRoIndicador {
    std::string Codigo;
    std::string Nombre;
    TRoValorIndicador Valor;           // the latest computation
    TRoValorIndicador ValorAnterior;   // the computation before it
    TRoPanel Panel;
    std::string Descipcion;
    bool EsPositivo = false;
    bool UsaValRefMin = false;
    bool UsaValRefMax = false;
    bool UsaValRefMed = false;
    bool AlmacenaValoresHistoricos = false;
    std::string IdentificadorUnico;
    bool operator==(const TRoIndicador&) const = default;
};

// The credentials the direct service carries in every call.
struct TRoInfoLogueoDirecto {
    std::string Llave;
    std::string Usuario;
    std::string Password;
    bool operator==(const TRoInfoLogueoDirecto&) const = default;
};

using RoListaTablero = std::vector<TRoTablero>;
using RoListaPanel = std::vector<TRoPanel>;
using RoListaIndicador = std::vector<TRoIndicador>;
using RoListaHistoricoIndicador = std::vector<TRoValorIndicador>;

} // namespace kv::dashboard
