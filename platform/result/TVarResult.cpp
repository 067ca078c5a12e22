/*
 * Publishes the thirteen properties of TVarResult and converts results to and from the
 * two-dimensional variant array through a per-thread TConvertInfo tree. The top level of that tree
 * maps the result, and its nested level maps each TErrorItem row of the stack. The stack accessors
 * keep the list free of null entries and of items of other classes, and they create it lazily on
 * the first add. ToVResult lends the converter this object only for the call, and
 * VResultToVarResult reads an array back into a new result. IsFailedVResult inspects only element
 * [0,0], which is the error type column.
 */
#include "platform/result/TVarResult.h"

#include "platform/convert/TConvertInfo.h"
#include "runtime/core/Exceptions.h"

namespace kv {

namespace {

// The stack is private and held as a shared_ptr, so this property reads and writes it through the
// accessors instead of through a member pointer.
PropertyInfo stackErrorsProperty()
{
    PropertyInfo p;
    p.name = "StackErrors";
    p.kind = TypeKind::Class;
    p.typeName = ObjectList::staticClassInfo().name();
    p.classType = &ObjectList::staticClassInfo();
    // Reading wraps the shared list in an ObjectRef, and the result keeps sharing that list.
    p.get = [](const PublishedObject& o) {
        return Variant(ObjectRef(static_cast<const TVarResult&>(o).StackErrors()));
    };
    // Empty clears the stack. Any other value goes through setStackErrors, so its null entries are
    // dropped and a foreign item raises EInvalidCast.
    p.set = [](PublishedObject& o, const Variant& v) {
        static_cast<TVarResult&>(o).setStackErrors(v.isEmpty() ? nullptr : v.objectAs<ObjectList>());
    };
    return p;
}

// The converter of the array form: the 13 properties at columns 0..12 and the stack's 10 at 0..9.
std::unique_ptr<TConvertInfo> resultConverter()
{
    // Names and column indexes are paired by position, so name i lands in column i. Reordering
    // either vector moves data between columns of the VResult.
    auto top = std::make_unique<TConvertInfo>(
        TVarResult::staticClassInfo(), "", std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
        std::vector<std::string>{"ErrorType", "Component", "Method", "ErrorCode", "Title", "Message", "NativeMessage",
                                 "HelpName", "HelpContext", "Buttons", "EventType", "StackErrors", "ErrRecordset"});
    // The nested level converts the list behind the StackErrors property, one TErrorItem per row,
    // with its ten properties at columns 0..9 of the inner array.
    top->AddNested(TErrorItem::staticClassInfo(),
                   {"DetailBookMark", "ErrorCode", "ErrorType", "FieldName", "HelpContext", "HelpName", "MasterBookMark",
                    "Message", "NativeMessage", "FieldInMaster"},
                   "", "StackErrors", *top, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    return top;
}

// One converter per thread, reused: building the tree costs more than converting a result.
TConvertInfo& threadConverter()
{
    // SetObjects leaves state in the converter, so one converter shared across threads would let
    // concurrent conversions see each other's objects. With thread_local, each thread builds its
    // own tree on first use.
    thread_local std::unique_ptr<TConvertInfo> converter = resultConverter();
    return *converter;
}

} // namespace

const ClassInfo& TVarResult::staticClassInfo()
{
    // ErrorType must stay the first property, because IsFailedVResult reads element [0,0] of the
    // array as the error type.
    static const ClassInfo info = ClassBuilder<TVarResult>("TVarResult")
                                      .integer("ErrorType", &TVarResult::ErrorType)
                                      .text("Component", &TVarResult::Component)
                                      .text("Method", &TVarResult::Method)
                                      .integer("ErrorCode", &TVarResult::ErrorCode)
                                      .text("Title", &TVarResult::Title)
                                      .text("Message", &TVarResult::Message)
                                      .text("NativeMessage", &TVarResult::NativeMessage)
                                      .text("HelpName", &TVarResult::HelpName)
                                      .integer("HelpContext", &TVarResult::HelpContext)
                                      .integer("Buttons", &TVarResult::Buttons)
                                      .character("EventType", &TVarResult::EventType)
                                      .property(stackErrorsProperty())
                                      .variant("ErrRecordset", &TVarResult::ErrRecordset)
                                      .initialize(&TVarResult::Initialize)
                                      .build();
    return info;
}

KV_REGISTER_CLASS(TVarResult);

TVarResult::TVarResult(std::int32_t errorType, std::string component, std::string method, std::int32_t errorCode,
                       std::string title, std::string message, std::string nativeMessage, std::string helpName,
                       std::int32_t helpContext, std::int32_t buttons, char eventType,
                       std::shared_ptr<ObjectList> stackErrors)
    : ErrorType(errorType), Component(std::move(component)), Method(std::move(method)), ErrorCode(errorCode),
      Title(std::move(title)), Message(std::move(message)), NativeMessage(std::move(nativeMessage)),
      HelpName(std::move(helpName)), HelpContext(helpContext), Buttons(buttons), EventType(eventType)
{
    // The list passes through setStackErrors, so a list given at construction is cleaned and
    // checked like any other.
    setStackErrors(std::move(stackErrors));
}

void TVarResult::Initialize()
{
    Component.clear();
    Method.clear();
    Title.clear();
    Message.clear();
    NativeMessage.clear();
    HelpName.clear();
    ErrorType = 0;
    ErrorCode = 0;
    HelpContext = 0;
    Buttons = 0;
    EventType = ' ';
}

void TVarResult::setStackErrors(std::shared_ptr<ObjectList> list)
{
    // Assigning the current list again returns at once, without filtering or checking it.
    if (list == stackErrors_) return;
    if (list) {
        // Null entries are erased from the caller's own list before the check, so they are gone
        // even if a later item raises.
        std::erase(list->Items, nullptr);
        // Only an exact TErrorItem passes, compared by ClassInfo address. When this throws,
        // stackErrors_ keeps its old list.
        for (const PublishedRef& item : list->Items)
            if (&item->classInfo() != &TErrorItem::staticClassInfo()) throw EInvalidCast("Invalid class typecast");
    }
    stackErrors_ = std::move(list);
}

void TVarResult::ClearStackErrors()
{
    // The list is emptied but kept, so StackErrors stays non-null. Without a list nothing happens.
    if (stackErrors_) stackErrors_->Items.clear();
}

TErrorItem& TVarResult::StackError(int index) const
{
    // StackErrorCount is 0 when there is no list, so any index raises. For example, index 0 gives
    // "List index out of bounds (0)".
    if (index < 0 || index >= StackErrorCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    // Items can still be edited through StackErrors(), so the entry is cast and checked again
    // here.
    auto* item = dynamic_cast<TErrorItem*>(stackErrors_->Items[static_cast<std::size_t>(index)].get());
    if (!item) throw EInvalidCast("Invalid class typecast");
    return *item;
}

void TVarResult::AddStackError(std::shared_ptr<TErrorItem> item)
{
    // A null item is ignored rather than stored, which keeps the list free of empty entries.
    if (!item) return;
    // The list is created on the first add, so a result without errors keeps a null stack.
    if (!stackErrors_) stackErrors_ = std::make_shared<ObjectList>();
    stackErrors_->Items.push_back(std::move(item));
}

void TVarResult::ToVResult(Variant& vresult) const
{
    // Builds the array with the value-returning overload and assigns it, replacing whatever
    // vresult held.
    vresult = ToVResult();
}

Variant TVarResult::ToVResult() const
{
    TConvertInfo& converter = threadConverter();
    // The converter only reads the object; it shares it for the call and lets it go afterwards.
    PublishedRef self(std::shared_ptr<const TVarResult>(), const_cast<TVarResult*>(this));
    converter.SetObjects(std::vector<PublishedRef>{self});
    struct Release {
        TConvertInfo& converter;
        // This destructor runs both on return and on an exception from GetArray, so the converter
        // never keeps a pointer to this object after the call.
        ~Release() { converter.SetObjects(std::vector<PublishedRef>()); }
    } release{converter};
    return converter.GetArray();
}

std::shared_ptr<TVarResult> TVarResult::VResultToVarResult(const Variant& vresult)
{
    // deref looks through a by-reference variant to the value it points at.
    const Variant& v = vresult.deref();
    if (v.isEmpty()) return nullptr;
    if (!v.isArray()) throw EVariantNotAnArrayError("Variant is not an array");
    TConvertInfo& converter = threadConverter();
    auto list = converter.ReadArray(v);
    // The top class of the converter is TVarResult, so the first entry is the result read from row
    // 0. A row that produced no object gives nullptr, like Empty.
    if (list->Items.empty() || !list->Items.front()) return nullptr;
    auto result = std::static_pointer_cast<TVarResult>(list->Items.front());
    // For example, an array carrying ErrorType 48 and an empty Title comes back titled "Consulta".
    // A type without a default keeps "".
    if (result->Title.empty()) result->Title = DefaultTitle(result->ErrorType);
    return result;
}

std::string TVarResult::DefaultTitle(std::int32_t errorType)
{
    // Only the five message-box kinds get a title; 0 and any other code get an empty text.
    switch (errorType) {
    case 16:
    case 32:
    case 80: return "Atención";
    case 48: return "Consulta";
    case 64: return "Información";
    default: return {};
    }
}

bool IsFailedVResult(const Variant& v)
{
    const Variant& value = v.deref();
    // Only an array of variants counts. Empty, scalars and arrays of other element types are
    // reported as not failed.
    if (value.type() != (VT_ARRAY | VT_VARIANT)) return false;
    // Element [0,0] is column 0 of row 0, which holds ErrorType.
    const Variant& first = value.array().at({0, 0});
    try {
        // The result counts as failed unless its ErrorType compares equal to 0.
        return !VarSameValue(first, Variant(std::int32_t(0)));
    } catch (const EVariantError&) {
        return true;   // something that is not even comparable with 0 (an array) is no success
    }
}

} // namespace kv
