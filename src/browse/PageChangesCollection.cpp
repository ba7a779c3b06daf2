/*
 * Keeps a growing list of samples and shows it page by page through numbered buttons.
 * FreshScorllImage appends the records that pass Keep, recomputes pageTotal and goes back to the
 * first button; every page is then shown by ShowPage, which calls UpdateImage on the
 * YangPinControl pool and requests its tiles. No field holds the current page: it is read back
 * from the label of selectBtn, so the labels must be shifted before ShowPage is called.
 */
#include "browse/PageChangesCollection.h"

#include <algorithm>

#include "browse/PageCursor.h"
#include "browse/PagerRecords.h"
#include "browse/PoolRegistration.h"
#include "browse/TilePlacement.h"
#include "browse/YangPinControl.h"
#include "download/DownLoadManager.h"
#include "host/Registration.h"
#include "shell/ClickBinding.h"

namespace {
void Highlight(host::ViewObject* button, bool selected) {
    if (!button) return;
    if (auto* image = button->GetComponent<host::Image>())
        image->color = selected ? PageChangesCollection::kSelected : host::Color::White();
    const float scale = selected ? PageChangesCollection::kSelectedScale : 1.0f;
    button->SetLocalScale({scale, scale, 1});
}
}  // namespace

void PageChangesCollection::Awake() {
    MonoSingleton::Awake();
    for (const auto& ref : changePages) {
        host::ViewObject* button = ref.Get();
        if (!button) continue;
        shell::BindClick(button, [this, button] { PageOnClick(button); });
    }
    if (host::ViewObject* b = upBtn.Get()) shell::BindClick(b, [this] { UpOnClick(); });
    if (host::ViewObject* b = downBtn.Get()) shell::BindClick(b, [this] { DownOnClick(); });
    ResetLabels();
    if (!changePages.empty()) selectBtn = changePages.front();
}

void PageChangesCollection::OnEnable() {
    Init();
}

void PageChangesCollection::ResetLabels() {
    for (const auto& ref : changePages)
        if (host::ViewObject* button = ref.Get()) browse::SetLabel(button, "Text", button->name());
}

void PageChangesCollection::ShiftLabels(std::int32_t by) {
    for (const auto& ref : changePages)
        if (host::ViewObject* button = ref.Get())
            browse::SetLabel(button, "Text", std::to_string(PageOf(button) + by));
}

std::int32_t PageChangesCollection::PageOf(const host::ViewObject* button) {
    const std::int64_t page = browse::PageCursor::ReadPageNumber(browse::LabelOf(button, "Text"));
    // The reader accepts ten digits, more than 32 bits can hold, so a label such as 9999999999
    // gives 0 instead of a wrapped number.
    return page > 0 && page <= INT32_MAX ? static_cast<std::int32_t>(page) : 0;
}

void PageChangesCollection::Init() {
    for (const auto& ref : changePages) Highlight(ref.Get(), ref == selectBtn);
}

void PageChangesCollection::FreshScorllImage(const NetWork::Answer<JsonData::ThreeData>& answer) {
    if (answer && answer->data)
        for (const JsonData::MaterialModel& sample : *answer->data) {
            // The list holds its own copy of each record and so does not depend on how long the
            // answer lives.
            auto kept = std::make_shared<JsonData::MaterialModel>(sample);
            if (browse::pager_records::Keep(kept)) data.push_back(std::move(kept));
        }
    cout = static_cast<std::int32_t>(data.size());
    // PageCount gives 0 for no records; the floor of 1 makes an empty list read "1/1页". 29 records
    // give 3 pages.
    pageTotal = std::max(1, browse::PageCursor::PageCount(cout, kPageSize));
    ResetLabels();
    selectBtn = changePages.empty() ? host::Ref<host::ViewObject>() : changePages.front();
    ShowPage(1);
    Init();
}

void PageChangesCollection::ShowPage(std::int32_t page) {
    if (pageCount) pageCount->text = std::to_string(page) + "/" + std::to_string(pageTotal) + "页";
    YangPinControl* pool = YangPinControl::GetInstance();
    if (!pool) return;
    pool->UpdateImage();
    // Page 3 of 29 records starts at index 28: one tile is requested, with step 0, and the loop
    // stops at the end of the list.
    const std::size_t first = static_cast<std::size_t>(page - 1) * kPageSize;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kPageSize); ++i) {
        if (first + i >= data.size()) break;
        const auto& sample = data[first + i];
        pool->DownImageYangPin(browse::pager_records::Address(*sample), sample,
                               static_cast<std::int32_t>(i));
    }
}

void PageChangesCollection::PageOnClick(host::ViewObject* button) {
    const std::int32_t page = PageOf(button);
    if (page < 1 || page > pageTotal) return;
    // Has to come before ShowPage; afterwards it could end the downloads this click asks for.
    DownLoadManager::TerminationDown();
    selectBtn = button;
    Init();
    ShowPage(page);
}

// The selection stays on its button while the numbers move: labels 2, 3, 4 with the middle one
// selected become 1, 2, 3, and page 2 replaces page 3. A single button at page 1, or with an
// unreadable label (read as 0), blocks the move.
void PageChangesCollection::UpOnClick() {
    for (const auto& ref : changePages)
        if (ref && PageOf(ref.Get()) <= 1) return;
    if (changePages.empty()) return;
    ShiftLabels(-1);
    ShowPage(PageOf(selectBtn.Get()));
}

void PageChangesCollection::DownOnClick() {
    if (changePages.empty() || !changePages.back()) return;
    // Only the last button is tested, so changePages must be in ascending order. With 5 pages,
    // labels 1, 2, 3 can shift twice, up to 3, 4, 5; with 3 pages or fewer they stay.
    if (PageOf(changePages.back().Get()) >= pageTotal) return;
    ShiftLabels(1);
    DownLoadManager::TerminationDown();
    ShowPage(PageOf(selectBtn.Get()));
}

namespace browse {
void RegisterPageChangesCollection() {
    host::RegisterComponent<PageChangesCollection>("PageChangesCollection", [](auto& t) {
        t.Add("DontDes", &PageChangesCollection::DontDes)
            .Add("changePages", &PageChangesCollection::changePages)
            .Add("upBtn", &PageChangesCollection::upBtn)
            .Add("downBtn", &PageChangesCollection::downBtn)
            .Add("pageCount", &PageChangesCollection::pageCount);
    });
}
}  // namespace browse
