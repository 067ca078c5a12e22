/*
 * Builds the one test machine per process and the fakes the driver tests install. The first call
 * to machine() creates a temporary root, points KOVEX_ROOT at it, makes the logs and system
 * folders, copies the demo catalogue in and writes a Log.Ini that sends every kind to the logs
 * folder; a static holder deletes the root at process exit. DriverTest creates that machine before
 * it registers kKey's server record. RegistrarFake and LabelFake record each call and answer with
 * what the test set, and logLines reads back what was logged.
 */
#include "platform/except/tests/DriverTestSupport.h"

#include "platform/log/LogIni.h"
#include "runtime/core/Exceptions.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kv::excepttest {

namespace {

void writeFile(const std::filesystem::path& file, const std::string& content)
{
    // The parent folder is created first because the Log.Ini location sits under a root that was
    // just made empty; trunc drops any earlier content.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

Machine makeMachine()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kvexcept.XXXXXX").string();
    Machine m;
    // mkdtemp fills in the XXXXXX in place, so it needs the writable buffer that data() gives.
    m.root = ::mkdtemp(pattern.data());
    m.logs = m.root / "logs";
    m.systemDir = m.root / "sistema";
    ::setenv("KOVEX_ROOT", m.root.c_str(), 1);
    std::filesystem::create_directories(m.logs);
    std::filesystem::create_directories(m.systemDir);
    std::filesystem::copy_file(KV_DEMO_CATALOGUE, m.systemDir / "talvo_msg.atg");
    // The common data folder under KOVEX_ROOT; Log.Ini writes every kind, to the text file only.
    const std::string ini = "[LogFileHelp]\r\n[GLOBAL]\r\nDebug_Activo=1\r\nArchivo_Texto_Nivel=4095\r\n"
                            "Archivo_Texto_Directorio=" + m.logs.string() + "/\r\nArchivo_Texto_Nombre=" +
                            kProcessLog + "\r\nVisor_Sucesos_Nivel=0\r\n";
    // This runs after KOVEX_ROOT is set, so logini::Location() resolves under the new root.
    writeFile(logini::Location(), ini);
    return m;
}

// The holder exists only so the root is removed at static destruction; the error_code overload
// keeps a failed removal from throwing out of a destructor.
struct MachineHolder {
    Machine machine = makeMachine();
    ~MachineHolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(machine.root, ignored);
    }
};

} // namespace

const Machine& machine()
{
    // A function-local static, so the machine is built once, on the first call, and every test in
    // the process shares the same root.
    static MachineHolder holder;
    return holder.machine;
}

std::vector<std::string> logLines(const std::string& fileName)
{
    std::ifstream in(machine().logs / fileName, std::ios::binary);
    const std::string content(std::istreambuf_iterator<char>(in), {});
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Only text followed by CR LF counts as a line, so "a\r\nb\r\nc" gives {"a", "b"} and an
    // unfinished last line is dropped; a missing file reads as empty and gives no lines.
    for (std::size_t end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(content.substr(start, end - start));
    return lines;
}

std::string lastLogLine(const std::string& fileName)
{
    const auto lines = logLines(fileName);
    // If the file is missing or has no complete line, this gives an empty string rather than
    // failing.
    return lines.empty() ? std::string() : lines.back();
}

std::string serverRecord(const std::string& key, const std::string& systemDir)
{
    // Each of the three entries has the form Name=<S>value and ends with CR LF.
    return "HlNumber=<S>" + key + "\r\nServerSystemDir=<S>" + systemDir + "\r\nTipoSistema=<S>2\r\n";
}

namespace {

class RecordingRegistrar final : public IExceptionRegistrar {
public:
    explicit RecordingRegistrar(RegistrarFake& owner) : owner_(owner) {}
    std::int32_t RegisterException(const std::string& Key, const std::string& User, const std::string& Terminal,
                                   const std::string& Company, const std::string& EventType, std::int32_t ErrorType,
                                   const std::string& Component, const std::string& Method, const std::string& Message,
                                   const std::string& NativeMessage, std::int32_t ErrorCode, Variant& VResult) override
    {
        // The arguments are copied in declaration order. answer and hresult are read at call time,
        // so a test can change them between two conversions.
        owner_.calls.push_back({Key, User, Terminal, Company, EventType, ErrorType, Component, Method, Message,
                                NativeMessage, ErrorCode});
        VResult = owner_.answer;
        return owner_.hresult;
    }

private:
    RegistrarFake& owner_;
};

} // namespace

// Each time the scope asks for a registrar, created goes up by one and a new RecordingRegistrar
// bound to this fake is returned.
RegistrarFake::RegistrarFake()
    : scope_([this] {
          ++created;
          return std::make_unique<RecordingRegistrar>(*this);
      })
{
}

// The request is recorded before the failure check, so asked also lists lookups that throw. The
// title map is searched by UnqualifiedName(name), while asked keeps the name as given. An unknown
// name gives an empty title.
std::string LabelFake::Label(const std::string& key, DictionaryLabelKind kind, std::string_view name)
{
    const bool dataset = kind == DictionaryLabelKind::Dataset;
    asked.push_back(std::string(dataset ? "D " : "F ") + key + " " + std::string(name));
    if (fail)
        throw Exception("diccionario caído");
    const auto& titles = dataset ? datasets : fields;
    const auto it = titles.find(UnqualifiedName(name));
    return it == titles.end() ? std::string() : it->second;
}

DriverTest::DriverTest()
{
    // Called first so KOVEX_ROOT, the Log.Ini and the system folder exist before the server record
    // below points at systemDir.
    machine();
    sysinfo.set(std::string("server ") + kKey + " 0", serverRecord(kKey, machine().systemDir.string()));
}

std::shared_ptr<TVarResult> resultOf(const Variant& vresult) { return TVarResult::VResultToVarResult(vresult); }

} // namespace kv::excepttest
