#pragma once
// Keeps the decoded pictures of a long scrolling grid only for the tiles near the view. A
// result grid may hold thousands of tiles (a leaf of 10,000 materials), and every tile that
// keeps its picture keeps its pixels: a picture is a few MiB, so a long grid would run a phone
// out of memory. On the scroll view of a result grid, this component drops the picture of
// every tile further than `keepViewports` viewport heights (or widths) from the view, giving it
// the waiting look, and asks the picture downloader for it again when the tile comes back near
// the view (from the memory cache at once, else from the disk cache).
//
// A tile's name is its picture address (the result fills name their tiles so); tiles whose
// name is not an address ("http://…", "https://…") are left alone. The sweep runs when the
// content moved, changed size or gained or lost tiles, and otherwise every `sweepSeconds`, so
// that pictures arriving late for far tiles are let go too.
#include <cstddef>
#include <string>
#include <vector>

#include "host/Component.h"
#include "host/Math.h"
#include "host/Object.h"
#include "host/ScrollRect.h"
#include "host/Time.h"
#include "host/ViewObject.h"

namespace browse {

class VisiblePictures : public host::Component {
  public:
    // Configured: the scroll view of the grid; the object's own ScrollRect when unset.
    host::Ref<host::ScrollRect> scroll;
    // How far beyond the viewport tiles keep their pictures, in viewport sizes.
    float keepViewports = 1.5f;
    // The longest time between two sweeps while nothing moves.
    float sweepSeconds = 0.5f;

    void LateUpdate() override;
    // Runs the sweep now, whether or not anything moved.
    void Sweep();
    // Tiles whose picture is dropped now (they show the waiting look).
    std::size_t DroppedCount() const;

  private:
    struct Dropped {
        host::Ref<host::ViewObject> tile;
        bool asked = false;  // asked for again, the answer not yet in
    };
    host::ScrollRect* Scroll() const;
    void AskAgain(Dropped& entry);

    std::vector<Dropped> dropped_;
    // What the last sweep saw, to skip the sweep when nothing changed.
    host::Rect lastContent_;
    host::Rect lastView_;
    std::size_t lastChildren_ = 0;
    double lastSweep_ = 0;
};

// Registers VisiblePictures with the template loader. Idempotent.
void RegisterVisiblePictures();

}  // namespace browse
