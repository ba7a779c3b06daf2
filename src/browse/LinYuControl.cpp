/*
 * Fills one tile of the sample-book pool: the tile is first set waiting with its caption, then the
 * cover is requested, and the arriving picture goes back to the pool through AddScorllImage.
 */
#include "browse/LinYuControl.h"

#include "browse/DisplayNames.h"
#include "browse/PoolRegistration.h"
#include "host/Registration.h"

void LinYuControl::DownImageLingYu(const std::string& url,
                                   const std::shared_ptr<JsonData::MaterialcategoryBookModel>& book,
                                   std::int32_t step) {
    Wait(step, url,
         book ? browse::LabelFor(book->CategoryName, book->CategoryName_English) : std::string());
    // The callback holds a Ref, not a bare pointer, so a cover that arrives after the pool is
    // destroyed is dropped.
    const host::Ref<LinYuControl> self(this);
    DownLoadManager::Download(url,
                              DownLoadManager::Callback([self](DownLoadManager::DownCache& record) {
                                  if (LinYuControl* pool = self.Get()) pool->AddScorllImage(record);
                              }),
                              nullptr, nullptr, nullptr, book, false, step);
}

namespace browse {
void RegisterLinYuControl() {
    host::RegisterComponent<LinYuControl>("LinYuControl", [](auto& t) { DescribeTilePool(t); });
}
}  // namespace browse
