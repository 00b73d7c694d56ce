#ifndef KAVO_TESTS_SUPPORT_ERROR_TEXT_H
#define KAVO_TESTS_SUPPORT_ERROR_TEXT_H

#include <functional>
#include <string>

#include <kavo/kavoerror.h>

namespace kavo_test {

// The message of the Error that the call throws, or "" when it throws none; any other exception
// passes on to the test.
template <typename Error = kavo::base_error>
std::string error_text(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

}

#endif
