#pragma once
// The page a pool of picture tiles shows now: which address each tile position waits for.
// A page shows every tile it will fill at once, at its position, named with the picture's
// address (the cacheData key a tap uses), with its caption and the waiting look. A picture
// lands on the tiles of the page shown now that wait for its address and nowhere else, so a
// picture asked for by a page that is no longer shown is dropped; a download that ends without
// a picture gives those tiles the broken look.
#include <cstddef>
#include <string>
#include <vector>

#include "host/Object.h"
#include "host/Picture.h"
#include "host/ViewObject.h"

namespace browse {

class PoolPage {
  public:
    // A new page: no position waits any more.
    void Clear();
    // Shows `tile` at once as position `position` of the page, waiting for `address`, with
    // `caption` in its child "Name".
    void Wait(host::ViewObject* tile, std::size_t position, const std::string& address,
              const std::string& caption);
    // The positions that wait for `address`, in order; from now on they wait no more.
    std::vector<std::size_t> Take(const std::string& address);

    // The tiles of `tiles` at the positions waiting for `address` show `picture` (a null
    // picture: the broken look). Gives how many tiles changed.
    std::size_t Land(const std::vector<host::Ref<host::ViewObject>>& tiles,
                     const std::string& address, const host::PicturePtr& picture);

  private:
    std::vector<std::string> waiting_;  // by position; empty: not waiting
};

// Makes `count` copies of `tileTemplate` under `parent`, named "0.jpg", "1.jpg" …, at scale 1,
// hidden until a page shows them.
std::vector<host::Ref<host::ViewObject>> MakePoolTiles(host::ViewObject* tileTemplate,
                                                       host::ViewObject* parent, int count);

}  // namespace browse
