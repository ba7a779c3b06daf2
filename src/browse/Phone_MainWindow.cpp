/*
 * Prepares the main window in two steps: Awake ties each page's back control to the back stack,
 * and Start requests the company entries. The answer is filed in maps shared through JsonData,
 * where it outlives the window.
 */
#include "browse/Phone_MainWindow.h"

#include <mutex>
#include <string>

#include "browse/MenuRegistration.h"
#include "host/Registration.h"
#include "platform/Log.h"
#include "shell/BackStack.h"
#include "shell/ShellRegistration.h"

void Phone_MainWindow::Awake() {
    AWindowBase::Awake();
    host::ViewObject* pages = viewObject()->FindChild("MinePages");
    if (!pages) return;
    for (host::ViewObject* page : pages->children()) {
        if (host::ViewObject* back = page->Find("Header/Back")) {
            shell::BackStack::BindBackControl(back, page);
        } else {
            // A page without the control is only logged, and the loop goes on to bind the
            // remaining pages.
            platform::Log::Error("MainWindows: page \"" + page->name() + "\" has no back control");
        }
    }
}

void Phone_MainWindow::Start() {
    AWindowBase::Start();
    NetWork* net = NetWork::GetInstance();
    if (!net) return;
    // The callback holds a host::Ref instead of a bare pointer, so an answer that arrives after
    // the window is gone is dropped.
    net->Create(net->GetCpmpanyInformation(
        [self = host::Ref<Phone_MainWindow>(this)](auto answer, const NetWork::Item& item) {
            if (Phone_MainWindow* w = self.Get())
                w->BuildCompanyInformation(std::move(answer), item);
        },
        NetWork::Item{}));
}

void Phone_MainWindow::BuildCompanyInformation(
    const NetWork::Answer<JsonData::GetCompanyInformationData>& answer, const NetWork::Item&) {
    if (!answer || !answer->data) return;
    for (const JsonData::CompanyInformation& entry : *answer->data) {
        JsonData::inforCompanyIDs.emplace(entry.CompanyInformationId, entry.NodeType);
        const std::string id = std::to_string(entry.CompanyInformationId);
        // The Chinese dictionary alone decides whether an id is known, so both dictionaries must
        // be filled together. A missing title is stored as an empty string and also counts as
        // known.
        if (JsonData::chineseDicCompany.contains(id)) continue;
        JsonData::chineseDicCompany.emplace(id, entry.Title.value_or(""));
        JsonData::englishDicCompany.emplace(id, entry.Title_English.value_or(""));
    }
}

namespace browse {

void RegisterBrowseComponents() {
    static std::once_flag once;
    // If a registration throws, the flag stays unset and the next call runs the whole block again.
    std::call_once(once, [] {
        shell::RegisterShellComponents();
        // The window's template holds the section menus, their tiles and the bottom bar.
        RegisterMenuComponents();
        host::RegisterComponent<Phone_MainWindow>("Phone_MainWindow",
                                                  [](auto& t) { shell::DescribeWindow(t); });
    });
}

}  // namespace browse
