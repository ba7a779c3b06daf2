/*
 * Hands a colour card to its tile: copies the collect flag and the numeric id, then picks the
 * collect mark's picture to match.
 */
#include "browse/ColorCardTile.h"

#include <charconv>
#include <string>

#include "host/Graphics.h"
#include "host/Registration.h"

void ColorCardTile::Take(std::shared_ptr<JsonData::ColorData> card) {
    ColorData = std::move(card);
    if (!ColorData) return;
    isCollection = ColorData->isCollect;
    ColourAtlaId = 0;
    if (ColorData->ColourAtlaId) {
        const std::string& id = *ColorData->ColourAtlaId;
        std::int32_t value = 0;
        const auto [ptr, ec] = std::from_chars(id.data(), id.data() + id.size(), value);
        // Only a whole number that fits 32 bits counts: "42" gives 42, while "42a", " 42" and ""
        // leave the id at 0.
        if (ec == std::errc() && ptr == id.data() + id.size()) ColourAtlaId = value;
    }
    // A tile without the detail object or its mark still keeps the card, flag and id taken above.
    if (host::ViewObject* detail = colorDetailied.Get())
        if (host::ViewObject* mark = detail->Find("Img/Collect"))
            if (auto* image = mark->GetComponent<host::Image>())
                image->picture = isCollection ? collectionCon2 : collectionCon1;
}

namespace browse {
void RegisterColorCardTile() {
    host::RegisterComponent<ColorCardTile>("ColorCardTile", [](auto& t) {
        t.Add("colorDetailied", &ColorCardTile::colorDetailied)
            .Add("collectionCon1", &ColorCardTile::collectionCon1)
            .Add("collectionCon2", &ColorCardTile::collectionCon2);
    });
}
}  // namespace browse
