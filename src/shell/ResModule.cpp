/*
 * Maps numeric ids to a folder, a name and a built-in flag, and loads assets by id or by path.
 * Initial fills the map and then initialises WindowManager. The id overloads look up the entry and
 * pass it on to the path overloads, the last of which calls host::Resources.
 */
#include "shell/ResModule.h"

#include "shell/WindowManager.h"

void ResModule::SetResourceInfo(ResourceID resourceId, const std::string& path,
                                const std::string& name, bool isInternal) {
    // Enum and raw ids share one key space, so a raw 200000 is the same entry as OperatorCfg.
    SetResoureceInfo(static_cast<std::int32_t>(resourceId), path, name, isInternal);
}

void ResModule::SetResoureceInfo(std::int32_t resourceId, const std::string& path,
                                 const std::string& name, bool isInternal) {
    // The first registration of an id wins.
    ResourcesInfo.try_emplace(resourceId, path, name, isInternal);
}

void ResModule::Initial() {
    AModuleBase::Initial();
    ResourcesInitial();
    WindowInitial();
}

void ResModule::ResourcesInitial() {
    // Since an existing id is kept, an entry set before Initial takes precedence over the one
    // here, and one set afterwards has no effect.
    SetResourceInfo(ResourceID::DynamicSpriteAtlas, "Asset/Atlas", "Dynamic", true);
    SetResourceInfo(ResourceID::OperatorCfg, "Config", "OperatorCfg", true);
    SetResourceInfo(ResourceID::PointsCfg, "Config", "PointsCfg", true);
}

void ResModule::WindowInitial() {
    WindowManager::Initial();
}

void ResModule::Release() {
    AModuleBase::Release();
}

Asset ResModule::LoadAsset(AssetType type, const std::string& path, const std::string& name) {
    // "Config" and "PointsCfg" give "Config/PointsCfg"; an empty folder gives the bare name,
    // without a leading slash.
    const std::string full = path.empty() ? name : path + "/" + name;
    Asset a;
    // Only the member that matches `type` is filled, so the caller must read the one it asked for.
    switch (type) {
        case AssetType::Template:
            a.templ = host::Resources::LoadTemplate(full);
            break;
        case AssetType::Picture:
            a.picture = host::Resources::LoadPicture(full);
            break;
        case AssetType::Text:
            a.text = host::Resources::LoadText(full);
            break;
    }
    return a;
}

Asset ResModule::LoadAsset(ResourceID resouceId, AssetType type, bool isAutoUnload) const {
    return LoadAsset(static_cast<std::int32_t>(resouceId), type, isAutoUnload);
}

Asset ResModule::LoadAsset(std::int32_t resouceId, AssetType type, bool) const {
    auto it = ResourcesInfo.find(resouceId);
    // An unknown id is not an error: the caller gets an empty Asset and can test it with empty().
    if (it == ResourcesInfo.end()) return {};
    const PrefabInfo& info = it->second;
    return LoadAsset(info.Path(), info.Name(), type, false, info.Inside());
}

Asset ResModule::LoadAsset(const std::string& path, const std::string& name, AssetType type, bool,
                           bool isInternal) {
    // Only built-in resources are loaded by this path; an entry registered with isInternal false
    // also yields an empty Asset.
    if (!isInternal) return {};
    return LoadAsset(type, path, name);
}

void ResModule::UnloadUnUsedAsset() {
    host::Resources::UnloadUnused();
}
