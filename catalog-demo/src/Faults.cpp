#include "catalog_demo/Server.h"

namespace catalog_demo {

void Faults::Set(const std::string& path, Fault fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_[path] = fault;
    armed_ = true;
}
void Faults::Clear(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.erase(path);
    armed_ = !faults_.empty();
}
void Faults::ClearAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
    armed_ = false;
}
std::optional<Fault> Faults::Take(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = faults_.find(path);
    if (it == faults_.end()) it = faults_.find("*");
    if (it == faults_.end()) return std::nullopt;
    Fault f = it->second;
    if (it->second.remaining > 0 && --it->second.remaining == 0) faults_.erase(it);
    armed_ = !faults_.empty();
    return f;
}

bool Faults::Armed() const {
    return armed_.load(std::memory_order_relaxed);
}

}  // namespace catalog_demo
