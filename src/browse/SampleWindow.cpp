/*
 * Switches the sample window between its two pools, so that showing one hides the other pool and
 * its pager controls. Either pool or pager may be absent, and its part is then skipped.
 */
#include "browse/SampleWindow.h"

#include "browse/LinYuControl.h"
#include "browse/PageLinYu.h"
#include "browse/PageYangPin.h"
#include "browse/ResultWindow.h"
#include "browse/YangPinControl.h"

namespace browse::sample_window {

namespace {
void SetShown(host::ViewObject* pool, const host::Ref<host::ViewObject>& controls, bool shown) {
    if (pool) pool->SetActive(shown);
    // Controls are only hidden here, not shown: those of the chosen pool keep the state they have.
    if (controls && !shown) controls->SetActive(false);
}
}  // namespace

void Show(host::ViewObject* pager, Pool pool) {
    ResultWindow::ShowFor(pager);
    YangPinControl* samples = YangPinControl::GetInstance();
    LinYuControl* books = LinYuControl::GetInstance();
    PageYangPin* samplePager = PageYangPin::GetInstance();
    PageLinYu* bookPager = PageLinYu::GetInstance();
    const bool showSamples = pool == Pool::Samples;
    SetShown(samples ? samples->viewObject() : nullptr,
             samplePager ? samplePager->pages : host::Ref<host::ViewObject>(), showSamples);
    SetShown(books ? books->viewObject() : nullptr,
             bookPager ? bookPager->pages : host::Ref<host::ViewObject>(), !showSamples);
}

}  // namespace browse::sample_window
