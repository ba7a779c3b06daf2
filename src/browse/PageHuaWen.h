#pragma once
// The desktop pattern pager: TurnThePage pages a pattern list in the home window's pool of 14
// tiles (MainWindow::uiLists); PageHuaWen is the component the pattern window carries. Each
// time the pager is shown, and before every move, the counter reads "0/0" and the home
// window's tiles are cleared. A page shows each tile it fills at once, captioned with the
// pattern number and the waiting look; MainWindow::DownData puts the picture in, and a
// download that ends without a picture leaves the broken look. An empty list changes nothing.
#include <cstdint>
#include <string>

#include "browse/Pager.h"
#include "browse/PoolPage.h"
#include "service/JsonData.h"

class TurnThePage : public browse::Pager<TurnThePage, JsonData::ThreeData> {
  public:
    void Awake() override;
    void OnDestroy() override;

  protected:
    void Init() override;
    void ShowView() override;
    void ClearView() override;
    void RequestTile(const RecordPtr& record, std::int32_t position) override;

  private:
    void Failed(const std::string& address);

    browse::PoolPage page_;
    std::uint64_t generation_ = 0;  // MainWindow::pageGeneration of the page shown
    host::Event<const std::string&>::Id failedId_ = 0;
};

class PageHuaWen final : public TurnThePage {
  public:
    static PageHuaWen* GetInstance() {
        return dynamic_cast<PageHuaWen*>(TurnThePage::GetInstance());
    }
};

namespace browse {
void RegisterPageHuaWen();
}
