#pragma once
// The configured fields shared by the desktop tile pools and by the pagers.
#include "host/ComponentRegistry.h"

namespace browse {

template <class T>
void DescribeTilePool(host::FieldTable<T>& t) {
    t.Add("DontDes", &T::DontDes).Add("uiTemplate", &T::uiTemplate).Add("parentUi", &T::parentUi);
}

template <class T>
void DescribePager(host::FieldTable<T>& t) {
    t.Add("DontDes", &T::DontDes)
        .Add("upBtn", &T::upBtn)
        .Add("downBtn", &T::downBtn)
        .Add("goBtn", &T::goBtn)
        .Add("pageCount", &T::pageCount)
        .Add("inputPage", &T::inputPage)
        .Add("showPage", &T::showPage)
        .Add("pages", &T::pages);
}

}  // namespace browse
