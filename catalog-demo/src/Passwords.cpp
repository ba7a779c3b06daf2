/*
 * Turns passwords into self-describing hash strings and checks candidates against them; the salt
 * and cost settings travel inside the string, so verifying needs no other stored value.
 */
#include "Passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace catalog_demo {

std::string HashPassword(const std::string& password) {
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("password hashing ran out of memory");
    }
    // The array is zero-terminated, so it converts directly.
    return hash;
}

bool VerifyPassword(const std::string& hash, const std::string& password) {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace catalog_demo
