#pragma once
// What the service client calls when the signed-in customer has to sign in again: the program
// wires an implementation that brings the login window up with the message (see
// NetWork::signInPrompt).
#include <string>

class SignInPrompt {
  public:
    virtual ~SignInPrompt() = default;
    // `message` says why, in the session's language.
    virtual void SignInAgain(const std::string& message) = 0;
};
