/*
 * Adapts the fetch thread to IndicatorSource: each override forwards to the
 * ThConsultaValoresIndicadores it owns, unchanged. fetchThreadSource hands out a factory that
 * builds one such adapter, with its own thread, per call.
 */
#include "dashboard/viewer/IndicatorSource.h"

#include "dashboard/fetch/ThConsultaValoresIndicadores.h"

namespace kv::dashboard {

namespace {

class FetchThreadSource final : public IndicatorSource {
public:
    FetchThreadSource(const std::string& server, const std::string& installationId, const std::string& user,
                      const std::string& password)
        : thread_(true, server, installationId, user, password)
    {
    }
    bool Suspended() const override { return thread_.Suspended(); }
    void Resume() override { thread_.Resume(); }
    void setCompanyFilter(std::string company) override { thread_.setCompanyFilter(std::move(company)); }
    std::string ValuesAsText() const override { return thread_.ValuesAsText(); }
    bool Success() const override { return thread_.Success(); }
    std::string ErrorText() const override { return thread_.ErrorText(); }
    TDateTime FetchTime() const override { return thread_.FetchTime(); }

private:
    // Owned by value, so the thread lives and ends with this source.
    ThConsultaValoresIndicadores thread_;
};

} // namespace

IndicatorSourceFactory fetchThreadSource()
{
    // The lambda captures nothing, so copies of the factory share no state; each call returns a
    // new source that the caller owns.
    return [](const std::string& server, const std::string& installationId, const std::string& user,
              const std::string& password) -> std::unique_ptr<IndicatorSource> {
        return std::make_unique<FetchThreadSource>(server, installationId, user, password);
    };
}

} // namespace kv::dashboard
