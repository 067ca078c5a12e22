#pragma once
// The base of the component text translators. A translator holds no state: Translate(0) sets the
// Spanish texts of the components it covers, Translate(1) brings their English texts back and any
// other language changes nothing.

#include "uikit/translate/components/ResourceStrings.h"

#include <cstdint>
#include <string_view>

namespace kv {

struct ComponentTextTable;

class TBaseTranslator {
public:
    virtual ~TBaseTranslator() = default;

    virtual std::string_view Name() const = 0;
    virtual void Translate(std::uint8_t language, ResourceStrings& strings) const = 0;
    // On the process's component texts.
    void Translate(std::uint8_t language) const { Translate(language, ResourceStrings::components()); }
};

// A translator driven by one of the component text tables: language 0 walks the table in order
// (a text is set, a reset entry takes its own text back); language 1 follows the table's English list.
class TTableTranslator : public TBaseTranslator {
public:
    using TBaseTranslator::Translate;
    std::string_view Name() const override;
    void Translate(std::uint8_t language, ResourceStrings& strings) const override;
    const ComponentTextTable& Table() const;

protected:
    explicit TTableTranslator(std::string_view name) : name_(name) {}

private:
    std::string_view name_;
};

} // namespace kv
