#pragma once
// The record behind each node of a module's menu tree: what the main window needs to run the item,
// make a desktop shortcut of it or find its help. A folder node carries its path in the tree as
// description and nothing to run.
//
// The texts have the lengths of the short-string fields the record always had; they are cut by
// characters (UTF-8 sequences are never split), so a long description never breaks a character.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::launcher {

struct TMenuItemData {
    static constexpr std::size_t ProgramFileLength = 200;
    static constexpr std::size_t ParametersLength = 200;
    static constexpr std::size_t DescriptionLength = 80;
    static constexpr std::size_t ProcessNumberLength = 6;
    static constexpr std::size_t FolderLength = 80;

    std::string ProgramFile;     // NombreExe; empty for a folder node
    std::string Parameters;      // ParametroExe
    std::string Description;     // DescripcionMenu; for a folder node its path in the tree
    std::string ProcessNumber;   // NumeroAcceso in decimal; empty for a folder node
    std::int32_t IconIndex = 0;  // the icon of a desktop shortcut made from the node
    std::string Folder;          // DirectorioExe
    std::int32_t HelpContext = 0;
    std::int32_t ModuleNumber = 0;
    bool Built = false;

    bool IsFolder() const noexcept { return ProgramFile.empty(); }
};

// The first `characters` characters of a UTF-8 text. A malformed byte counts as one character.
std::string CutToCharacters(std::string_view text, std::size_t characters);

// The text without its control characters (below U+0020 and DEL): a tab or a line break inside a
// description would otherwise change the depth or the count of the tree's lines.
std::string StripControlCharacters(std::string_view text);

} // namespace kv::launcher
