#include "platform/log/TTextWriter.h"

#include "platform/log/LogNames.h"
#include "runtime/os/InstallFolders.h"
#include "runtime/core/Seams.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/text/Text.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

constexpr int writeAttempts = 4;
constexpr std::chrono::milliseconds retryPause{100};

bool isBlank(std::string_view value)
{
    return text::trim(value).empty();
}

} // namespace

TTextWriter::TTextWriter(std::string executableName)
    : executableName_(text::singleLine(executableName)), properties_(std::move(executableName))
{
}

std::string TTextWriter::FullFileName() const
{
    return properties_.Path() + properties_.FileName();
}

std::string TTextWriter::BackupFileName() const
{
    return logname::changeExtension(FullFileName(), ".bak");
}

bool TTextWriter::Write(TLogType kind, std::string_view text)
{
    try {
        if (isBlank(text)) {
            rotateIfTooLarge();   // a blank message writes nothing but still moves a full file away
            return false;
        }
        std::string line = buildLine(kind, text);
        return appendWithRetries(line);
    } catch (...) {
        return false;   // a log line is never worth an exception in the caller
    }
}

bool TTextWriter::tooLarge(const struct stat& info) const
{
    return properties_.MaxSize() > 0 && S_ISREG(info.st_mode) &&
           double(info.st_size) / 1024.0 > double(properties_.MaxSize());
}

// Without a folder there is no file of ours to look at (a bare name would mean the current folder).
void TTextWriter::rotateIfTooLarge()
{
    if (properties_.MaxSize() <= 0 || properties_.Path().empty())
        return;
    std::string file = FullFileName();
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && tooLarge(info))
        ::rename(file.c_str(), BackupFileName().c_str());   // replaces an older backup
}

std::string TTextWriter::buildLine(TLogType kind, std::string_view text)
{
    std::string line = FormatDateTime("yyyy/mm/dd hh:nn:ss:zzz", Now());
    line += " | ";
    if (properties_.ShowProcessName()) {
        line += executableName_;
        line += " | ";
    }
    if (properties_.OSCurrentUser()) {
        line += userName();
        line += " | ";
    }
    line += LogTypeTag(kind);
    line += " | ";

    if (kind == ltStart)
        properties_.SetDepth(properties_.Depth() + 1);
    for (int step = 0; step < properties_.Depth(); ++step)
        line += properties_.Tabs();
    if (kind == ltDown)
        properties_.SetDepth(properties_.Depth() - 1);

    line += text::singleLine(text);   // caller text must not forge lines of its own
    line += "\r\n";
    return line;
}

bool TTextWriter::appendWithRetries(std::string_view line)
{
    if (properties_.Path().empty())
        return false;
    std::string file = FullFileName();
    for (int attempt = 1; attempt <= writeAttempts; ++attempt) {
        if (attempt > 1)
            sleeper().sleep(retryPause);
        switch (appendOnce(file, line)) {
        case AppendResult::Written:
            return true;
        case AppendResult::Failed:
            return false;
        case AppendResult::Retry:
            break;
        }
    }
    return false;
}

// The lock stands for opening the file without sharing: another writer holding it means "busy".
// The folder is created (with its parents) only when the file cannot be opened for lack of it.
// The size is checked on the open file, which spares a second lookup of its path on every line;
// a file too large is moved to its backup name and a new one opened before anything is written.
TTextWriter::AppendResult TTextWriter::appendOnce(const std::string& file, std::string_view line)
{
    // A link in the log's place is never followed (ELOOP fails the line): whoever could plant it
    // would have the process append caller-chosen text to a file of the link's choosing.
    constexpr int flags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(file.c_str(), flags, 0640);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        if (!os::MakeFolders(properties_.Path()))   // 0755 whatever the umask
            return AppendResult::Failed;
        fd = ::open(file.c_str(), flags, 0640);
    }
    if (fd < 0)
        return errno == ELOOP ? AppendResult::Failed : AppendResult::Retry;   // a link stays one
    struct stat info {};
    if (properties_.MaxSize() > 0 && ::fstat(fd, &info) == 0 && tooLarge(info)) {
        ::close(fd);
        ::rename(file.c_str(), BackupFileName().c_str());
        fd = ::open(file.c_str(), flags, 0640);
        if (fd < 0)
            return AppendResult::Retry;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return AppendResult::Retry;
    }

    // A short write is resumed where it stopped. A write that fails after part of the line went out
    // is not tried again, or that part would appear twice.
    const std::size_t total = line.size();
    AppendResult result = AppendResult::Written;
    while (!line.empty()) {
        ssize_t count = ::write(fd, line.data(), line.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            result = line.size() == total ? AppendResult::Retry : AppendResult::Failed;
            break;
        }
        line.remove_prefix(std::size_t(count));
    }
    ::close(fd);
    return result;
}

void TTextWriter::ApplySection(const LogSection& section, bool global)
{
    auto take = [&](std::string_view key) { return section.valueToApply(key, global); };

    if (auto value = take("Archivo_Texto_Nivel"))
        properties_.SetLevel(StrToIntDef(*value, 1));
    if (auto value = take("Archivo_Texto_Mostrar_Usuario"))
        properties_.SetOSCurrentUser(*value == "1");
    if (auto value = take("Archivo_Texto_Tamaño_Maximo"))
        properties_.SetMaxSize(StrToIntDef(*value, 1024));
    if (auto value = take("Archivo_Texto_Directorio"); value && !isBlank(*value)) {
        if (value->back() != '/')
            *value += '/';
        properties_.SetPath(*value);
    }
    auto fileName = take("Archivo_Texto_Nombre");
    if (fileName && !isBlank(*fileName))
        properties_.SetFileName(*fileName);
    // A common file named in [GLOBAL] needs the program on each line; any later section turns it off.
    properties_.SetShowProcessName(global && fileName && !isBlank(*fileName));
    if (auto value = take("Archivo_Texto_Identacion")) {
        std::erase(*value, '"');
        properties_.SetTabs(*value);
    }
}

} // namespace kv
