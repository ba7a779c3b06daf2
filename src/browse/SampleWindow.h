#pragma once
// The desktop sample window holds two pools, each with its pager's controls: the samples
// (YangPinControl, PageYangPin) and the sample books (LinYuControl, PageLinYu). Only one
// shows at a time: the pager that shows a page shows its own pool and controls (and the
// window) and hides the other's.
#include "host/ViewObject.h"

namespace browse::sample_window {

enum class Pool { Samples, Books };

// `pager` is the view object of the pager that shows a page.
void Show(host::ViewObject* pager, Pool pool);

}  // namespace browse::sample_window
