/*
 * Decides in LateUpdate whether a sweep is due, and in the sweep compares each tile with an
 * enlarged view. Far tiles lose their picture and enter `dropped_`; near ones found there are
 * asked for again through AskAgain. An entry stays in the list until its picture arrives or its
 * tile is gone, so the list is the one record shared by the sweep and the download callback.
 */
#include "browse/VisiblePictures.h"

#include <algorithm>

#include "browse/TilePicture.h"
#include "download/DownLoadManager.h"
#include "host/Registration.h"

namespace browse {

namespace {

bool IsAddress(const std::string& name) {
    return name.starts_with("http://") || name.starts_with("https://");
}

// Exact comparison is intended to catch even the smallest scroll step.
bool SameRect(const host::Rect& a, const host::Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The view grown by `keep` of its own size on every side.
host::Rect KeepArea(const host::Rect& view, float keep) {
    const float dx = view.width * keep, dy = view.height * keep;
    return {view.x - dx, view.y - dy, view.width + 2 * dx, view.height + 2 * dy};
}

bool Overlaps(const host::Rect& a, const host::Rect& b) {
    // Rectangles that only touch do not overlap.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

}  // namespace

host::ScrollRect* VisiblePictures::Scroll() const {
    if (host::ScrollRect* s = scroll.Get()) return s;
    return viewObject() ? viewObject()->GetComponent<host::ScrollRect>() : nullptr;
}

// The sweep is skipped only if both rectangles and the child count are unchanged and the interval
// has not yet run out.
void VisiblePictures::LateUpdate() {
    host::ScrollRect* s = Scroll();
    host::ViewObject* content = s ? s->content.Get() : nullptr;
    if (!content) return;
    host::ViewObject* view = s->viewport.Get() ? s->viewport.Get() : s->viewObject();
    const host::Rect contentRect = content->WorldRect();
    const host::Rect viewRect = view->WorldRect();
    if (SameRect(contentRect, lastContent_) && SameRect(viewRect, lastView_) &&
        content->childCount() == lastChildren_ && host::Time::time() - lastSweep_ < sweepSeconds)
        return;
    Sweep();
}

void VisiblePictures::Sweep() {
    host::ScrollRect* s = Scroll();
    host::ViewObject* content = s ? s->content.Get() : nullptr;
    if (!content) return;
    host::ViewObject* view = s->viewport.Get() ? s->viewport.Get() : s->viewObject();
    // The state is stored before the tiles are visited, so it describes what this sweep saw.
    lastContent_ = content->WorldRect();
    lastView_ = view->WorldRect();
    lastChildren_ = content->childCount();
    lastSweep_ = host::Time::time();
    // A negative setting counts as 0, which keeps just the tiles overlapping the view itself.
    const host::Rect keep = KeepArea(lastView_, std::max(0.0f, keepViewports));

    // Tiles gone since the last sweep leave the list.
    std::erase_if(dropped_, [](const Dropped& d) { return d.tile.Get() == nullptr; });
    for (host::ViewObject* tile : content->children()) {
        if (!tile->activeSelf() || !IsAddress(tile->name())) continue;
        const bool near = Overlaps(tile->WorldRect(), keep);
        auto entry = std::find_if(dropped_.begin(), dropped_.end(),
                                  [tile](const Dropped& d) { return d.tile.Get() == tile; });
        if (!near && entry == dropped_.end()) {
            // Only a tile that shows a picture has one to drop. One still waiting is passed over
            // and caught by a later sweep once its picture is in.
            if (tile_picture::LookOf(tile) != tile_picture::Look::Shown) continue;
            tile_picture::ShowWaiting(tile);
            dropped_.push_back({host::Ref<host::ViewObject>(tile), false});
        } else if (near && entry != dropped_.end() && !entry->asked) {
            // The callback may run inside this call and erase the entry, so `entry` must not be
            // used afterwards.
            AskAgain(*entry);
        }
    }
    std::erase_if(dropped_, [](const Dropped& d) { return d.tile.Get() == nullptr; });
}

void VisiblePictures::AskAgain(Dropped& entry) {
    // Set before the download starts, because an immediate answer is accepted only for an entry
    // already marked as asked.
    entry.asked = true;
    host::Ref<host::ViewObject> tile = entry.tile;
    host::Ref<VisiblePictures> self(this);
    // Called at once from the memory cache, or later; the tile may be gone or dropped again.
    DownLoadManager::Download(
        entry.tile->name(), DownLoadManager::Callback([tile, self](DownLoadManager::DownCache& c) {
            VisiblePictures* me = self.Get();
            host::ViewObject* t = tile.Get();
            // A tile renamed since the request now stands for another picture, so this answer is
            // not put on it.
            if (!me || !t || t->name() != c.url) return;
            auto found = std::find_if(me->dropped_.begin(), me->dropped_.end(),
                                      [t](const Dropped& d) { return d.tile.Get() == t; });
            if (found == me->dropped_.end() || !found->asked) return;
            // The picture is placed even if the tile has moved away meanwhile; with its entry
            // gone, a later sweep can drop it again.
            me->dropped_.erase(found);
            tile_picture::ShowPicture(t, c.tx);
        }));
}

// Counts tiles whose new picture is still on its way, but not entries whose tile was destroyed
// since the last sweep.
std::size_t VisiblePictures::DroppedCount() const {
    return static_cast<std::size_t>(
        std::count_if(dropped_.begin(), dropped_.end(),
                      [](const Dropped& d) { return d.tile.Get() != nullptr; }));
}

void RegisterVisiblePictures() {
    host::RegisterComponent<VisiblePictures>("VisiblePictures", [](auto& t) {
        t.Add("scroll", &VisiblePictures::scroll)
            .Add("keepViewports", &VisiblePictures::keepViewports)
            .Add("sweepSeconds", &VisiblePictures::sweepSeconds);
    });
}

}  // namespace browse
