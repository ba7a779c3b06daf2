#pragma once
// The one design of the desktop pagers: a pager holds a whole result list, shows one page of
// it in a tile view, and offers previous, next and go-to-page controls with a counter
// ("page/pages", some with a suffix). The arithmetic is browse::PageCursor's; each pager only
// says what its view does (members below):
//   ShowView()             shows the view (and its window) before a page is shown
//   Init()                 resets the counter each time the pager is shown ("0/0")
//   ClearView()            clears the tile view before a page is shown
//   RequestTile(record, i) asks the view for record's tile at position i of the page
//   EmptyList()            what an empty list does (by default: nothing, the counter, the
//                          view and coutPage stay as they were)
//   CounterSuffix()        text after every counter
// A new list starts at page 1. A move past either end and a typed page number that is empty,
// not a number, 0, negative or past the last page are ignored: the counter and the page stay.
// After an empty list the moves do nothing, whatever the counter still shows.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "browse/PageCursor.h"
#include "browse/PagerRecords.h"
#include "host/Event.h"
#include "host/Graphics.h"
#include "host/InputField.h"
#include "host/Object.h"
#include "host/ViewObject.h"
#include "service/NetWork.h"
#include "shell/ClickBinding.h"
#include "shell/MonoSingleton.h"

namespace browse {

template <class Self, class AnswerRecord>
class Pager : public MonoSingleton<Self> {
  public:
    using AnswerData = AnswerRecord;
    using Answer = NetWork::Answer<AnswerRecord>;
    using Record = typename decltype(AnswerRecord::data)::value_type::value_type;
    using RecordPtr = std::shared_ptr<Record>;

    std::int32_t cout = 0;                              // records in the list
    std::int32_t coutPage = 0;                          // pages
    host::Ref<host::ViewObject> upBtn, downBtn, goBtn;  // configured
    host::Ref<host::Text> pageCount;                    // configured: the counter
    host::Ref<host::InputField> inputPage;              // configured: typed page number
    std::int32_t showPage = PageCursor::kPoolSize;      // configured: records per page
    std::vector<RecordPtr> data;                        // the whole list
    std::int32_t nowPage = 1;                           // the page shown, from 1
    host::Ref<host::ViewObject> pages;  // configured: the controls, hidden until a page shows

    // The controls are bound at creation, so that a pager filled before its first frame
    // already answers them.
    void Awake() override {
        MonoSingleton<Self>::Awake();
        if (host::ViewObject* b = upBtn.Get()) shell::BindClick(b, [this] { UpOnClick(); });
        if (host::ViewObject* b = downBtn.Get()) shell::BindClick(b, [this] { DownOnClick(); });
        if (host::ViewObject* b = goBtn.Get()) shell::BindClick(b, [this] { SearchOnClick(); });
        // Enter in the page-number field goes to the page, as the go button does.
        if (host::InputField* field = inputPage.Get()) {
            submit_ = field;
            submitId_ = field->onSubmit.Add([this](const std::string&) { SearchOnClick(); });
        }
    }
    void Start() override {
        // A pager filled before its first frame keeps its controls shown.
        if (pages && !shown_) pages->SetActive(false);
    }
    void OnEnable() override { Init(); }
    void OnDestroy() override {
        if (host::InputField* field = submit_.Get()) field->onSubmit.Remove(submitId_);
        submitId_ = 0;
        MonoSingleton<Self>::OnDestroy();
    }

    // Takes a new list and shows its first page.
    void FreshScorllImage(const Answer& answer) {
        data.clear();
        nowPage = 1;
        cursor_ = PageCursor(std::clamp<std::int32_t>(showPage, 1, PageCursor::kPoolSize));
        if (answer && answer->data)
            for (const Record& record : *answer->data) {
                auto kept = std::make_shared<Record>(record);
                if (pager_records::Keep(kept)) data.push_back(std::move(kept));
            }
        cursor_.Take(static_cast<std::int32_t>(data.size()));
        cout = cursor_.cout();
        if (data.empty()) {
            EmptyList();
            return;
        }
        // First: showing the view or the controls shows the pager, which resets its counter.
        ShowView();
        ShowControls();
        coutPage = cursor_.coutPage();
        SetCounter();
        UpdateImage(0);
    }

    // Shows the records from index `step` on.
    void UpdateImage(std::int32_t step) {
        ShowView();
        ClearView();
        // An offset before the first record shows the first page.
        const auto first = static_cast<std::size_t>(std::max<std::int32_t>(step, 0));
        for (std::int32_t i = 0; i < cursor_.pageSize(); ++i) {
            const std::size_t index = first + static_cast<std::size_t>(i);
            if (index >= data.size()) break;
            RequestTile(data[index], i);
        }
        ShowControls();
    }

    void UpOnClick() {
        if (cursor_.Previous()) ShowCurrentPage();
    }
    void DownOnClick() {
        if (cursor_.Next()) ShowCurrentPage();
    }
    void SearchOnClick() {
        if (inputPage && cursor_.GoTo(inputPage->text())) ShowCurrentPage();
    }

  protected:
    // Each time the pager is shown, and before every move.
    virtual void Init() { SetCounterText("0/0"); }
    virtual void ShowView() {}
    virtual void ClearView() = 0;
    virtual void RequestTile(const RecordPtr& record, std::int32_t position) = 0;
    virtual void EmptyList() {}
    virtual std::string_view CounterSuffix() const { return {}; }

    // The counter shows `text` followed by the suffix.
    void SetCounterText(std::string_view text) {
        if (!pageCount) return;
        std::string shown(text);
        shown += CounterSuffix();
        pageCount->text = std::move(shown);
    }
    void SetCounter() { SetCounterText(cursor_.Counter()); }
    void ShowControls() {
        shown_ = true;
        if (pages) pages->SetActive(true);
    }
    const PageCursor& cursor() const { return cursor_; }

  private:
    void ShowCurrentPage() {
        Init();
        nowPage = cursor_.nowPage();
        UpdateImage(cursor_.FirstIndex());
        SetCounter();
    }

    PageCursor cursor_;
    bool shown_ = false;
    host::Ref<host::InputField> submit_;
    typename host::Event<const std::string&>::Id submitId_ = 0;
};

}  // namespace browse
