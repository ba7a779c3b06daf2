// Argon2id password hashes (libsodium, interactive limits).
#pragma once

#include <string>

namespace catalog_demo {

std::string HashPassword(const std::string& password);  // throws when out of memory
bool VerifyPassword(const std::string& hash, const std::string& password);

}  // namespace catalog_demo
