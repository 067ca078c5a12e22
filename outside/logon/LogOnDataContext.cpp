/*
 * Gives the three log-on data objects their dispatch tables, each built once in a function-local
 * static on first use. The data context hands out a new current-data or data-list object on every
 * call. Those objects answer with nothing: an empty component name, an Empty result from Find, and
 * Remove and Clear that change nothing.
 */
#include "outside/logon/LogOnDataContext.h"

#include "platform/logon/LogOnMethods.h"

namespace kv::logond {

const DispatchTable& LogOnDataContext::dispatchTable() const noexcept
{
    namespace m = logon::data_context_method;
    static const DispatchTableOf<LogOnDataContext> table = [] {
        DispatchTableOf<LogOnDataContext> t("TalvoCli.DataContext");
        t.method(m::CurrentData, "CurrentData", 0, [](LogOnDataContext&, const DispatchArgs&) {
            // A new object is made for each call, and nothing is cached between calls.
            return Variant::dispatch(std::make_shared<LogOnCurrentData>());
        });
        t.method(m::DataObjects, "DataObjects", 0, [](LogOnDataContext&, const DispatchArgs&) {
            return Variant::dispatch(std::make_shared<LogOnDataList>());
        });
        return t;
    }();
    return table;
}

const DispatchTable& LogOnCurrentData::dispatchTable() const noexcept
{
    static const DispatchTableOf<LogOnCurrentData> table = [] {
        DispatchTableOf<LogOnCurrentData> t("TalvoCli.CurrentData");
        t.method(logon::current_data_method::ComponentName, "ComponentName", 0,
                 [](LogOnCurrentData&, const DispatchArgs&) { return Variant(std::string()); });
        return t;
    }();
    return table;
}

const DispatchTable& LogOnDataList::dispatchTable() const noexcept
{
    namespace m = logon::data_list_method;
    static const DispatchTableOf<LogOnDataList> table = [] {
        DispatchTableOf<LogOnDataList> t("TalvoCli.DataList");
        // The argument given to Find or Remove is never read.
        t.method(m::Find, "Find", 1, [](LogOnDataList&, const DispatchArgs&) { return Variant(); });
        t.method(m::Remove, "Remove", 1, [](LogOnDataList&, const DispatchArgs&) {});
        t.method(m::Clear, "Clear", 0, [](LogOnDataList&, const DispatchArgs&) {});
        return t;
    }();
    return table;
}

} // namespace kv::logond
