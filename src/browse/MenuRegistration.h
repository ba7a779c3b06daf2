#pragma once
// Registers the category menu's component types with the template loader: Phone_Btn,
// Phone_OnPointer, and the parts of later screens that the menu fills (ColorCardTile,
// TitleBackTarget), and the desktop pagers with their tile pools and windows (PageLinYu,
// LinYuControl, PageYangPin, YangPinControl, PageHuaWen, ResultWindow, the collection, search
// and colour-card pagers, PageChangesCollection).
// Idempotent.
namespace browse {
void RegisterMenuComponents();
}
