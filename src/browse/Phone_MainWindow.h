#pragma once
// The phone layout's main window: the frame that holds the bottom bar, the section panels and
// the "mine" page. Before its first frame it loads the company-information entries once, so
// that the company screen knows each entry's node type and the language switch can translate
// each entry's title.
#include <memory>

#include "service/NetWork.h"
#include "shell/AWindowBase.h"

class Phone_MainWindow : public AWindowBase {
  public:
    // Binds the back control ("Header/Back") of every page under "MinePages": a page that
    // opens is a level of shell::BackStack, and its control or Escape leaves it.
    void Awake() override;
    void Start() override;
    // The answer of the company-information request (the tree item is not used). Entries are
    // never replaced: the first node type and titles recorded for an id stay.
    void BuildCompanyInformation(const NetWork::Answer<JsonData::GetCompanyInformationData>& answer,
                                 const NetWork::Item& item);
};

namespace browse {
// Registers the browsing screens' component types (Phone_MainWindow, and the menus, tiles
// and bars of its template). Idempotent.
void RegisterBrowseComponents();
}  // namespace browse
