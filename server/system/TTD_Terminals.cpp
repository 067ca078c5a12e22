/*
 * Keeps the terminals sessions come from. Each terminal lists its sessions with the client
 * descriptor they had when listed, and the collection indexes its owned terminals by case-folded
 * name. Moving a session goes through the session's own SetTD_Terminal, and DetachSession takes it
 * off the old list. RemoveIfEmpty drops the name entry before deleting, so byName_ never holds a
 * deleted terminal.
 */
#include "server/system/TTD_Terminals.h"

#include "platform/log/TLogFile.h"
#include "runtime/text/Text.h"
#include "server/system/TTD_Session.h"

#include <algorithm>

namespace kv::system {

void TTD_Terminal::AttachSession(TTD_Session* session)
{
    if (!session) return;
    // When the session names another terminal, the move is left to SetTD_Terminal, which per its
    // comment calls back here afterwards; returning now keeps the session from being listed twice.
    if (session->TD_Terminal() != this) {
        session->SetTD_Terminal(this);   // leaves its former terminal, then comes back here
        return;
    }
    // Duplicates are matched by pointer, so a re-attach keeps the descriptor first recorded.
    for (const auto& entry : sessions_)
        if (entry.second == session) return;
    sessions_.emplace_back(session->ClientDescriptor(), session);
}

void TTD_Terminal::DetachSession(const TTD_Session* session)
{
    std::erase_if(sessions_, [&](const auto& entry) { return entry.second == session; });
}

TTD_Terminals::~TTD_Terminals()
{
    // The index is emptied before Clear destroys the terminals it points to.
    byName_.clear();
    Clear();
}

TTD_Terminal& TTD_Terminals::Add(std::string nombre)
{
    TTD_Terminal& terminal = Append(std::make_unique<TTD_Terminal>(this, std::move(nombre)));
    // Same-named terminals share one list, appended, so lookups find the earliest added.
    byName_[text::fold(terminal.Nombre)].push_back(&terminal);
    return terminal;
}

TTD_Terminal* TTD_Terminals::GetTD_Terminal(std::size_t index) const
{
    TTD_Terminal* terminal = Get(index);
    if (!terminal)
        LogFile().WriteLog(ltFail, "TTD_Terminals.GetTD_Terminal - Llave: " + GetHlNumber() +
                                       " - Indice no encontrado: " + std::to_string(index));
    return terminal;
}

TTD_Terminal* TTD_Terminals::GetTerminalByName(std::string_view name) const
{
    LogFile().WriteLog(ltStart, "TTD_Terminals.GetTerminalByName - Llave: " + GetHlNumber() + " - TerminalName: " +
                                    std::string(name) + " - TerminalCount: " + std::to_string(Count()));
    const auto found = byName_.find(text::fold(name));
    TTD_Terminal* terminal = found == byName_.end() || found->second.empty() ? nullptr : found->second.front();
    LogFile().WriteLogResult(ltDown, "TTD_Terminals.GetTerminalByName - Llave: " + GetHlNumber(), terminal != nullptr);
    return terminal;
}

void TTD_Terminals::RemoveIfEmpty(TTD_Terminal* terminal)
{
    if (!terminal || terminal->SessionCount() != 0) return;
    const auto named = byName_.find(text::fold(terminal->Nombre));
    // A terminal absent from this index, for example one of another collection, is left alone.
    if (named == byName_.end() || std::find(named->second.begin(), named->second.end(), terminal) == named->second.end())
        return;   // not one of ours
    std::erase(named->second, terminal);
    // An emptied list is erased so the folded name no longer matches anything.
    if (named->second.empty()) byName_.erase(named);
    Remove(terminal);
}

} // namespace kv::system
