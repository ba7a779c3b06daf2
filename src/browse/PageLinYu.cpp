#include "browse/PageLinYu.h"

#include <algorithm>

#include "browse/LinYuControl.h"
#include "browse/PictureAddress.h"
#include "host/Registration.h"
#include "shell/ClickBinding.h"

void PageLinYu::Start() {
    shell::BindClick(upBtn.Get(), [this] { UpOnClick(); });
    shell::BindClick(downBtn.Get(), [this] { DownOnClick(); });
    shell::BindClick(goBtn.Get(), [this] { SearchOnClick(); });
    if (pages) pages->SetActive(false);
}

void PageLinYu::OnEnable() {
    Init();
}

void PageLinYu::Init() {
    if (pageCount) pageCount->text = "0/0";
}

void PageLinYu::SetCounter() {
    if (pageCount) pageCount->text = cursor_.Counter();
}

void PageLinYu::Sync() {
    cout = cursor_.cout();
    coutPage = cursor_.coutPage();
    nowPage = cursor_.nowPage();
}

void PageLinYu::FreshScorllImage(
    const NetWork::Answer<JsonData::MaterialcategoryBookModelData>& answer) {
    data.clear();
    cursor_ = browse::PageCursor(std::clamp(showPage, 1, browse::PageCursor::kPoolSize));
    if (answer && answer->data)
        for (const JsonData::MaterialcategoryBookModel& book : *answer->data) {
            if (!browse::UsablePicturePath(book.CoverImg)) continue;
            JsonData::cacheData.emplace(browse::PictureAddress(*book.CoverImg), nullptr);
            data.push_back(std::make_shared<JsonData::MaterialcategoryBookModel>(book));
        }
    cursor_.Take(static_cast<std::int32_t>(data.size()));
    Sync();
    if (data.empty()) {
        // An empty list still shows one (empty) page.
        coutPage = 1;
        if (pageCount) pageCount->text = "1/1";
        if (LinYuControl* pool = LinYuControl::GetInstance()) pool->UpdateImage();
        return;
    }
    SetCounter();
    UpdateImage(0);
}

void PageLinYu::UpdateImage(std::int32_t step) {
    LinYuControl* pool = LinYuControl::GetInstance();
    if (pool) pool->UpdateImage();
    const std::int32_t size = cursor_.pageSize();
    step = std::max<std::int32_t>(step, 0);  // an offset before the first record shows the first
    for (std::int32_t i = 0; i < size && step + i < static_cast<std::int32_t>(data.size()); ++i) {
        const std::int32_t index = step + i;  // within data: checked above
        const auto& book = data[static_cast<std::size_t>(index)];
        if (pool) pool->DownImageLingYu(browse::PictureAddress(*book->CoverImg), book, i);
    }
    if (pages) pages->SetActive(true);
}

void PageLinYu::ShowCurrentPage() {
    Init();
    Sync();
    UpdateImage(cursor_.FirstIndex());
    SetCounter();
}

void PageLinYu::UpOnClick() {
    if (cursor_.Previous()) ShowCurrentPage();
}

void PageLinYu::DownOnClick() {
    if (cursor_.Next()) ShowCurrentPage();
}

void PageLinYu::SearchOnClick() {
    if (inputPage && cursor_.GoTo(inputPage->text())) ShowCurrentPage();
}

namespace browse {
void RegisterPageLinYu() {
    host::RegisterComponent<PageLinYu>("PageLinYu", [](auto& t) {
        t.Add("upBtn", &PageLinYu::upBtn)
            .Add("downBtn", &PageLinYu::downBtn)
            .Add("goBtn", &PageLinYu::goBtn)
            .Add("pageCount", &PageLinYu::pageCount)
            .Add("inputPage", &PageLinYu::inputPage)
            .Add("showPage", &PageLinYu::showPage)
            .Add("pages", &PageLinYu::pages);
    });
}
}  // namespace browse
