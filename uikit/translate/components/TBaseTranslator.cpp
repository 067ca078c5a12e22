/*
 * Table-driven translation: a translator finds its table by name in the inventory and applies it
 * to a ResourceStrings.
 */
#include "uikit/translate/components/TBaseTranslator.h"

#include "uikit/translate/components/ComponentTextTables.h"

#include <stdexcept>
#include <string>

namespace kv {

std::string_view TTableTranslator::Name() const
{
    return name_;
}

const ComponentTextTable& TTableTranslator::Table() const
{
    // A linear search by name over the eleven tables, repeated on every call.
    for (const ComponentTextTable& table : componentTextTables())
        if (table.translator == name_) return table;
    throw std::logic_error("No component text table for " + std::string(name_));
}

void TTableTranslator::Translate(std::uint8_t language, ResourceStrings& strings) const
{
    if (language > 1) return;
    const ComponentTextTable& table = Table();
    if (language == 1 && table.english == EnglishList::Nothing) return;
    // For language 0, Reset rows restore the own text. For language 1, a WrittenOut table sets
    // each English text and a ResetAll table resets every row.
    for (const ComponentText& text : table.texts) {
        if (language == 0 && text.kind == TextKind::Set)
            strings.set(text.id, text.spanish);
        else if (language == 1 && table.english == EnglishList::WrittenOut)
            strings.set(text.id, text.english);
        else
            strings.reset(text.id);
    }
}

} // namespace kv
