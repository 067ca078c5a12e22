/*
 * Converts published objects to and from XML using a convert info's property list. ToXML writes a
 * root element with one element per held object, each property as a child element. Object
 * properties go through nested TXMLConvertInfo instances found by property name, and the held
 * objects are released afterwards. LoadXML parses text into a kept manager, and ObjectList then
 * walks the document for elements named after the class and builds each object with ReadObject.
 * With single-object nesting and a key property, ReadObject returns one shared object per key
 * value.
 */
#include "platform/xml/TXMLConvertInfo.h"

#include "platform/db/TKvDB.h"
#include "platform/xml/XmlContent.h"
#include "runtime/core/Exceptions.h"
#include "runtime/data/RecordsetErrors.h"
#include "runtime/text/Text.h"

namespace kv {

namespace {

using xml_detail::contentText;
using xml_detail::nameText;

// The text content of a node: its text descendants joined in document order, walked without
// recursion. The parser has resolved the entities already, so the text is not unescaped again.
std::string textContent(const pugi::xml_node& node)
{
    // Depth-first walk without recursion: it goes to the first child, or else climbs to the
    // nearest ancestor with a next sibling. Example: <a>x<b>y</b>z</a> gives "xyz".
    std::string text;
    pugi::xml_node current = node.first_child();
    while (current) {
        if (current.type() == pugi::node_pcdata || current.type() == pugi::node_cdata) text += current.value();
        if (current.first_child()) {
            current = current.first_child();
            continue;
        }
        while (current && !current.next_sibling() && current != node) current = current.parent();
        if (!current || current == node) break;
        current = current.next_sibling();
    }
    return text;
}

pugi::xml_node firstChildNamed(const pugi::xml_node& element, const std::string& upperName)
{
    // Only the child's name is upper-cased; upperName is compared exactly as the caller passes it.
    for (pugi::xml_node child : element.children())
        if (child.type() == pugi::node_element && text::asciiUpper(child.name()) == upperName) return child;
    return {};
}

[[noreturn]] void noNestedConverter()
{
    // Raised when writing an object property that has no nested converter.
    throw EListError("List index out of bounds (-1)");
}

// A plain value as the element's text: numbers as the process formats them, a recordset (held by an
// interface or a variant property) as its hex recordset text.
std::string valueText(const Variant& value)
{
    if (value.isObject()) {
        // A recordset writes as hex text, a null object writes as empty text, and any other object
        // falls through to VarToStr.
        if (RecordsetRef rs = VarToRecordsetRef(value)) return TTalvoRecordset::RecordsetToHexText(*rs);
        if (!value.toObject()) return {};
    }
    return VarToStr(value);
}

// A variant property's text. A recordset held by a variant was written as its hex recordset text and
// the element says nothing of the type, so a text that is a hex recordset text and reads as a whole
// recordset comes back as that recordset; any other text, a damaged recordset text included, stays
// the text it is.
Variant variantFromText(std::string text)
{
    // Hex text that reads as a recordset becomes that recordset. A format error, or a null result,
    // leaves the plain text.
    if (TTalvoRecordset::IsHexRecordsetText(text)) {
        try {
            if (RecordsetRef rs = TTalvoRecordset::HexTextToRecordset(text)) return Variant(ObjectRef(rs));
        } catch (const ERecordsetFormatError&) {
        }
    }
    return Variant(std::move(text));
}

} // namespace

TXMLConvertInfo::TXMLConvertInfo(const ClassInfo& classType, std::string_view keyProperty,
                                 std::vector<std::int32_t> positions, std::vector<std::string> names)
    : TConvertInfo(classType, keyProperty, std::move(positions), std::move(names))
{
}

std::unique_ptr<TAbstractConvertInfo> TXMLConvertInfo::MakeNested(const ClassInfo& classType,
                                                                  std::string_view keyProperty,
                                                                  std::vector<std::int32_t> positions,
                                                                  std::vector<std::string> names)
{
    // Nested converters are always of this class, which is what lets NestedFor cast them down.
    return std::make_unique<TXMLConvertInfo>(classType, keyProperty, std::move(positions), std::move(names));
}

TXMLConvertInfo* TXMLConvertInfo::NestedFor(const std::string& propertyName) const noexcept
{
    // The first nested converter with that property name wins.
    for (const auto& nested : nested_)
        if (nested->PropertyName() == propertyName) return static_cast<TXMLConvertInfo*>(nested.get());
    return nullptr;
}

// ---- Writing ---------------------------------------------------------------------------------

std::string TXMLConvertInfo::ToXML()
{
    std::string out = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>";
    // Release clears objects_ on every exit, including when writing throws, so no object is held
    // after the call.
    struct Release {
        std::vector<PublishedRef>& objects;
        ~Release() { objects.clear(); }
    } release{objects_};
    WriteHeader(out);
    WriteBody(out);
    return out;
}

// The default header writes nothing.
void TXMLConvertInfo::WriteHeader(std::string&) {}

void TXMLConvertInfo::WriteBody(std::string& out)
{
    const std::string root = nameText(RootName);
    out += '<' + root;
    // TypedRoot adds the class name as a TYPE attribute on the root.
    if (TypedRoot) out += " TYPE=\"" + nameText(ClassType().name()) + '"';
    out += '>';
    // Null entries are skipped; each object's element is named after its class.
    for (const PublishedRef& object : objects_)
        if (object) WriteObject(out, object->className(), *object);
    out += "</" + root + '>';
}

void TXMLConvertInfo::WriteObject(std::string& out, std::string_view elementName, const PublishedObject& object) const
{
    const std::string element = nameText(elementName);
    out += '<' + element + " TYPE =\"" + nameText(object.className()) + "\">";
    Variant value;
    for (std::size_t i = 0; i < Names().size(); ++i) {
        const TProperty* property = PropertyAt(i);
        // String-list properties are skipped here and in ReadObject alike.
        if (!property || property->isStringList()) continue;
        value.clear();
        // A true return from GetValue skips the property; only a false return leads to output.
        if (Controller().GetValue(object, *property, value)) continue;
        const std::string& name = property->Name;
        if (!property->isObject()) {
            out += '<' + name + '>' + contentText(valueText(value)) + "</" + name + '>';
            continue;
        }
        TXMLConvertInfo* nested = NestedFor(name);
        // An object property with no nested converter throws, even when its value is absent.
        if (!nested) noNestedConverter();
        auto child = value.objectAs<PublishedObject>();
        if (!child) continue;   // an absent object or list writes nothing
        // A single object is written by the nested converter, under an element named after the
        // property.
        if (!property->isList()) {
            nested->WriteObject(out, name, *child);
            continue;
        }
        // A list writes a wrapper carrying the property's type name. Each non-null item goes
        // inside as "Item" plus the name, e.g. Lines gives ItemLines.
        out += '<' + name + " TYPE =\"" + property->TypeName + "\">";
        // A child that is not an ObjectList leaves the wrapper empty.
        if (auto list = std::dynamic_pointer_cast<kv::ObjectList>(child))
            for (const PublishedRef& item : list->Items)
                if (item) nested->WriteObject(out, "Item" + name, *item);
        out += "</" + name + '>';
    }
    out += "</" + element + '>';
}

// ---- Reading ---------------------------------------------------------------------------------

void TXMLConvertInfo::LoadXML(std::string_view text)
{
    // The manager is made on the first load and kept; later loads go into the same manager.
    if (!manager_) manager_ = std::make_unique<TXMLManager>();
    manager_->LoadXML(text);
}

std::shared_ptr<kv::ObjectList> TXMLConvertInfo::ObjectList()
{
    if (!manager_ || !manager_->HasDocument()) return nullptr;
    ForgetMadeObjects();
    auto list = std::make_shared<kv::ObjectList>();
    const pugi::xml_node root = manager_->Document().document_element();
    const std::string& className = ClassType().name();
    // Every element below the root with the class's name, in document order (not only children).
    pugi::xml_node node = root.first_child();
    // This is the same walk as textContent. Matching elements are descended into too, so an
    // element of the class inside another one is read as well. The name match here is
    // case-sensitive.
    while (node) {
        if (node.type() == pugi::node_element && className == node.name())
            if (PublishedRef object = ReadObject(node)) list->Items.push_back(std::move(object));
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling() && node != root) node = node.parent();
        if (!node || node == root) break;
        node = node.next_sibling();
    }
    return list;
}

PublishedRef TXMLConvertInfo::ReadObject(const pugi::xml_node& element)
{
    // It is made here only for object properties; plain properties reach SetPropertyValue with the
    // reference as it stands.
    PublishedRef object;
    for (std::size_t i = 0; i < Names().size(); ++i) {
        const TProperty* property = PropertyAt(i);
        if (!property || property->isStringList()) continue;
        // Only the first matching child counts; a missing element leaves the property unset.
        const pugi::xml_node child = firstChildNamed(element, property->Name);
        if (!child) continue;
        if (!property->isObject()) {
            std::string text = textContent(child);
            Variant value;
            // An interface property reads only as a recordset; text that gives none leaves the
            // value empty, and it is still set.
            if (property->Kind == TypeKind::Interface) {
                if (RecordsetRef rs = TTalvoRecordset::HexTextToRecordset(text)) value = Variant(ObjectRef(rs));
            } else if (property->Kind == TypeKind::Variant) {
                value = variantFromText(std::move(text));
            } else {
                value = Variant(std::move(text));
            }
            SetPropertyValue(object, *property, value);
            continue;
        }
        TXMLConvertInfo* nested = NestedFor(property->Name);
        // On reading, an object property with no nested converter is skipped, where writing
        // throws.
        if (!nested) continue;
        Variant value;
        if (property->isList()) {
            auto items = std::make_shared<kv::ObjectList>();
            // Every element child is read as an item, whatever its name; an empty wrapper still
            // sets an empty list.
            for (pugi::xml_node item : child.children())
                if (item.type() == pugi::node_element)
                    if (PublishedRef made = nested->ReadObject(item)) items->Items.push_back(std::move(made));
            value = Variant(ObjectRef(items));
        } else {
            PublishedRef made = nested->ReadObject(child);
            // A nested object that reads as null leaves the property unset.
            if (!made) continue;
            value = Variant(ObjectRef(made));
        }
        if (!object) object = NewObject();
        Controller().SetValue(*object, *property, value);
    }
    // Reuse by key applies only to SingleObject nesting with a key property.
    if (!object || NestKind() != SingleObject || KeyProperty().empty()) return object;
    Variant key;
    // When the key cannot be read (a true return), the new object is returned unshared.
    if (Controller().GetValue(*object, KeyProperty(), key)) return object;
    // The key joins the value's type and its text, so 1 as a number and "1" as text stay apart.
    // For a key already present, the object stored first is returned and the new one is dropped.
    auto [slot, added] = made_.try_emplace(std::to_string(key.type()) + ':' + VarToStr(key), object);
    return slot->second;
}

} // namespace kv
