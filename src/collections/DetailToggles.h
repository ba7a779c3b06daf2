#pragma once
// The collect and contrast buttons of the detail views (the sample and pattern browsers),
// which call hooks because the views sit below the toggles: Install() points the hooks here.
#include <string>

namespace collections {

// Collects or uncollects the material the views opened under `url` (its cacheData key); a
// toggle that cannot start, or that the service refuses, says why in the error panel.
void CollectFromDetail(const std::string& url);
// Adds the material under `url` to the contrast set, or takes it out; with two others in the
// set nothing changes and the error panel says that the set is full.
void ContrastFromDetail(const std::string& url);
// Sets the detail views' hooks to the two functions above.
void InstallDetailToggles();

}  // namespace collections
