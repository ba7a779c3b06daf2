#pragma once
// The desktop pool of 14 sample-book tiles that PageLinYu fills page after page (see
// browse::TilePool): each tile is captioned with the book's name.
#include <cstdint>
#include <memory>
#include <string>

#include "browse/TilePool.h"
#include "service/JsonData.h"

class LinYuControl : public browse::TilePool<LinYuControl> {
  public:
    // Shows the tile at `step` waiting for the cover at `url` and asks for the picture.
    void DownImageLingYu(const std::string& url,
                         const std::shared_ptr<JsonData::MaterialcategoryBookModel>& book,
                         std::int32_t step);
};

namespace browse {
void RegisterLinYuControl();
}
