/*
 * Gives each log test its own setup. The fixture points KOVEX_ROOT at a fresh temporary folder,
 * pins the clock and the locale separators, and undoes all of it in its destructor. The file
 * helpers read and write bytes unchanged, so tests can compare exact CR LF content. writeIni
 * converts text into that form and logLines splits it back. newLogger sends a logger's event
 * reports into the fixture's events list.
 */
#include "platform/log/tests/LogTestSupport.h"

#include "platform/app/TKvApplication.h"
#include "platform/log/LogNames.h"
#include "runtime/os/Os.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

namespace kv::logtest {

std::chrono::system_clock::time_point fixedLocalTime()
{
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 14;
    local.tm_min = 7;
    local.tm_sec = 9;
    // Lets mktime decide whether daylight saving applies, so the same wall-clock time comes out in
    // any time zone.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(42);
}

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& file, const std::string& content)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string crlf(const std::string& text)
{
    std::string result;
    for (char c : text) {
        if (c == '\n')
            result += '\r';
        result += c;
    }
    return result;
}

std::vector<std::string> lines(const std::string& content)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    // Each CR LF ends a piece, and a lone LF stays inside a line. Text after the last CR LF
    // becomes a line only if it is not empty, so "a\r\nb\r\n" and "a\r\nb" both give {"a", "b"},
    // and empty content gives no lines.
    for (std::size_t end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2)
        result.push_back(content.substr(start, end - start));
    if (start < content.size())
        result.push_back(content.substr(start));
    return result;
}

LogTest::LogTest()
{
    if (const char* value = std::getenv("KOVEX_ROOT"))
        previousRoot_ = value;
    std::string pattern = (std::filesystem::temp_directory_path() / "kvlog.XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    ::setenv("KOVEX_ROOT", root.c_str(), 1);
    clock.at = fixedLocalTime();
    // Taken before the separators change, so the destructor restores the settings the test started
    // with; '/' and ':' match fixedStamp.
    previousSettings_ = formatSettings();
    formatSettings().dateSeparator = '/';
    formatSettings().timeSeparator = ':';
}

LogTest::~LogTest()
{
    formatSettings() = previousSettings_;
    if (previousRoot_)
        ::setenv("KOVEX_ROOT", previousRoot_->c_str(), 1);
    else
        ::unsetenv("KOVEX_ROOT");
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    std::filesystem::remove_all(root, ignored);
}

std::string LogTest::commonFolder() const
{
    return TKvApplication::GetCommonDataFolder("");
}

std::string LogTest::logsFolder() const
{
    return TKvApplication::GetCommonDataFolder("Logs");
}

std::filesystem::path LogTest::iniPath() const
{
    // Plain string concatenation, so this relies on commonFolder ending with a separator.
    return commonFolder() + "Log.Ini";
}

void LogTest::writeIni(const std::string& content) const
{
    writeFile(iniPath(), crlf(content));
}

std::string LogTest::iniContent() const
{
    return readFile(iniPath());
}

std::unique_ptr<TLogFile> LogTest::newLogger(const std::string& processId)
{
    auto logger = std::make_unique<TLogFile>();
    logger->ProcessId = processId;
    // The reporter captures this, so a logger must not outlive the fixture that made it.
    logger->ViewWriter().SetReporter([this](std::string_view source, os::EventType type, std::string_view message) {
        events.push_back({std::string(source), type, std::string(message)});
        return true;
    });
    return logger;
}

std::string LogTest::defaultLogFile(const std::string& folder) const
{
    // Concatenated as strings, so folder must already end with a separator.
    return folder + logname::changeExtension(os::executableName(), ".log");
}

std::vector<std::string> LogTest::logLines(const std::string& file) const
{
    return lines(readFile(file));
}

} // namespace kv::logtest
