#include "browse/LinYuControl.h"

#include "browse/DisplayNames.h"
#include "browse/TilePlacement.h"
#include "host/Instantiate.h"
#include "host/Registration.h"
#include "shell/ShellRegistration.h"

void LinYuControl::Start() {
    if (!uiTemplate || !parentUi) return;
    for (std::int32_t i = 0; i < kTiles; ++i) {
        host::ViewObject* tile = host::Instantiate(uiTemplate.Get(), parentUi.Get());
        if (!tile) return;
        tile->SetName(std::to_string(i) + ".jpg");
        tile->SetLocalScale({1, 1, 1});
        uiLists.emplace_back(tile);
    }
}

void LinYuControl::AddScorllImage(DownLoadManager::DownCache& record) {
    if (step >= kTiles || record.step < 0 || record.step >= kTiles) return;
    if (static_cast<std::size_t>(record.step) >= uiLists.size()) return;
    host::ViewObject* tile = uiLists[static_cast<std::size_t>(record.step)].Get();
    if (!tile) return;
    browse::ShowPicture(tile, "Img", record.tx);
    tile->SetName(record.url);
    if (record.bookModel)
        browse::SetLabel(tile, "Name",
                         browse::LabelFor(record.bookModel->CategoryName,
                                          record.bookModel->CategoryName_English));
    tile->SetActive(true);
    ++step;
}

void LinYuControl::UpdateImage() {
    ++page_;
    for (const auto& tile : uiLists)
        if (tile) tile->SetActive(false);
    step = 0;
}

void LinYuControl::DownImageLingYu(const std::string& url,
                                   const std::shared_ptr<JsonData::MaterialcategoryBookModel>& book,
                                   std::int32_t index) {
    const host::Ref<LinYuControl> self(this);
    const std::uint64_t page = page_;
    DownLoadManager::Download(
        url, DownLoadManager::Callback([self, page](DownLoadManager::DownCache& record) {
            if (LinYuControl* pool = self.Get(); pool && pool->page_ == page)
                pool->AddScorllImage(record);
        }),
        nullptr, nullptr, nullptr, book, false, index);
}

namespace browse {
void RegisterLinYuControl() {
    host::RegisterComponent<LinYuControl>("LinYuControl", [](auto& t) {
        shell::DescribeSingleton(t);
        t.Add("uiTemplate", &LinYuControl::uiTemplate).Add("parentUi", &LinYuControl::parentUi);
    });
}
}  // namespace browse
