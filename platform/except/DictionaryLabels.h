#pragma once
// The titles the dictionary gives tables and columns (tables "Dataset" and "Campo", column
// "Titulo"), which the exception driver puts into messages in place of the names a database error
// quotes. The name comes out of an error message, so it reaches SQL only as a bound parameter.

#include <string>
#include <string_view>

namespace kv {

class Connection;

enum class DictionaryLabelKind { Dataset, Field };

// The part of `qualifiedName` after its last "." (all of it without a point; "" when it ends in one).
std::string UnqualifiedName(std::string_view qualifiedName);
// The title of the first matching row, "" when there is none or it is null. Raises the data
// layer's errors.
std::string ReadDictionaryLabel(Connection& dictionary, DictionaryLabelKind kind, std::string_view qualifiedName);

// Where the driver gets titles. The system's source opens the installation's dictionary (its
// connection data from the system-information service); tests install their own.
class DictionaryLabelSource {
public:
    virtual ~DictionaryLabelSource() = default;
    virtual std::string Label(const std::string& key, DictionaryLabelKind kind, std::string_view qualifiedName) = 0;
};

DictionaryLabelSource& dictionaryLabelSource();

class ScopedDictionaryLabelSource {
public:
    explicit ScopedDictionaryLabelSource(DictionaryLabelSource& replacement);
    ~ScopedDictionaryLabelSource();
    ScopedDictionaryLabelSource(const ScopedDictionaryLabelSource&) = delete;
    ScopedDictionaryLabelSource& operator=(const ScopedDictionaryLabelSource&) = delete;

private:
    DictionaryLabelSource* previous_;
};

} // namespace kv
