#pragma once
// A sample pager with numbered page buttons instead of a page-number field, pages of 14 in the
// YangPinControl pool. Each button's child "Text" is the page it stands for (at creation: the
// button's own name, "1", "2", "3"); previous and next shift every label by one page. The
// selected button is cyan and larger, the others white; the counter reads "page/pages页".
//
// A list is added to the records already held (the feeder may hand it over in parts) and the
// pager starts again at the first button, labelled from page 1. A button whose label is past
// the last page does nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "host/Graphics.h"
#include "host/Math.h"
#include "host/Object.h"
#include "host/ViewObject.h"
#include "service/JsonData.h"
#include "service/NetWork.h"
#include "shell/MonoSingleton.h"

class PageChangesCollection : public MonoSingleton<PageChangesCollection> {
  public:
    static constexpr std::int32_t kPageSize = 14;
    static constexpr host::Color kSelected{0, 1, 1, 1};
    static constexpr float kSelectedScale = 1.3f;

    std::vector<host::Ref<host::ViewObject>> changePages;  // configured: the page buttons
    std::vector<std::shared_ptr<JsonData::MaterialModel>> data;
    std::int32_t cout = 0;
    host::Ref<host::ViewObject> upBtn, downBtn;  // configured
    host::Ref<host::Text> pageCount;             // configured: the counter
    host::Ref<host::ViewObject> selectBtn;       // the selected page button
    std::int32_t pageTotal = 0;

    void Awake() override;
    void OnEnable() override;

    // Adds the samples of `answer` to the list and shows its first page.
    void FreshScorllImage(const NetWork::Answer<JsonData::ThreeData>& answer);
    // Highlights the selected button.
    void Init();

    void PageOnClick(host::ViewObject* button);
    void UpOnClick();
    void DownOnClick();

    // The page a button stands for (its label), or 0 when the label is not a page number.
    static std::int32_t PageOf(const host::ViewObject* button);

  private:
    void ResetLabels();
    void ShiftLabels(std::int32_t by);
    void ShowPage(std::int32_t page);
};

namespace browse {
void RegisterPageChangesCollection();
}
