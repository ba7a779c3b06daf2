#pragma once
// Everything the program wires together at start: component types of every subsystem and
// the hooks between them. Every subsystem is linked; new ones add their lines to Wiring.cpp.
#include <string>

namespace app {

// Registers every component type with the template loader (idempotent).
void RegisterComponents();
// Installs the catalog service's base address (--service, --demo). False when the address
// is refused.
bool SetServiceAddress(const std::string& url);

}  // namespace app
