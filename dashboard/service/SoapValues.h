#pragma once
// Private to dashboard/service: the contract's types written into and read from SOAP elements.
// Writing appends child elements in the contract's element order; reading takes each element by
// name and refuses a missing element or a malformed Boolean or integer (EServiceResponseError).

#include "dashboard/service/ServiceTypes.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string_view>

namespace kv::dashboard::soap {

void writeString(pugi::xml_node parent, std::string_view name, std::string_view value);
void writeBoolean(pugi::xml_node parent, std::string_view name, bool value);
void writeInteger(pugi::xml_node parent, std::string_view name, std::int32_t value);
void write(pugi::xml_node parent, std::string_view name, const TRoTablero& value);
void write(pugi::xml_node parent, std::string_view name, const TRoPanel& value);
void write(pugi::xml_node parent, std::string_view name, const TRoValorIndicador& value);
void write(pugi::xml_node parent, std::string_view name, const TRoIndicador& value);
void write(pugi::xml_node parent, std::string_view name, const TRoInfoLogueoDirecto& value);

std::string readString(pugi::xml_node element);
void read(pugi::xml_node element, TRoTablero& value);
void read(pugi::xml_node element, TRoPanel& value);
void read(pugi::xml_node element, TRoValorIndicador& value);
void read(pugi::xml_node element, TRoIndicador& value);

// The items of an array element, each read as T.
template <class T>
std::vector<T> readArray(pugi::xml_node element)
{
    std::vector<T> items;
    for (pugi::xml_node item = element.first_child(); item; item = item.next_sibling()) {
        if (item.type() != pugi::node_element) continue;
        read(item, items.emplace_back());
    }
    return items;
}

} // namespace kv::dashboard::soap
