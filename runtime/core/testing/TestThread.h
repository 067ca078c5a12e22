#pragma once
// A thread for tests. What its work throws becomes a failure of the running test: an exception that
// leaves a plain std::thread calls std::terminate and ends the whole test program, hiding which test
// it was and what the others would have shown.

#include <gtest/gtest.h>

#include <exception>
#include <thread>
#include <utility>

namespace kv {

template <typename Work>
std::thread TestThread(Work work)
{
    return std::thread([work = std::move(work)]() mutable {
        try {
            work();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "a test thread threw: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "a test thread threw";
        }
    });
}

} // namespace kv
