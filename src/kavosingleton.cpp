/*
 * Reports a second instance of a singleton type by throwing a root_error that names the type.
 */
#include <kavo/kavosingleton.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <cxxabi.h>

namespace kavo {

void refuse_second_singleton(const std::type_info& type)
{
    int status = 0;
    // The name is demangled through the Itanium ABI and freed by the unique_ptr; if that fails,
    // the raw type name is used.
    const std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = demangled ? demangled.get() : type.name();
    // Only the last scope part is kept, so kavo::Root becomes Root.
    const std::size_t scope = name.rfind("::");
    if (scope != std::string::npos)
        name.erase(0, scope + 2);
    throw root_error(name + " already exists.", __LINE__, __FILE__);
}

}
