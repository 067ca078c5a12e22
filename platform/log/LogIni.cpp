/*
 * Builds and repairs the Log.Ini settings file. HelpBlock frames each help text line to a fixed
 * width with framed, levelRow and twelveBits, and DefaultBlock lists the [GLOBAL] keys. Prepare
 * creates the file from both blocks when it is missing. When a block has been lost, Prepare puts
 * it back in front with prepend, which reads the file through readWhole and rewrites it through
 * writeWhole's temporary file and rename. Prepare then loads the file again.
 */
#include "platform/log/LogIni.h"
#include "platform/log/LogIniHelp.h"

#include "platform/app/TKvApplication.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::logini {

namespace {

constexpr std::size_t lineWidth = 75;
constexpr std::string_view frame = "**";
constexpr std::string_view eol = "\r\n";

// Characters, not bytes: the file is UTF-8 and the frame must line up in an editor.
std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "ñ", two bytes 0xC3
    // 0xB1, counts as one.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

std::string framed(std::string_view inside)
{
    std::string line(frame);
    line += inside;
    // The closing frame is counted before it is added. With a 10-character inside, used is 2 + 10
    // + 2 = 14, and 61 spaces bring the line to 75. An inside too long for the width gets no
    // padding and is not cut.
    std::size_t used = characterCount(line) + frame.size();
    if (used < lineWidth)
        line.append(lineWidth - used, ' ');
    line += frame;
    return line;
}

std::string padded(std::string_view text, std::size_t width)
{
    std::string result(text);
    if (result.size() < width)
        result.append(width - result.size(), ' ');
    return result;
}

std::string levelRow(std::string_view names, std::string_view bits, std::string_view value)
{
    // Between the bars the columns hold 27, 14 and 6 characters, the same widths as the dashed
    // divider in HelpBlock.
    return "  | " + padded(names, 26) + "| " + padded(bits, 12) + " | " + padded(value, 4) + " |";
}

std::string twelveBits(int value)
{
    std::string bits(12, '0');
    // Bit 11 goes to the first character, so 12 gives "000000001100" and 2048 gives
    // "100000000000". Bits above 11 are not shown.
    for (int i = 0; i < 12; ++i)
        if (value & (1 << (11 - i)))
            bits[std::size_t(i)] = '1';
    return bits;
}

std::string readWhole(const std::filesystem::path& file, bool& ok)
{
    std::ifstream in(file, std::ios::binary);
    ok = bool(in);
    return ok ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// Written beside the target and renamed over it, so a reader never sees half a file. The file is
// shared by every user's programs, hence readable by all.
bool writeWhole(const std::filesystem::path& file, std::string_view content)
{
    std::string temporary = file.string() + ".XXXXXX";
    // mkstemp replaces the trailing XXXXXX in the buffer itself, so afterwards temporary holds the
    // real name used by rename and unlink.
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0644) == 0;
    // write may take fewer bytes than offered, so the loop writes the rest and stops at the first
    // call that writes nothing or fails.
    for (std::string_view rest = content; ok && !rest.empty();) {
        ssize_t count = ::write(fd, rest.data(), rest.size());
        ok = count > 0;
        if (ok)
            rest.remove_prefix(std::size_t(count));
    }
    // The descriptor is closed even after a failed write, and a failed close also cancels the
    // rename.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

// Puts `text` in front of the file's content (after dropping a byte-order mark, which only
// belongs at the very start).
void prepend(const std::filesystem::path& file, std::string_view text)
{
    bool ok = false;
    std::string content = readWhole(file, ok);
    if (!ok)
        return;
    if (content.starts_with("\xEF\xBB\xBF"))
        content.erase(0, 3);
    // A failed write is ignored, and the old file stays because the rename never happens.
    writeWhole(file, std::string(text) + content);
}

std::string logFolder()
{
    return TKvApplication::GetCommonDataFolder("Logs");
}

} // namespace

std::filesystem::path Location()
{
    std::string folder = TKvApplication::GetCommonDataFolder("");
    if (folder.empty())
        return {};
    return std::filesystem::path(folder + "Log.Ini");
}

std::string HelpBlock()
{
    std::string block(lineWidth, '*');
    block += eol;
    block += std::string(27, ' ') + "[LogFileHelp]";
    block += eol;
    auto add = [&](std::string_view inside) {
        block += framed(inside);
        block += eol;
    };
    for (std::size_t i = 0; i < helpIntroductionCount; ++i)
        add(helpIntroduction[i]);
    add(levelRow("Tipo de mensaje", "Binario", "Dec"));
    add("  |" + std::string(27, '-') + "|" + std::string(14, '-') + "|" + std::string(6, '-') + "|");
    for (std::size_t i = 0; i < helpLevelRowCount; ++i) {
        const HelpRow& row = helpLevelRows[i];
        add(levelRow(row.names, twelveBits(row.value), std::to_string(row.value)));
    }
    for (std::size_t i = 0; i < helpUsageCount; ++i)
        add(helpUsage[i]);
    block += std::string(lineWidth, '*');
    block += eol;
    return block;
}

std::string DefaultBlock(std::string_view logFolder)
{
    std::string block = "[GLOBAL]";
    block += eol;
    auto add = [&](std::string_view key, std::string_view value) {
        block += key;
        block += '=';
        block += value;
        block += eol;
    };
    add("Debug_Activo", "1");
    add("Archivo_Texto_Nivel", "1");
    add("Archivo_Texto_Mostrar_Usuario", "0");
    add("Archivo_Texto_Tamaño_Maximo", "1024");
    add("Archivo_Texto_Directorio", logFolder);
    // An empty name stands for the executable's name with ".log", the same way
    // TPropertyTextWriter::SetFileName treats a blank name.
    add("Archivo_Texto_Nombre", "");
    add("Archivo_Texto_Identacion", "\" \"");
    add("Visor_Sucesos_Nivel", "2048");
    add("Visor_Sucesos_Mostrar_Usuario", "0");
    return block;
}

IniDocument Prepare(const std::filesystem::path& iniFile)
{
    std::error_code error;
    if (!std::filesystem::exists(iniFile, error))
        writeWhole(iniFile, HelpBlock() + DefaultBlock(logFolder()));
    // Checked again because writeWhole's result is not kept. A file that could not be created
    // gives an empty document.
    if (!std::filesystem::exists(iniFile, error))
        return {};

    IniFile file(iniFile);
    IniDocument document = file.load();
    bool hasGlobal = document.sectionExists("GLOBAL");
    bool hasHelp = document.sectionExists("LogFileHelp");
    if (hasGlobal && hasHelp)
        return document;

    // Only the help is missing, so it goes on top and every existing section keeps its values.
    if (hasGlobal) {
        prepend(iniFile, HelpBlock());
    } else {
        if (hasHelp) {
            document.eraseSection("LogFileHelp");
            try {
                file.save(document);
            } catch (...) {
                // the defaults still go in front below; the stale help stays
            }
        }
        // The defaults are prepended first and the help after them, so the help ends up above
        // [GLOBAL] at the top of the file.
        prepend(iniFile, DefaultBlock(logFolder()));
        prepend(iniFile, HelpBlock());
    }
    // Read again: the sections to apply must be those now on disk, [GLOBAL] included.
    return file.load();
}

} // namespace kv::logini
