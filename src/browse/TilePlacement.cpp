/*
 * Builds and orders category tiles as their pictures arrive. PlaceCategoryTile finds the tile's
 * key by the picture's address, copies the template, lets InsertByStep put the copy in place, then
 * fills in picture, name and menu opening. The caller owns the placed list and must pass the same
 * one for a grid each time, since the order is worked out from it.
 */
#include "browse/TilePlacement.h"

#include <algorithm>

#include "browse/Phone_OnPointer.h"
#include "browse/TileKey.h"
#include "browse/TilePicture.h"
#include "host/Graphics.h"
#include "host/Instantiate.h"
#include "host/Scene.h"
#include "service/JsonData.h"

namespace browse {

void InsertByStep(host::ViewObject* tile, int step, std::vector<PlacedTile>& placed) {
    // Tiles that are gone or being destroyed are dropped first, so that their sibling index does
    // not steer the new tile.
    std::erase_if(placed, [](const PlacedTile& p) { return !p.tile || p.tile->IsDestroying(); });
    int before = -1;
    for (const PlacedTile& p : placed) {
        // An equal step does not count as higher, so a tile with the same step lands after the
        // earlier one. With steps 0, 3 and 5 placed, step 2 goes before the tile of step 3.
        if (p.step <= step || p.tile->parent() != tile->parent()) continue;
        const int index = p.tile->GetSiblingIndex();
        if (before < 0 || index < before) before = index;
    }
    if (before >= 0)
        tile->SetSiblingIndex(before);
    else
        tile->SetAsLastSibling();
    placed.push_back({tile, step});
}

void ShowPicture(host::ViewObject* tile, std::string_view path, const host::PicturePtr& picture) {
    if (const tile_picture::PictureSlot slot =
            tile_picture::SlotOf(tile ? tile->Find(path) : nullptr))
        *slot.picture = picture;
}

void SetLabel(host::ViewObject* tile, std::string_view path, const std::string& text) {
    host::ViewObject* target = tile ? tile->Find(path) : nullptr;
    if (!target) return;
    if (auto* label = target->GetComponent<host::Text>()) label->text = text;
}

std::string LabelOf(const host::ViewObject* tile, std::string_view path) {
    const host::ViewObject* target = tile ? tile->Find(path) : nullptr;
    if (!target) return {};
    const auto* label = target->GetComponent<host::Text>();
    return label ? label->text : std::string();
}

host::ViewObject* PlaceCategoryTile(const DownLoadManager::DownCache& record,
                                    host::ViewObject* content, host::ViewObject* itemTemplate,
                                    std::vector<PlacedTile>& placed, const MenuOpening& opening) {
    if (!content || !itemTemplate) return nullptr;
    const auto key = JsonData::ImgUrls.find(record.url);
    if (key == JsonData::ImgUrls.end()) return nullptr;
    host::ViewObject* tile = host::Instantiate(itemTemplate, content);
    if (!tile) return nullptr;
    tile->SetName(key->second);
    tile->SetLocalScale({1, 1, 1});
    InsertByStep(tile, record.step, placed);
    ShowPicture(tile, "Mask/Img", record.tx);
    // For the key "12_17_130" the id is "130", which is what the name maps are keyed by; without
    // an entry the template's own text stays.
    const std::string id(LastKeyPart(key->second));
    const auto& names = JsonData::isChinese ? JsonData::chineseDic : JsonData::englishDic;
    if (const auto name = names.find(id); name != names.end()) SetLabel(tile, "Name", name->second);
    if (auto* pointer = tile->GetComponent<Phone_OnPointer>()) {
        pointer->menu = opening;
        // Only unset fields are filled, so values the copy brings from its template win.
        if (!pointer->content) pointer->content = content;
        if (!pointer->itemTemplate) pointer->itemTemplate = itemTemplate;
    }
    tile->SetActive(true);
    return tile;
}

void DestroyActiveChildren(host::ViewObject* content, const std::string* keepName) {
    if (!content) return;
    // Inactive children are left alone, so a hidden object kept in the grid survives.
    for (host::ViewObject* child : content->children())
        if (child->activeSelf() && !(keepName && child->name() == *keepName)) host::Destroy(child);
}

void DestroyAll(std::vector<host::Ref<host::ViewObject>>& objects) {
    for (const auto& object : objects)
        if (host::ViewObject* o = object.Get()) host::Destroy(o);
    objects.clear();
}

}  // namespace browse
