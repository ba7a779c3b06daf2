#include "browse/YangPinControl.h"

#include "account/MainWindow.h"
#include "browse/DisplayNames.h"
#include "browse/PoolRegistration.h"
#include "host/Registration.h"
#include "shell/BackStack.h"
#include "shell/ClickBinding.h"

void YangPinControl::Start() {
    if (host::ViewObject* button = contrastBtn.Get())
        shell::BindClick(button, [this] { ContrastOnClick(); });
    if (!filled_) viewObject()->SetActive(false);
}

void YangPinControl::DownImageYangPin(const std::string& url,
                                      const std::shared_ptr<JsonData::MaterialModel>& sample,
                                      std::int32_t step) {
    filled_ = true;
    Wait(step, url,
         sample ? browse::LabelFor(sample->SampleName, sample->SampleName_English) : std::string());
    MainWindow::DownImageYangPin(url, sample, step);
}

void YangPinControl::ContrastOnClick() {
    host::ViewObject* panel = contrastBg.Get();
    if (JsonData::contrastTexture.size() < 2 || !panel) return;
    panel->SetActive(true);
    shell::BackStack::Push(panel);
}

namespace browse {
void RegisterYangPinControl() {
    host::RegisterComponent<YangPinControl>("YangPinControl", [](auto& t) {
        DescribeTilePool(t);
        t.Add("contrastBtn", &YangPinControl::contrastBtn)
            .Add("contrastBg", &YangPinControl::contrastBg);
    });
}
}  // namespace browse
