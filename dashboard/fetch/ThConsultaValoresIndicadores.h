#pragma once
// The worker thread that keeps the indicator viewer free of network waits, and the indicator
// recordset it fills. Each resume runs exactly one fetch: log on to the dashboard service, walk
// its boards, panels and indicators (one row per indicator), log off, stamp the time, and hand the
// turn back to the viewer.
//
// The turn: a mutex and a condition variable decide whose turn it is. The viewer reads and writes
// the shared data (values, success flag, error text, fetch time, company filter) only on its turn,
// that is while Suspended() answers true; each such accessor checks it and throws std::logic_error
// when called during a fetch. The worker touches the data only between a resume and its hand-back.
//
// Ownership: the worker's state (message, channel, recordset, texts) belongs to the worker thread.
// Destroying this object while a fetch runs requests termination, cancels the call in progress and
// detaches the thread, which frees its state itself when the fetch ends: nothing is left dangling.
// Qt Network is used on the worker thread, so a QCoreApplication must exist.

#include "runtime/data/Recordset.h"
#include "runtime/delphi/Delphi.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace kv::dashboard {

struct TRoIndicador;

// ---- The indicator recordset ---------------------------------------------------------------------

struct IndicatorFieldDef {
    std::string_view name;
    DataTypeEnum type;      // adVarChar (200), adInteger (3) or adDate (7)
    std::int32_t size;      // defined size of the text fields; 0 for the others
};

// The 29 fields in their order.
inline constexpr std::array<IndicatorFieldDef, 29> kIndicatorFields{{
    {"NombreTablero", adVarChar, 255},
    {"NombrePanel", adVarChar, 255},
    {"Empresa", adVarChar, 255},
    {"Usuario", adVarChar, 255},
    {"GuidIndicador", adVarChar, 38},
    {"CodigoIndicador", adVarChar, 50},
    {"NombreIndicador", adVarChar, 255},
    {"ResumenDefinicionIndicador", adVarChar, 512},
    {"Variacion", adVarChar, 1},
    {"OrdenIndicador", adInteger, 0},
    {"UsaValorMaximo", adVarChar, 1},
    {"UsaValorMedio", adVarChar, 1},
    {"UsaValorMinimo", adVarChar, 1},
    {"ResultadoTipo", adVarChar, 128},
    {"ResultadoFormato", adVarChar, 128},
    {"ResultadoFunciono", adVarChar, 1},
    {"ResultadoValor", adVarChar, 255},
    {"ReferenciaValorMinimo", adVarChar, 255},
    {"ReferenciaValorMedio", adVarChar, 255},
    {"ReferenciaValorMaximo", adVarChar, 255},
    {"ResultadoAntFunciono", adVarChar, 1},
    {"ResultadoAntValor", adVarChar, 255},
    {"ReferenciaAntValorMinimo", adVarChar, 255},
    {"ReferenciaAntValorMedio", adVarChar, 255},
    {"ReferenciaAntValorMaximo", adVarChar, 255},
    {"InicioUltimaEjecucion", adDate, 0},
    {"FinUltimaEjecucion", adDate, 0},
    {"InicioUltimaEjecucionAnt", adDate, 0},
    {"FinUltimaEjecucionAnt", adDate, 0},
}};

// A new, open, empty indicator recordset: the fields above, each updatable, keyset cursor,
// optimistic locking.
RecordsetRef NewIndicatorRecordset();
// Appends one row for the indicator (board and panel from its Panel, current and previous values
// from Valor and ValorAnterior). The description is padded with blanks and cut to exactly 512
// characters. A date text that is no date raises EConvertError.
void AddIndicatorRow(Recordset& values, const TRoIndicador& indicator);

// ---- Texts and dates -----------------------------------------------------------------------------

// The default locale settings with "/" and ":" separators, "dd/mm/yyyy", "HH:nn:ss", "," and ".".
const FormatSettings& DashboardFormatSettings();
// "dd/mm/yyyy HH:nn:ss" read with DashboardFormatSettings; EConvertError for a text that is no date
// (a blank one included).
TDateTime TextToDateTime(std::string_view text);
// ">" "Aumento el valor", "<" "Disminuyó el valor", anything else "Se mantiene el mismo valor".
std::string VariationText(std::string_view variation);
// The first letter of VariationText ("A", "D", "S") when the computation worked, else "F".
std::string VariationLetter(std::string_view variation, bool worked);
// True for the two texts of a failed connect.
bool IsConnectionFailure(std::string_view message);
// "No es posible establecer una conexión con el servidor" for a failed connect; other texts as they are.
std::string ConnectionErrorText(std::string_view message);
inline constexpr std::string_view kNoConnectionText = "No es posible establecer una conexión con el servidor";

// The service address from the installation's server text: a blank text stays as it is (the
// proxies then use their default target); a plain name becomes "http://" + name + ":9099/APERTURA";
// "//" in front and a "\" at the end are dropped. "http://" and "https://" count as schemes in any
// case, and a text with a scheme and an explicit port or path is used as it stands.
std::string NormalizeServiceURL(std::string_view text);

// ---- The thread ------------------------------------------------------------------------------------

class ThConsultaValoresIndicadores {
public:
    // Keeps the texts, empties the company filter, sets the channel's target to
    // NormalizeServiceURL(server) and makes an empty indicator recordset. The password is sent as
    // given (the viewer passes its EncryptText form). Not suspended: the first fetch starts at once.
    ThConsultaValoresIndicadores(bool createSuspended, std::string server, std::string installationId,
                                 std::string user, std::string password, int port = 9099);
    // See the class comment: never waits for a fetch in progress.
    ~ThConsultaValoresIndicadores();
    ThConsultaValoresIndicadores(const ThConsultaValoresIndicadores&) = delete;
    ThConsultaValoresIndicadores& operator=(const ThConsultaValoresIndicadores&) = delete;

    // True on the viewer's turn: no fetch is running.
    bool Suspended() const;
    // Starts one fetch. On the viewer's turn only (std::logic_error otherwise).
    void Resume();
    // Waits up to `timeout` for the viewer's turn; true when it came.
    bool WaitForTurn(std::chrono::milliseconds timeout) const;
    // Asks the loop to end at its next resume (the destructor does it too).
    void Terminate();

    // On the viewer's turn only (std::logic_error otherwise):
    std::string ValuesAsText() const;         // RecordsetToText(values, compressed = true)
    RecordsetRef Values() const;              // the recordset itself
    bool Success() const;                     // the last fetch ended well (false before any)
    std::string ErrorText() const;            // empty after a fetch that ended well
    TDateTime FetchTime() const;              // when the last fetch ended; 0 before any
    std::string CompanyFilter() const;
    void setCompanyFilter(std::string company);   // empty: all companies

    const std::string& ServiceURL() const noexcept { return serviceUrl_; }
    int Port() const noexcept { return port_; }   // kept, not used: the address carries the port

    // The bounds of each service call (defaults: 10 s to connect, 60 s for a call). Viewer's turn.
    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds call);

    struct Worker;   // the worker's state, shared with the thread that owns it

private:
    std::shared_ptr<Worker> worker_;
    std::thread thread_;
    std::string serviceUrl_;
    int port_;
};

} // namespace kv::dashboard
