#pragma once
// The desktop pager of sample-book lists: holds the whole list, shows one page of it in the
// LinYuControl pool, and offers previous, next and go-to-page controls with a counter
// ("page/pages"). An empty list shows "1/1" and an empty pool.
#include <cstdint>
#include <memory>
#include <vector>

#include "browse/PageCursor.h"
#include "host/Component.h"
#include "host/Graphics.h"
#include "host/InputField.h"
#include "host/Object.h"
#include "host/ViewObject.h"
#include "service/JsonData.h"
#include "service/NetWork.h"

class PageLinYu : public host::Component {
  public:
    std::int32_t cout = 0;                                  // records in the list
    std::int32_t coutPage = 0;                              // pages
    host::Ref<host::ViewObject> upBtn, downBtn, goBtn;      // configured
    host::Ref<host::Text> pageCount;                        // configured: the counter
    host::Ref<host::InputField> inputPage;                  // configured: typed page number
    std::int32_t showPage = browse::PageCursor::kPoolSize;  // configured: records per page
    std::vector<std::shared_ptr<JsonData::MaterialcategoryBookModel>> data;
    std::int32_t nowPage = 1;
    host::Ref<host::ViewObject> pages;  // configured: the controls, hidden until a page shows

    void Start() override;
    void OnEnable() override;

    // Takes a new list and shows its first page.
    void FreshScorllImage(const NetWork::Answer<JsonData::MaterialcategoryBookModelData>& answer);
    // Shows the records from index `step` on.
    void UpdateImage(std::int32_t step);

    void UpOnClick();
    void DownOnClick();
    void SearchOnClick();

  private:
    void Init();
    void SetCounter();
    void Sync();
    // After a move: the counter is reset, the page shown, the counter set.
    void ShowCurrentPage();

    browse::PageCursor cursor_;
};

namespace browse {
void RegisterPageLinYu();
}
