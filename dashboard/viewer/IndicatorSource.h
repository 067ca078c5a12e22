#pragma once
// What the viewer needs of the fetch thread: whose turn it is, one fetch per resume, and the
// results read on the viewer's turn. The product source is the fetch thread itself
// (`fetchThreadSource`); tests give their own.

#include <functional>
#include <memory>
#include <string>

namespace kv {
using TDateTime = double;   // as runtime/delphi has it (that header is beyond the meta-object compiler)
}

namespace kv::dashboard {

class IndicatorSource {
public:
    virtual ~IndicatorSource() = default;
    // True on the viewer's turn: no fetch is running.
    virtual bool Suspended() const = 0;
    // The calls below only on the viewer's turn.
    virtual void Resume() = 0;
    virtual void setCompanyFilter(std::string company) = 0;
    virtual std::string ValuesAsText() const = 0;   // compressed recordset text
    virtual bool Success() const = 0;
    virtual std::string ErrorText() const = 0;
    virtual TDateTime FetchTime() const = 0;
};

// Makes the source for the service's server text, the installation, the user and the password in
// the form the service expects; the source starts suspended.
using IndicatorSourceFactory = std::function<std::unique_ptr<IndicatorSource>(
    const std::string& server, const std::string& installationId, const std::string& user, const std::string& password)>;

// The fetch thread (dashboard/fetch), created suspended. Destroying it never waits for a fetch.
IndicatorSourceFactory fetchThreadSource();

} // namespace kv::dashboard
