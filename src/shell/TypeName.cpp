/*
 * Shortens mangled type names for messages, and logs the error for a duplicate singleton.
 */
#include "shell/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/Log.h"
#include "shell/MonoSingleton.h"

namespace shell {

// a::B comes back as B, but a::B<c::D> stays whole, because its last "::" lies inside the template
// arguments.
std::string Demangle(const char* mangled) {
    int status = 0;
    // __cxa_demangle allocates with malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> out(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = (status == 0 && out) ? out.get() : mangled;
    // Drop namespaces: the message names the type as the program knows it.
    if (auto pos = name.rfind("::");
        pos != std::string::npos && name.find('<') == std::string::npos)
        name = name.substr(pos + 2);
    return name;
}

}  // namespace shell

namespace detail_singleton {
void LogDuplicate(const std::string& typeName) {
    platform::Log::Error("MonoSingleton Cannot Derive Multiple Object,Only One,Error Type is = " +
                         typeName);
}
}  // namespace detail_singleton
