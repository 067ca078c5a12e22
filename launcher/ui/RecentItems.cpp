/*
 * Keeps a module's recent-run list in memory and moves it, with the last selected item and active
 * group, to and from the settings file, one section per module and company. RecentList::Add orders
 * the list and tells the caller when to save. SaveRecentItems rewrites the whole section;
 * LoadRecentItems reads it back in file order, cleaning captions with WithoutEmptyPath. Position
 * and active-group values share one section per company.
 */
#include "launcher/ui/RecentItems.h"

#include "runtime/delphi/Delphi.h"
#include "runtime/ini/IniFile.h"

#include <algorithm>

namespace kv::launcher {

int RecentList::IndexOf(std::int32_t processNumber) const
{
    const auto found = std::find_if(links_.begin(), links_.end(),
                                    [&](const RecentLink& link) { return link.processNumber == processNumber; });
    return found == links_.end() ? -1 : static_cast<int>(found - links_.begin());
}

bool RecentList::Add(const RecentLink& link, RecentMode mode)
{
    const bool fromTree = mode == RecentMode::FromTree;
    if (const int at = IndexOf(link.processNumber); at >= 0) {
        // std::rotate brings the found link to the front and shifts those before it down one:
        // A,B,C with the match at 2 becomes C,A,B.
        if (fromTree) std::rotate(links_.begin(), links_.begin() + at, links_.begin() + at + 1);
        // A link already present is never added twice; from the list or the settings file it keeps
        // its place and nothing is to be saved.
        return fromTree;
    }
    if (fromTree)
        links_.insert(links_.begin(), link);
    else
        links_.push_back(link);
    // At the top, a sixth link pushes the oldest off the end; appended past five, the new link
    // itself is the one dropped.
    if (links_.size() > MaxLinks) links_.resize(MaxLinks);
    return fromTree;
}

std::string LastPositionSection(const std::string& companyId)
{
    return Format("LAST_POSITION_COMPANY_%s", {companyId});
}

std::string RecentsSection(std::int32_t moduleNumber, const std::string& companyId)
{
    return Format("RECENTS_MODULE_%d_COMPANY_%s", {moduleNumber, companyId});
}

void SaveRecentItems(IniFile& settings, std::int32_t moduleNumber, const std::string& companyId,
                     const std::vector<RecentLink>& links)
{
    const std::string section = RecentsSection(moduleNumber, companyId);
    // Erasing first keeps links no longer in the list from lingering as stale keys.
    settings.eraseSection(section);
    for (const RecentLink& link : links)
        settings.writeString(section, IntToStr(link.processNumber), Format("%s|%d", {link.caption, link.imageIndex}));
}

std::string WithoutEmptyPath(std::string caption)
{
    constexpr std::string_view empty = " ()";
    // The size check leaves a caption that is exactly " ()" as it is, while "Ventas ()" becomes
    // "Ventas".
    if (caption.size() > empty.size() && caption.ends_with(empty)) caption.resize(caption.size() - empty.size());
    return caption;
}

std::vector<RecentLink> LoadRecentItems(const IniFile& settings, std::int32_t moduleNumber,
                                        const std::string& companyId)
{
    std::vector<RecentLink> links;
    for (const auto& [key, value] : settings.sectionValues(RecentsSection(moduleNumber, companyId))) {
        // StrToIntDef gives 0 both for a key that is not a number and for a literal 0, so one test
        // skips both.
        const std::int32_t processNumber = StrToIntDef(key, 0);
        if (processNumber == 0) continue;
        const std::size_t bar = value.find('|');
        // With no bar, substr(0, npos) takes the whole value as the caption and the image stays 0.
        RecentLink link{processNumber, WithoutEmptyPath(value.substr(0, bar)), 0};
        if (bar != std::string::npos) link.imageIndex = StrToIntDef(value.substr(bar + 1), 0);
        links.push_back(std::move(link));
    }
    return links;
}

void EraseRecentItems(IniFile& settings, std::int32_t moduleNumber, const std::string& companyId)
{
    settings.eraseSection(RecentsSection(moduleNumber, companyId));
}

std::int32_t ReadLastPosition(const IniFile& settings, const std::string& companyId, std::int32_t moduleNumber)
{
    return settings.readInteger(LastPositionSection(companyId), "Module_" + IntToStr(moduleNumber), -1);
}

void WriteLastPosition(IniFile& settings, const std::string& companyId, std::int32_t moduleNumber,
                       std::int32_t processNumber)
{
    settings.writeInteger(LastPositionSection(companyId), "Module_" + IntToStr(moduleNumber), processNumber);
}

std::int32_t ReadActiveGroupIndex(const IniFile& settings, const std::string& companyId, std::int32_t fallback)
{
    return settings.readInteger(LastPositionSection(companyId), "ActiveGroupIndex", fallback);
}

void WriteActiveGroupIndex(IniFile& settings, const std::string& companyId, std::int32_t index)
{
    settings.writeInteger(LastPositionSection(companyId), "ActiveGroupIndex", index);
}

} // namespace kv::launcher
