#pragma once
// Decimal columns read and write their texts with the separators the program found at start-up,
// whatever the calling thread has set since. The swap touches only the calling thread's settings,
// so other threads keep converting with their own while a field converts.

#include <string>
#include <string_view>

namespace kv {

// True when the calling thread's decimal separator is the start-up one: no swap is needed then.
bool UsesStartupDecimalSeparator();

// Sets the calling thread's decimal and thousands separators to the start-up ones for its lifetime
// and puts the thread's own back when it ends, by return or by exception. Use on one thread only.
class StartupSeparatorsScope {
public:
    StartupSeparatorsScope();
    ~StartupSeparatorsScope();
    StartupSeparatorsScope(const StartupSeparatorsScope&) = delete;
    StartupSeparatorsScope& operator=(const StartupSeparatorsScope&) = delete;

private:
    char decimal_;
    char thousand_;
};

// The text with every `fromDecimal` made `toDecimal` and every `fromThousand` made `toThousand`, in
// one pass: when the two pairs are each other's swap ("1.000,5" <-> "1,000.5") no character is
// changed twice.
std::string SwapSeparators(std::string_view text, char fromDecimal, char fromThousand, char toDecimal,
                           char toThousand);

} // namespace kv
