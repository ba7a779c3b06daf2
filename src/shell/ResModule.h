#pragma once
// The resource registry: numeric resource ids mapped to built-in resource paths.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/Picture.h"
#include "host/Template.h"
#include "shell/Modules.h"
#include "shell/PrefabInfo.h"

enum class ResourceID : std::int32_t {
    None = 0,
    DynamicSpriteAtlas = 100001,
    OperatorCfg = 200000,
    PointsCfg = 200001,
};

// The kinds of built-in resource that can be loaded.
enum class AssetType { Template, Picture, Text };

// A loaded resource of one of the kinds; empty when nothing was loaded.
struct Asset {
    host::TemplatePtr templ;
    host::PicturePtr picture;
    std::optional<std::string> text;
    bool empty() const { return !templ && !picture && !text; }
};

class ResModule : public AModuleBaseOf<ResModule> {
  public:
    std::map<std::int32_t, PrefabInfo> ResourcesInfo;

    void SetResourceInfo(ResourceID resourceId, const std::string& path, const std::string& name,
                         bool isInternal);
    void SetResoureceInfo(std::int32_t resourceId, const std::string& path, const std::string& name,
                          bool isInternal);
    void Initial() override;
    void ResourcesInitial();
    void WindowInitial();
    void Release() override;

    static Asset LoadAsset(AssetType type, const std::string& path, const std::string& name);
    Asset LoadAsset(ResourceID resouceId, AssetType type, bool isAutoUnload = false) const;
    Asset LoadAsset(std::int32_t resouceId, AssetType type, bool isAutoUnload = false) const;
    static Asset LoadAsset(const std::string& path, const std::string& name, AssetType type,
                           bool isAutoUnload, bool isInternal);
    static void UnloadUnUsedAsset();
};
