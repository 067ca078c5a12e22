#pragma once
// The dictionary data module: the only code that reads an installation's administration
// dictionary. It is made for one installation identifier, connects through the dictionary
// connection data that the installation's shared properties hold (TSPDictionary), runs one
// statement per read and hands back disconnected recordsets.
//
// Statements are written for SQL Server; the connection's dialect pass adapts them to PostgreSQL
// and SQLite. Text that a caller supplies (names, filters, conditions) never enters a statement: it
// is bound to "?" placeholders. Ids and module numbers enter as the integers they are.
//
// Readers report their outcome in a final `Value` argument: success, or the exception driver's error
// result with the component "Talvo_DictionaryMtsR", the reader's method name and the caller texts it
// takes. They never raise; their out data is left as far as it got. OpenRecordset, OpenQuery,
// CountRecords and ValidateUserPassWordEx raise.
//
// Every read closes the connection and opens it again with the connection string as the shared
// properties hold it at that moment. One caller at a time; nothing is locked. Several modules may
// read at once, each used on one thread.

#include "platform/ado/TCommandBR.h"
#include "platform/ado/TDBConnectionBR.h"
#include "platform/crypto/EncryptText.h"
#include "runtime/data/Recordset.h"
#include "runtime/variant/Variant.h"
#include "server/dictionary/DictionaryCondition.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::sysinfo {
class TSPDictionary;
}

namespace kv::dictionary {

// ADO's isolation levels (the values of IsolationLevelEnum).
enum IsolationLevelEnum : std::int32_t {
    adXactReadUncommitted = 256,
    adXactReadCommitted = 4096,
    adXactRepeatableRead = 65536,
    adXactSerializable = 1048576,
};

// The texts a failing reader hands the exception driver for its log line and result.
struct CallerTexts {
    std::string User;
    std::string Company;
    std::string Terminal;
};

// The longest password a user can type, in characters (the widest password box of the suite), and
// the cipher blocks its longest UTF-8 form (four bytes a character) takes under any accepted key: a
// password cipher text from a caller with more blocks is refused before any block is deciphered.
inline constexpr std::size_t MaxPasswordLength = 256;
inline constexpr std::size_t MaxPasswordCipherBlocks = CipherBlocksFor(4 * MaxPasswordLength);

// Recordsets travel in variants (a dispatch variant holding the recordset). The menu readers answer
// rows of 15 columns: IDMenu, IDPadre, DescripcionMenu, NombreExe, DirectorioExe, ParametroExe,
// NumeroModulo, Nivel, OrdenEnNivel, NumeroAcceso, ArchivoAyuda, Imagen16, Imagen32, NombreModulo,
// NombreBuscar; a tree comes flattened depth-first.
class TTalvo_DictionaryMtsR {
public:
    static constexpr const char* ComponentName = "Talvo_DictionaryMtsR";

    explicit TTalvo_DictionaryMtsR(const std::string& key);   // Create
    ~TTalvo_DictionaryMtsR();                                  // DataModuleDestroy
    TTalvo_DictionaryMtsR(const TTalvo_DictionaryMtsR&) = delete;
    TTalvo_DictionaryMtsR& operator=(const TTalvo_DictionaryMtsR&) = delete;

    // ---- Life ----------------------------------------------------------------------------------
    // Stores the identifier and makes a fresh TSPDictionary for it (which loads the connection data
    // from the installation's server record when no object of the process did so before).
    void SetKey(const std::string& key);
    void CloseDictionary();
    const std::string& Key() const noexcept { return key_; }
    const std::string& Component() const noexcept { return component_; }

    ado::TDBConnectionBR& AdoConnDiccio() noexcept { return connection_; }
    ado::TCommandBR& AdoCommWork() noexcept { return command_; }
    // The text of the last statement a reader built.
    const std::string& CurrentStatement() const noexcept { return statement_; }

    // ---- Execution -----------------------------------------------------------------------------
    // Reconnects (data-shaped string when `shaped`), sets FixAdoShape to `rewrite` and runs the
    // statement with `parameters` bound in order; answers a recordset in a variant.
    Variant OpenRecordset(const std::string& statement, IsolationLevelEnum level, bool shaped, bool rewrite,
                          std::vector<Variant> parameters = {});
    // Reconnects with the plain string and runs the statement (FixAdoShape untouched).
    RecordsetRef OpenQuery(const std::string& statement, IsolationLevelEnum level, std::vector<Variant> parameters = {});
    // The number of rows of the statement ("Select Count(*) From (...) ConsultaparaContar").
    std::int32_t CountRecords(const std::string& statement, std::vector<Variant> parameters = {});
    // True when the installation's server version, compared part by part as numbers, is 8.91.000 or
    // later: business objects then name their class through ComponenteCOMPlus.
    bool IsNewDictionarySchema();
    // " (1, 2, 3) " for the module numbers, one a line (blank lines skipped); " (-1) " for none.
    // EConvertError for a line that is no integer.
    static std::string ModuleListText(std::string_view modules);

    // ---- Dictionary readers --------------------------------------------------------------------
    void GetDomainsInformation(Variant& Data, Variant& Value);
    // `Filter` may name NombreServer, DireccionIP, DBMS and ComponentesMTS.
    void GetServerInformation(const std::string& UserName, const std::string& CompanyName,
                              const std::string& TerminalName, const DictionaryCondition& Filter, bool Shaped,
                              Variant& Data, Variant& Value);
    void GetServersByType(const std::string& CallerText, bool DatabaseServer, bool ApplicationServer, Variant& Data,
                          Variant& Value);
    void GetInformationUsers(Variant& Data, Variant& Value);
    // Data-shaped (chapter rsCompanies); ClaveBD comes back in clear text.
    void GetInformationCompanies(Variant& Data, Variant& Value);
    void GetInformationRoles(Variant& Data, Variant& Value);
    void GetInformationUpdateSources(Variant& Data, Variant& Value);
    void GetInformationAdmAccess(Variant& Data, Variant& Value);
    void GetProcesses(const std::string& Modules, Variant& Data, Variant& Value);
    void GetDllFiles(Variant& Data, Variant& Value);
    void GetSystemVersion(std::string& Version, Variant& Value);

    // ---- Readers shaped for the dictionary load ------------------------------------------------
    // The rows of GetInformationCompanies with ClaveBD as the dictionary stores it (enciphered): the
    // load deciphers a company's password when the company is first used. Fails as
    // GetInformationCompanies does, under its method name.
    void GetCompaniesToLoad(Variant& Data, Variant& Value);
    // The roles of GetInformationRoles one row a role, ordered by IDRol: its columns but
    // NumeroAtributo, and NumerosAtributo, the role's process numbers joined by "," in no fixed
    // order (Null for a role without any). Fails as GetInformationRoles does, under its method name.
    void GetRolesToLoad(Variant& Data, Variant& Value);

    // ---- Sign-on readers -----------------------------------------------------------------------
    void GetRolesByUserIdCompanyId(std::int32_t UserId, std::int32_t CompanyId, Variant& Data, Variant& Value);
    // `DomainUser`: the domain name, a backslash and the user name.
    void GetUserCompanies(const std::string& DomainUser, Variant& Data, Variant& Value);
    // `UserName`: "domain\user" for a domain user, the bare name for a general administrator.
    void ValidateUserPassWord(const std::string& UserName, const std::string& Password, bool& Valid, Variant& Value);
    // Raises ETalvo 1005 when there is no such user.
    bool ValidateUserPassWordEx(std::int32_t UserId, const std::string& Password);
    // Stores the new password only when the old one matches, enciphered afresh (never the bytes the
    // caller sent, which it may send again); a wrong old password is an error result (ETalvo 1006)
    // and changes nothing, as is a new one of more than MaxPasswordCipherBlocks blocks or one that
    // does not decipher (kv::ECipherError).
    // A given password is refused (does not match) without deciphering anything when it has more than
    // MaxPasswordCipherBlocks blocks or carries a block of any cipher text the dictionary stores
    // (every user's Clave, every company's ClaveBD, the dictionary's connection password), now or
    // ever before: stored bytes are no proof of knowing the password. The stored text's blocks join
    // the stored ones before it is stored.
    void ChangePassword(std::int32_t UserId, const std::string& OldPassword, const std::string& NewPassword,
                        Variant& Value);

    // Reads the blocks of every cipher text the dictionary stores and adds them to those kept for
    // good (InstallationCipherBlocks); the password checks refuse them. The data object calls it
    // whenever it loads the dictionary. Raises what the read raises.
    void ReadStoredCipherBlocks();

    // ---- Label readers (the exception driver's) ------------------------------------------------
    // The title of the column or table named after the last "." of `Name`; empty when none.
    void GetFieldsLabel(const std::string& UserName, const std::string& CompanyName, const std::string& TerminalName,
                        const std::string& Name, std::string& Label, Variant& Value);
    void GetDatasetLabel(const std::string& UserName, const std::string& CompanyName,
                         const std::string& TerminalName, const std::string& Name, std::string& Label,
                         Variant& Value);

    // ---- Menu readers --------------------------------------------------------------------------
    void GetModules(const std::string& UserName, const std::string& CompanyName, const std::string& TerminalName,
                    std::int32_t UserId, std::int32_t CompanyId, const std::string& Modules, Variant& Data,
                    Variant& Value);
    void GetMenuItems(const std::string& UserName, const std::string& CompanyName, const std::string& TerminalName,
                      std::int32_t UserId, std::int32_t CompanyId, std::int32_t ModuleNumber, const Variant& Filter,
                      bool IsTalvoWeb, const std::string& Modules, Variant& Data, Variant& Value);
    void GetMenuItemsAdm(std::int32_t ModuleNumber, const std::string& Modules, Variant& Data, Variant& Value);

    // ---- Metadata readers ----------------------------------------------------------------------
    // `Condition` may name M.IDMascara, M.NombreMascara, M.TipoMascara, M.VerPanelControl.
    void GetAllMasks(const DictionaryCondition& Condition, Variant& Data, Variant& Value);
    // `Condition` may name CE.IDEmpresa and VME.IDVariableMascara.
    void GetCompanyConfig(const DictionaryCondition& Condition, Variant& Data, Variant& Value);
    void GetDatasetsForAdditionalFields(Variant& Data, Variant& Value);
    void GetBusinessObjects(Variant& FisicalComponents, Variant& LogicalComponents, Variant& Value);
    void GetProcessMetaInfo(Variant& Data, Variant& Value);
    // `ProcessNumber`: a process number, or Empty / Null for every process.
    void GetProcessLookUpInfo(const Variant& ProcessNumber, Variant& Data, Variant& Value);
    // `DatasetName`: a dataset name, or Empty / Null for every dataset.
    void GetSystemTable(const Variant& DatasetName, Variant& Data, Variant& Value);
    void GetToolbarMenuInfo(std::int32_t IDOpcionMenu, Variant& Data, Variant& Value);
    void GetDatasets_rs(const std::string& DatasetName, Variant& Data, Variant& Value);
    void GetFields_rs(const std::string& DatasetName, Variant& Data, Variant& Value);
    void GetAsociatedProcesses_rs(std::int32_t IDOpcionMenu, Variant& Data, Variant& Value);
    void GetLookupFields_rs(const std::string& LogicalCompName, const std::string& TableName, Variant& Data,
                            Variant& Value);
    void GetFilesList(Variant& Data, Variant& Value);

    // ---- Internal operations of the menu readers -----------------------------------------------
    bool IsTotalAccess(std::int32_t UserId, std::int32_t CompanyId);
    std::int32_t GetAccessID();   // 1 when there is no "Acceso" attribute or the read fails
    RecordsetRef MakeEmptyMenuItems();

private:
    // Readies the connection for a read with the current dictionary connection string: the open
    // connection when it still serves that string as a reopen would (SQLite), else closed and opened
    // again; then the isolation level, when given and not already in force on it.
    void Reconnect(bool shaped, const IsolationLevelEnum* level);
    void ApplyIsolationLevel(IsolationLevelEnum level);
    Variant Execute(const std::string& statement, std::vector<Variant> parameters);
    // Runs `body` under the readers' error convention.
    template <class Body>
    void Read(const char* method, const CallerTexts& callers, Variant& Value, Body&& body);
    Variant ErrorResult(const char* method, const CallerTexts& callers, std::exception_ptr error) const;
    bool PasswordMatches(const Variant& stored, const std::string& given);
    // Whether `given` carries a block the dictionary stores; the blocks are read first when the
    // process keeps none for the installation.
    bool CarriesStoredBlock(const std::string& given);
    std::string LabelOf(const char* statement, const std::string& name);
    Variant ReadMenu(const std::string& statement, std::vector<Variant> parameters);

    std::string key_;
    std::string component_;
    std::unique_ptr<sysinfo::TSPDictionary> dictionary_;
    ado::TDBConnectionBR connection_;
    ado::TCommandBR command_;
    std::string statement_;
    std::optional<IsolationLevelEnum> appliedLevel_;   // set on the open connection by this module
};

} // namespace kv::dictionary
