#pragma once
// The readable name of a C++ type ("WindowManager"), for messages.
#include <string>
#include <typeinfo>

namespace shell {

std::string Demangle(const char* mangled);

template <class T>
std::string TypeName() {
    return Demangle(typeid(T).name());
}

}  // namespace shell
