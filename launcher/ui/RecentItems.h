#pragma once
// A module's recent items: the last programs run from its menu, newest first, at most five, and
// how they and the last selected items are kept in the user's settings file, per company.

#include <cstdint>
#include <string>
#include <vector>

namespace kv {
class IniFile;
}

namespace kv::launcher {

struct RecentLink {
    std::int32_t processNumber = 0;
    std::string caption;
    std::int32_t imageIndex = 0;

    bool operator==(const RecentLink&) const = default;
};

// How an item reaches the list: run from the menu tree (it goes to the top), run from the list
// itself (the order stays), or read back from the settings file (appended in the stored order).
enum class RecentMode : int { FromTree = 0, FromRecent = 1, FromSettings = 2 };

class RecentList {
public:
    static constexpr std::size_t MaxLinks = 5;

    const std::vector<RecentLink>& Links() const noexcept { return links_; }
    // The place of the link with that process number; -1 when there is none.
    int IndexOf(std::int32_t processNumber) const;
    bool Contains(std::int32_t processNumber) const { return IndexOf(processNumber) >= 0; }

    // A link already there moves to the top only when run from the tree; a new one goes to the top
    // when run from the tree and to the end otherwise, and the links past the fifth are dropped.
    // Answers whether the list is to be saved (always and only when run from the tree).
    bool Add(const RecentLink& link, RecentMode mode);
    void Clear() { links_.clear(); }

private:
    std::vector<RecentLink> links_;
};

// The settings file's sections for a company: "LAST_POSITION_COMPANY_<id>" and
// "RECENTS_MODULE_<module>_COMPANY_<id>".
std::string LastPositionSection(const std::string& companyId);
std::string RecentsSection(std::int32_t moduleNumber, const std::string& companyId);

// Erases the module's section and writes every link in order: key the process number, value
// "<caption>|<image>".
void SaveRecentItems(IniFile& settings, std::int32_t moduleNumber, const std::string& companyId,
                     const std::vector<RecentLink>& links);
// An item's caption is its text and, in parentheses, its folders' path; an item at the root has no
// folders, and its caption is its text alone (an empty " ()" at the end, as older files hold it, goes).
std::string WithoutEmptyPath(std::string caption);
// The stored links in file order; keys that are not numbers, or are 0, are skipped. A value
// without "|" is all caption; an image that is not a number is 0.
std::vector<RecentLink> LoadRecentItems(const IniFile& settings, std::int32_t moduleNumber,
                                        const std::string& companyId);
void EraseRecentItems(IniFile& settings, std::int32_t moduleNumber, const std::string& companyId);

// The last selected item of a module ("Module_<n>", -1 when none) and the active group.
std::int32_t ReadLastPosition(const IniFile& settings, const std::string& companyId, std::int32_t moduleNumber);
void WriteLastPosition(IniFile& settings, const std::string& companyId, std::int32_t moduleNumber,
                       std::int32_t processNumber);
std::int32_t ReadActiveGroupIndex(const IniFile& settings, const std::string& companyId, std::int32_t fallback);
void WriteActiveGroupIndex(IniFile& settings, const std::string& companyId, std::int32_t index);

} // namespace kv::launcher
