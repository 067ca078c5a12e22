#pragma once
// Writes log lines to the text file Path + FileName:
//   time stamp | [executable |] [DOMAIN\USER |] tag | indentation + message CR LF
// Each line opens the file under an exclusive lock, appends and closes, so several processes can
// share one file; a busy file is tried 4 times, 100 ms apart, and the line is then dropped.
// CR, LF and NUL in the message are written as blanks, so a message is always exactly one line.

#include "platform/log/TPropertyWriter.h"
#include "platform/log/TWriterLog.h"

#include <string>
#include <string_view>

#include <sys/stat.h>

namespace kv {

class TTextWriter : public TWriterLog {
public:
    // `executableName`: the running program's file name with extension.
    explicit TTextWriter(std::string executableName);

    bool Write(TLogType kind, std::string_view text) override;
    TPropertyTextWriter& Properties() override { return properties_; }
    void ApplySection(const LogSection& section, bool global) override;

    // The full name of the log file, and the name it is moved to when it grows too large.
    std::string FullFileName() const;
    std::string BackupFileName() const;

private:
    enum class AppendResult { Written, Retry, Failed };

    bool tooLarge(const struct stat& info) const;
    void rotateIfTooLarge();
    std::string buildLine(TLogType kind, std::string_view text);
    bool appendWithRetries(std::string_view line);
    AppendResult appendOnce(const std::string& file, std::string_view line);

    std::string executableName_;
    TPropertyTextWriter properties_;
};

} // namespace kv
