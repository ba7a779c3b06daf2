#pragma once
// Registers the account screens' component types with the template loader: LoginWindow,
// LoginWindowButton, MainWindow and MainWindowTile. Idempotent.
namespace account {
void RegisterAccountComponents();
}
