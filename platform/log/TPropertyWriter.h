#pragma once
// The settings of the two log writers. Each starts with the values a fresh logger uses before
// Log.Ini is read; a section of Log.Ini then changes them (see TTextWriter / TViewWriter).

#include "platform/log/TLogType.h"

#include <string>
#include <string_view>

namespace kv {

class TPropertyWriter {
public:
    virtual ~TPropertyWriter() = default;

    int Level() const { return level_; }
    void SetLevel(int level) { level_ = level; }
    // Adds the operating-system user (DOMAIN\USER) to each entry.
    bool OSCurrentUser() const { return osCurrentUser_; }
    void SetOSCurrentUser(bool on) { osCurrentUser_ = on; }
    // Adds the executable's file name to each text line.
    bool ShowProcessName() const { return showProcessName_; }
    void SetShowProcessName(bool on) { showProcessName_ = on; }

    // True when the level holds the kind's bit (always for ltForced, never for an unknown kind).
    bool Selects(TLogType kind) const;

protected:
    explicit TPropertyWriter(int level) : level_(level) {}

private:
    int level_;
    bool osCurrentUser_ = false;
    bool showProcessName_ = false;
};

class TPropertyTextWriter : public TPropertyWriter {
public:
    // `executableName` is the running program's file name; it gives the default log file name.
    explicit TPropertyTextWriter(std::string executableName);

    // The log folder, ending with "/"; empty means no folder, so nothing is written.
    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }
    const std::string& FileName() const { return fileName_; }
    // A blank name stands for the executable's name with the extension ".log".
    void SetFileName(std::string_view fileName);
    // Kilobytes; the file is moved to its ".bak" name once it is larger. 0 or less never rotates.
    int MaxSize() const { return maxSize_; }
    void SetMaxSize(int kilobytes) { maxSize_ = kilobytes; }
    // The text written once per indentation step.
    const std::string& Tabs() const { return tabs_; }
    void SetTabs(std::string tabs) { tabs_ = std::move(tabs); }

    // The indentation depth; starts at -1, so the outermost ltStart..ltDown pair is not indented.
    int Depth() const { return depth_; }
    void SetDepth(int depth) { depth_ = depth; }

private:
    std::string executableName_;
    std::string path_;
    std::string fileName_;
    int maxSize_ = 1024;
    std::string tabs_ = " ";
    int depth_ = -1;
};

class TPropertyViewWriter : public TPropertyWriter {
public:
    // `source` is the event source: the executable's name without extension.
    explicit TPropertyViewWriter(std::string source) : TPropertyWriter(2048), source_(std::move(source)) {}

    const std::string& Source() const { return source_; }
    void SetSource(std::string source) { source_ = std::move(source); }

private:
    std::string source_;
};

} // namespace kv
