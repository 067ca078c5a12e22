#pragma once
// Private to server/objects: the fields of the session-properties text in their written order,
// each with the record member that holds it.

#include "server/objects/recSessionProperties.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <variant>

namespace kv::objects {

using SessionMember = std::variant<std::string recSessionProperties::*, std::int32_t recSessionProperties::*,
                                   bool recSessionProperties::*, enQryType recSessionProperties::*,
                                   enTypeUser recSessionProperties::*>;

struct SessionField {
    std::string_view name;
    SessionMember member;
};

extern const std::array<SessionField, 30> SessionFields;

} // namespace kv::objects
