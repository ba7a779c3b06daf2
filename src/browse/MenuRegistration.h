#pragma once
// Registers the category menu's component types with the template loader: Phone_Btn,
// Phone_OnPointer, and the parts of later screens that the menu fills (ColorCardTile,
// TitleBackTarget), the phone's interim bottom bar and title back control (SectionTabs,
// SectionTitleBack), and the sample-book pager with its tile pool (PageLinYu, LinYuControl).
// Idempotent.
namespace browse {
void RegisterMenuComponents();
}
