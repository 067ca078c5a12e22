/*
 * Test helpers and the DictionaryTest fixture. The constructor installs a shared RSA private key
 * as the dictionary key and copies the message catalogue. SetUp then opens an SQLite file or a
 * PostgreSQL database, chosen by the test parameter, and calls the virtual Load. The default Load
 * creates the schema and runs fixture statements whose $ENC markers are enciphered with the public
 * key. After that, a server record is written into source_ pointing at this dictionary; the
 * version and connection-stream setters rewrite it. The text helpers flatten recordsets and their
 * chapters so tests can compare them as strings.
 */
#include "server/dictionary/tests/DictionaryTestSupport.h"

#include "platform/crypto/EncryptText.h"
#include "platform/db/HexText.h"
#include "platform/sysinfo/SysInfoSettings.h"
#include "runtime/data/connection/testing/PgTestCluster.h"
#include "runtime/data/connection/testing/TempFolder.h"
#include "server/schema/DictionarySchemaDdl.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace kv::dictionary::testing {

namespace {

namespace fs = std::filesystem;

// One RSA key pair for the whole test process: making one takes a while.
const fs::path& KeyPairFolder()
{
    // The static folder outlives every test, and the lambda runs once, so the key pair is
    // generated only once per process.
    static kv::testing::TempFolder folder;
    static const bool made = [] {
        sysinfo::testing::WriteRsaKeyPair(folder / "private.pem", folder / "public.pem");
        return true;
    }();
    (void)made;
    return folder.path();
}

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::string UniqueKey()
{
    static std::atomic<int> next{0};
    std::string number = std::to_string(++next);
    // For example, the first call gives "DIC0000001": "DIC" plus the number padded with zeros to
    // seven digits.
    return "DIC" + std::string(7 - number.size(), '0') + number;   // ten characters, as keys are
}

// "$ENC(text)" becomes the text enciphered; every statement ends with ";" at the end of a line.
std::vector<std::string> FixtureStatements(const std::string& script, const std::function<std::string(const std::string&)>& encipher)
{
    // Only lines that begin with "--" are dropped; text after "--" later on a line is kept.
    std::string text;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("--", 0) != 0) text += line + "\n";
    // For example, "'$ENC(demo)'" replaces the marker with the cipher of "demo". The search
    // resumes after the inserted cipher, so its own characters are never rescanned.
    for (std::size_t at = text.find("$ENC("); at != std::string::npos; at = text.find("$ENC(", at)) {
        const std::size_t end = text.find(')', at);
        const std::string cipher = encipher(text.substr(at + 5, end - at - 5));
        text.replace(at, end + 1 - at, cipher);
        at += cipher.size();
    }
    std::vector<std::string> statements;
    std::size_t start = 0;
    // Statements are split at ";\n" only. A ";" inside a line does not split, and any text after
    // the last ";\n" is dropped.
    for (std::size_t end = text.find(";\n"); end != std::string::npos; end = text.find(";\n", start)) {
        statements.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return statements;
}

} // namespace

std::string RowsText(Recordset& rows, bool sorted)
{
    std::vector<std::string> lines;
    // A closed or empty recordset yields an empty text.
    if (rows.State() == adStateOpen && rows.RecordCount() > 0) {
        for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
            std::string line;
            for (int i = 0; i < rows.Fields().Count(); ++i) {
                const Variant v = rows.Value(i);
                // A chapter column is rendered recursively inside braces, giving for example
                // "2|{...}|".
                if (RecordsetRef chapter = VarToRecordsetRef(v))
                    line += "{" + RowsText(*chapter, sorted) + "}";
                else
                    line += v.isNull() ? "null" : VarToStr(v);
                line += "|";
            }
            lines.push_back(line);
        }
        // Rewinds so callers can go on reading the current row, as the tests do after comparing.
        rows.MoveFirst();
    }
    if (sorted) std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

std::string RowsText(const Variant& recordset, bool sorted)
{
    RecordsetRef rows = VarToRecordsetRef(recordset);
    // Returning "<no recordset>" makes a wrong kind of result show up in the comparison text.
    return rows ? RowsText(*rows, sorted) : "<no recordset>";
}

std::string ColumnText(const Variant& recordset, const char* column)
{
    RecordsetRef rows = VarToRecordsetRef(recordset);
    if (!rows) return "<no recordset>";
    std::string values;
    // Returns before MoveFirst when there are no rows.
    if (rows->RecordCount() == 0) return values;
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) values += VarToStr(rows->Value(column)) + ",";
    rows->MoveFirst();
    return values;
}

std::string FieldNames(const Variant& recordset)
{
    RecordsetRef rows = VarToRecordsetRef(recordset);
    if (!rows) return "<no recordset>";
    std::string names;
    for (int i = 0; i < rows->Fields().Count(); ++i) names += (i ? "," : "") + rows->Fields().Item(i).Name();
    return names;
}

std::shared_ptr<TVarResult> Failure(const Variant& vresult)
{
    // A result that did not fail maps to nullptr, so ASSERT_EQ(Failure(v), nullptr) asserts
    // success.
    return IsFailedVResult(vresult) ? TVarResult::VResultToVarResult(vresult) : nullptr;
}

DictionaryTest::DictionaryTest()
    : key_(UniqueKey()), registrar_([this] { return std::make_unique<RecordingRegistrar>(registrations_); })
{
    const fs::path keys = sysinfo::CommonDataFolder() / "Keys";
    fs::create_directories(keys);
    // The private key is copied as Keys/Dictionary.pem in the common data folder and restricted to
    // owner read and write.
    fs::copy_file(KeyPairFolder() / "private.pem", keys / "Dictionary.pem", fs::copy_options::overwrite_existing);
    fs::permissions(keys / "Dictionary.pem", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(root() / "system");
    // The catalogue goes into root/system, the same folder the server record gives as
    // ServerSystemDir.
    fs::copy_file(KV_DEMO_CATALOGUE, root() / "system" / "talvo_msg.atg", fs::copy_options::overwrite_existing);
}

DictionaryTest::~DictionaryTest() = default;

std::string DictionaryTest::Enciphered(const std::string& text) const
{
    return EncryptText(text, PublicKeyFile());
}

void DictionaryTest::SetUp()
{
    std::string connectionString;
    if (GetParam() == DatabaseType::PGSQL) {
        auto* cluster = kv::testing::PgTestCluster::shared();
        // Skipping inside SetUp skips the whole test when no PostgreSQL cluster is available.
        if (!cluster) GTEST_SKIP() << "PostgreSQL: " << kv::testing::PgTestCluster::skipReason();
        dictionaryName_ = cluster->createDatabase();
        // The server value is the socket folder and the port, joined by a comma.
        dictionaryServer_ = cluster->socketFolder().string() + "," + std::to_string(cluster->port());
        dictionaryUser_ = cluster->user();
        connectionString = cluster->connectionString(dictionaryName_);
    } else {
        dictionaryName_ = (root() / "Diccionario.sqlite").string();
        connectionString = "Data Source=" + dictionaryName_;
    }
    database_ = std::make_unique<Connection>(GetParam(), connectionString);
    database_->Open();
    // Load runs before the server record is written. An override such as the demo fixture fills
    // the dictionary before the record points at it.
    Load(*database_);
    WriteServerRecord();
}

void DictionaryTest::Load(Connection& database)
{
    schema::CreateDictionarySchema(database);
    const std::string file = std::string(std::getenv("KV_TEST_DATA")) + "/tests/data/fixture.sql";
    // All fixture statements are run inside one transaction.
    database.BeginTrans();
    for (const std::string& statement :
         FixtureStatements(ReadFile(file), [this](const std::string& t) { return Enciphered(t); }))
        database.Execute(statement);
    database.CommitTrans();
}

const fs::path& DictionaryTest::PublicKeyFile()
{
    static const fs::path file = KeyPairFolder() / "public.pem";
    return file;
}

void DictionaryTest::SetServerVersion(const std::string& version)
{
    version_ = version;
    WriteServerRecord();
}

void DictionaryTest::SetConnectionStream(const std::string& cipher)
{
    connectionStream_ = cipher;
    WriteServerRecord();
}

void DictionaryTest::WriteServerRecord()
{
    const std::string type = GetParam() == DatabaseType::PGSQL ? "PGSQL" : "SQLITE";
    // The record holds CRLF-separated "Name=value" lines. ServerSystemDir ends with "/".
    // ConnectionStream is written only when set, as the TextToHex text of the cipher.
    source_.set("server " + key_ + " 0", "HlNumber=" + key_ + "\r\nServerVersion=<S>" + version_ +
                                             "\r\nServerSystemDir=<S>" + (root() / "system").string() + "/" +
                                             "\r\nDictionaryServer=<S>" + dictionaryServer_ +
                                             "\r\nDictionaryName=<S>" + dictionaryName_ +
                                             "\r\nDictionaryUserName=<S>" + dictionaryUser_ +
                                             "\r\nDictionaryTypeDB=<S>" + type + "\r\n" +
                                             (connectionStream_.empty() ? "" : "ConnectionStream=<Y>" + TextToHex(connectionStream_) + "\r\n"));
    // The key is listed under both "servers" entries.
    source_.set("servers 0", key_ + "\r\n");
    source_.set("servers 2", key_ + "\r\n");
}

} // namespace kv::dictionary::testing
