#pragma once
// Registers the download managers' component types with the template loader.
namespace download {
void RegisterDownloadComponents();
}
