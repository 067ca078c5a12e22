#pragma once
// The late-binding face of a class: member names to dispatch ids and one handler per id and invoke
// kind. One id may carry a method and a property get/put with different handlers, because two of
// an object's interfaces may number their members alike; the invoke kind decides which is called.
//
// A class builds its table once and shares it between its objects:
//
//   static const DispatchTableOf<Account> table = DispatchTableOf<Account>("Bank.Account")
//       .method(1, "Deposit", 2, [](Account& a, const DispatchArgs& args) {
//           args.setOut(1, a.deposit(args.get<Currency>(0)));   // Deposit(amount, var balance)
//       })
//       .property<std::string>(3, "Owner", &Account::owner, &Account::setOwner);

#include "runtime/com/DispatchArgs.h"
#include "runtime/com/IDispatchObj.h"

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace kv {

// How many arguments a member takes; omitted optional arguments at the end count as absent.
struct Arity {
    Arity(std::size_t exact) : min(exact), max(exact) {}   // NOLINT: a plain count reads best
    Arity(std::size_t least, std::size_t most) : min(least), max(most) {}
    std::size_t min;
    std::size_t max;
};

using DispatchHandler = std::function<Variant(IDispatchObj& self, const DispatchArgs& args)>;

class DispatchTable {
public:
    // `source` names the class in the exception information of failed calls (its ProgID).
    explicit DispatchTable(std::string source = {}) : source_(std::move(source)) {}

    // One handler for (id, kind), kind being one of DISPATCH_METHOD, _PROPERTYGET, _PROPERTYPUT.
    // A property put counts its value among the arguments. Raises std::logic_error when (id, kind)
    // is taken or the name already stands for another id.
    void add(DispId id, std::string_view name, InvokeKind kind, Arity arity, DispatchHandler handler);

    const std::string& source() const noexcept { return source_; }
    HResult idOfName(std::string_view name, DispId& id) const noexcept;
    // The body of IDispatchObj::Invoke for `self` (see there).
    HResult invoke(IDispatchObj& self, DispId id, std::uint16_t kind, std::span<Variant> args,
                   Variant* result, ExcepInfo* excep) const noexcept;

private:
    struct Handler {
        Arity arity{0};
        DispatchHandler call;
    };
    struct Member {
        Handler method, get, put;   // an empty `call` when the member has no such kind
    };
    const Handler* find(DispId id, std::uint16_t kind) const noexcept;
    HResult fail(ExcepInfo* excep, HResult code, const std::string& text, HResult scode) const noexcept;

    std::string source_;
    std::unordered_map<std::string, DispId> ids_;   // by folded name
    std::unordered_map<DispId, Member> members_;
};

// A table for objects of class T, with handlers that take the object as a T and typed values.
template <class T>
class DispatchTableOf : public DispatchTable {
public:
    using DispatchTable::DispatchTable;

    // fn(T&, const DispatchArgs&) returning a value for the result, or void.
    template <class F> DispatchTableOf& method(DispId id, std::string_view name, Arity arity, F fn)
    {
        add(id, name, DISPATCH_METHOD, arity, [fn](IDispatchObj& self, const DispatchArgs& args) {
            return result(fn, static_cast<T&>(self), args);
        });
        return *this;
    }
    // fn(const T&) returning the value.
    template <class F> DispatchTableOf& getter(DispId id, std::string_view name, F fn)
    {
        add(id, name, DISPATCH_PROPERTYGET, 0, [fn](IDispatchObj& self, const DispatchArgs&) {
            return Variant(std::invoke(fn, static_cast<T&>(self)));
        });
        return *this;
    }
    // fn(T&, V) with the value converted to V (see DispatchArgs::get).
    template <class V, class F> DispatchTableOf& putter(DispId id, std::string_view name, F fn)
    {
        add(id, name, DISPATCH_PROPERTYPUT, 1, [fn](IDispatchObj& self, const DispatchArgs& args) {
            std::invoke(fn, static_cast<T&>(self), args.get<V>(0));
            return Variant();
        });
        return *this;
    }
    template <class V, class G, class P> DispatchTableOf& property(DispId id, std::string_view name, G get, P put)
    {
        getter(id, name, get);
        return putter<V>(id, name, put);
    }

private:
    template <class F> static Variant result(const F& fn, T& self, const DispatchArgs& args)
    {
        if constexpr (std::is_void_v<std::invoke_result_t<const F&, T&, const DispatchArgs&>>) {
            std::invoke(fn, self, args);
            return Variant();
        } else {
            return Variant(std::invoke(fn, self, args));
        }
    }
};

// An object served through a table: GetIDsOfNames and Invoke are the table's.
class DispatchObject : public IDispatchObj {
public:
    HResult GetIDsOfNames(std::string_view name, DispId& id) const noexcept override
    {
        return dispatchTable().idOfName(name, id);
    }
    HResult Invoke(DispId id, std::uint16_t kind, std::span<Variant> args, Variant* result,
                   ExcepInfo* excep) noexcept override
    {
        return dispatchTable().invoke(*this, id, kind, args, result, excep);
    }

protected:
    virtual const DispatchTable& dispatchTable() const noexcept = 0;
};

} // namespace kv
