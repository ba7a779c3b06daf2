#pragma once
// The long press of one phone result item (a sample, pattern or application-field picture):
// a press held longer than `interval` opens the item's small action menu with two controls,
// collect / uncollect and add to contrast. Every press first closes the menus of all items
// (PhoneEvent::phoneHideBtnState), so one menu is open at a time. Application-field items have
// no menu.
//
// The item is known by its name, the key of its material in JsonData::cacheData (its list-
// picture address). Collecting goes through CollectToggles, the contrast through ContrastSet,
// so the marks of every view agree. The item's own click (its detail window) is left to the
// list that made it.
//
// Template fields (all but `interval` are view references, all optional):
//   "interval": seconds a press must be held (0.5);
//   "conBG", "contract", "collect": the menu's background and its two controls; "collect"
//            has a child "Text" that reads "加入收藏" / "取消收藏";
//   "label": the contrast badge, child "Name" reads "对比1" / "对比2";
//   "contrastBtn": the compare control, shown while the set holds two materials;
//   "contrastWindow": the contrast screen the compare control opens;
//   "myTx": the raw image whose picture enters the contrast set;
//   "message": a text that says why a contrast add was refused (the set is full).
#include <string>

#include "host/Component.h"
#include "host/EventData.h"
#include "host/Graphics.h"
#include "host/Object.h"
#include "host/ViewObject.h"

namespace collections {

class RepeatPressEventTrigger : public host::Component,
                                public host::IPointerDownHandler,
                                public host::IPointerUpHandler,
                                public host::IPointerExitHandler {
  public:
    float interval = 0.5f;
    host::Ref<host::ViewObject> contract;
    host::Ref<host::ViewObject> collect;
    host::Ref<host::ViewObject> conBG;
    host::Ref<host::ViewObject> label;
    host::Ref<host::ViewObject> contrastBtn;
    host::Ref<host::ViewObject> contrastWindow;
    host::Ref<host::RawImage> myTx;
    host::Ref<host::Text> message;

    bool isPointDown = false;
    double lastInvokeTime = 0;
    bool isCollection = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnPointerDown(host::PointerEventData& e) override;
    void OnPointerUp(host::PointerEventData& e) override;
    void OnPointerExit(host::PointerEventData& e) override;

    // The long press: opens the action menu (not for application-field items).
    void OnPressClick();
    // Shows the material's collect state on the collect control.
    void JudgetCollection();
    void CollectOnClick();
    void ContractOnClick();
    void ContrastOnClick();
    // Closes the action menu.
    void HideBtn();
    // Shows the contrast set's state: the badge and the compare control.
    void SetContrastState();
};

void RegisterRepeatPressEventTrigger();

}  // namespace collections
