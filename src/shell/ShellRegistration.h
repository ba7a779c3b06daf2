#pragma once
// Registers the shell's component types with the template loader, and the field tables that
// other modules' windows and singletons share.
#include "host/Registration.h"
#include "shell/AWindowBase.h"
#include "shell/MonoSingleton.h"

namespace host {
template <>
struct EnumNames<EWindowType> {
    static constexpr std::pair<const char*, EWindowType> values[] = {
        {"None", EWindowType::None},
        {"MainWindow", EWindowType::MainWindow},
        {"LoginWindow", EWindowType::LoginWindow},
        {"TTWindow", EWindowType::TTWindow}};
};
template <>
struct EnumNames<EWindowGenType> {
    static constexpr std::pair<const char*, EWindowGenType> values[] = {
        {"UI", EWindowGenType::UI},
        {"Local", EWindowGenType::Local},
        {"World", EWindowGenType::World}};
};
}  // namespace host

namespace shell {

// The configured fields every window has.
template <class T>
void DescribeWindow(host::FieldTable<T>& t) {
    t.Add("GenType", &AWindowBase::GenType)
        .Add("IsSingleWindow", &AWindowBase::IsSingleWindow)
        .Add("IsFullWindow", &AWindowBase::IsFullWindow)
        .Add("IsLookViewport", &AWindowBase::IsLookViewport);
}

// The configured field every singleton has.
template <class T>
void DescribeSingleton(host::FieldTable<T>& t) {
    t.Add("DontDes", &MonoSingleton<T>::DontDes);
}

void RegisterShellComponents();

}  // namespace shell
