/*
 * Shows a grid of picture tiles and opens the pages that lie over it. Awake copies the tile
 * template and binds the controls; DownImage requests a picture for a grid position, and DownData
 * puts the answer into that tile. UpdateImage clears the grid for the next set and raises
 * pageGeneration, by which late answers are recognised. The tiles and counters are shared state
 * outside any one window object, which is why the download callbacks need no window.
 */
#include "account/MainWindow.h"

#include "host/Instantiate.h"
#include "host/Scene.h"
#include "host/Time.h"
#include "platform/Log.h"
#include "shell/BackStack.h"
#include "shell/ClickBinding.h"

namespace {
// A control that is not configured is skipped. The handler receives the view object that was
// clicked.
void Bind(const host::Ref<host::ViewObject>& button, std::function<void(host::ViewObject*)> fn) {
    host::ViewObject* b = button.Get();
    if (!b) return;
    shell::BindClick(b, [b, fn = std::move(fn)] { fn(b); });
}
}  // namespace

// Puts the shared state back to its start, so that tiles and handlers of one test do not reach the
// next.
void MainWindow::ResetForTests() {
    uiLists.clear();
    stepImg = 0;
    pageGeneration = 0;
    daTu.Reset();
    daTuYangPin.Reset();
    downBigMap = nullptr;
    addScorllImage = nullptr;
}

void MainWindow::Awake() {
    AWindowBase::Awake();
    if (host::Scene* scene = viewObject()->scene()) {
        // The loop does not stop at a match, so with several objects named "Content" the last one
        // becomes the container.
        for (host::ViewObject* o : scene->AllObjects(true))
            if (o->name() == "Content") parentUi = o;
    }
    daTu = dt;
    daTuYangPin = dtYP;
    if (!parentUi) platform::Log::Error("MainWindows: the tile container \"Content\" is missing");
    if (host::ViewObject* tmpl = uiTemplate.Get()) {
        // Without a container the tiles go directly under the window.
        host::ViewObject* parent = parentUi ? parentUi.Get() : viewObject();
        for (int i = 0; i < kTileCount; ++i) {
            host::ViewObject* tile = host::Instantiate(tmpl, parent);
            if (!tile) continue;
            // A placeholder name until DownData replaces it with the picture's address.
            tile->SetName(std::to_string(i) + ".jpg");
            uiLists.emplace_back(tile);
            tile->SetLocalScale({1, 1, 1});
        }
    }
    Bind(setBtn, [this](host::ViewObject* go) { SetOnclick(go); });
    Bind(cancelContrast, [this](host::ViewObject* go) { CancelContrastOnClick(go); });
    Bind(enterProofingBigMap, [this](host::ViewObject* go) { EnterProofingOnClick(go); });
    Bind(enterContrastBigMap, [this](host::ViewObject* go) { EnterContrastOnClick(go); });
    Bind(enterContrastMain, [this](host::ViewObject* go) { EnterContrastOnClick(go); });
    // Every page leaves by its back control ("Back"; the big-picture page's is `backBtn`).
    for (size_t i = 0; i < pages.size(); ++i) {
        host::ViewObject* page = pages[i].Get();
        if (!page) continue;
        // The big-picture page also falls back to its "Back" child when backBtn is not set.
        host::ViewObject* back =
            i == kBigMapPage && backBtn ? backBtn.Get() : page->FindChild("Back");
        if (back) {
            shell::BackStack::BindBackControl(back, page);
        } else {
            platform::Log::Error("MainWindows: page \"" + page->name() + "\" has no back control");
        }
    }
}

void MainWindow::OnOpen(const WindowArgs& args) {
    AWindowBase::OnOpen(args);
}

// An index beyond the list or an empty entry is ignored, so a template may leave pages out.
void MainWindow::ShowPage(const std::vector<host::Ref<host::ViewObject>>& pages, size_t index) {
    if (index >= pages.size()) return;
    host::ViewObject* p = pages[index].Get();
    if (!p) return;
    p->SetActive(true);
    shell::BackStack::Push(p);
}

void MainWindow::SetOnclick(host::ViewObject*) {
    ShowPage(pages, kSetPage);
}

void MainWindow::EnterProofingOnClick(host::ViewObject*) {
    ShowPage(pages, kProofingPage);
}

// Shared by two controls; the page opens only when at least two pictures are there to compare.
void MainWindow::EnterContrastOnClick(host::ViewObject*) {
    if (JsonData::contrastTexture.size() > 1) ShowPage(pages, kContrastPage);
}

void MainWindow::CancelContrastOnClick(host::ViewObject*) {
    for (const auto& ref : contrastImgs) {
        host::RawImage* img = ref.Get();
        if (!img) continue;
        img->texture.reset();
        for (const char* child : {"SampleName", "SampleNumber"}) {
            if (host::ViewObject* o = img->viewObject()->FindChild(child))
                if (auto* t = o->GetComponent<host::Text>()) t->text.clear();
        }
    }
}

// The first click only sets mBeginClick; a second one before Update clears it opens the big
// picture. The tile of the second click supplies the name, which for a filled tile is the address
// of its picture.
void MainWindow::DoubleOnClick(host::ViewObject* go) {
    if (mBeginClick) {
        time = 0;
        mBeginClick = false;
        ShowPage(pages, kBigMapPage);
        if (downBigMap && go) downBigMap(go->name());
        return;
    }
    mBeginClick = true;
}

// Time is added up only while a first click is pending. Once it exceeds kDoubleClickSeconds that
// click is forgotten, and the next one counts as a first again.
void MainWindow::Update() {
    AWindowBase::Update();
    if (!mBeginClick) return;
    time += host::Time::deltaTime();
    if (time > kDoubleClickSeconds) {
        time = 0;
        mBeginClick = false;
    }
}

void MainWindow::DownImage(const std::string& url, std::shared_ptr<JsonData::MaterialModel> mt,
                           std::int32_t step) {
    // The record is shared by every request of the address: the position is this request's.
    const std::uint64_t generation = pageGeneration;
    DownLoadManager::Download(url, DownLoadManager::Callback([generation, step](DownCache& data) {
                                  if (generation != pageGeneration) return;
                                  data.step = step;
                                  DownData(data);
                              }),
                              std::move(mt), nullptr, nullptr, nullptr, false, step);
}

void MainWindow::DownImageYangPin(const std::string& url,
                                  std::shared_ptr<JsonData::MaterialModel> mt, std::int32_t step) {
    DownLoadManager::Download(url, DownLoadManager::Callback(&MainWindow::DownDataYangPin),
                              std::move(mt), nullptr, nullptr, nullptr, false, step);
}

// stepImg counts the tiles filled since the last UpdateImage; once kTileCount are filled, further
// answers are ignored.
void MainWindow::DownData(DownCache& data) {
    if (stepImg > kTileCount - 1) return;
    // A position outside the grid (or a tile someone destroyed) has nowhere to go.
    if (data.step < 0 || static_cast<size_t>(data.step) >= uiLists.size()) return;
    host::ViewObject* tile = uiLists[static_cast<size_t>(data.step)].Get();
    if (!tile) return;
    if (host::ViewObject* img = tile->FindChild("Img"))
        if (auto* raw = img->GetComponent<host::RawImage>()) {
            raw->texture = data.tx;
            raw->color = host::Color::White();  // the picture replaces the waiting look
        }
    if (host::ViewObject* state = tile->FindChild("State")) state->SetActive(false);
    // DoubleOnClick hands this name to downBigMap, so it has to be the address.
    tile->SetName(data.url);
    if (host::ViewObject* name = tile->FindChild("Name"))
        if (auto* t = name->GetComponent<host::Text>())
            t->text = data.mt ? data.mt->PatternNumber.value_or("") : std::string();
    tile->SetActive(true);
    ++stepImg;
}

// Passes the record to whoever has set addScorllImage; with no handler set the answer is dropped.
void MainWindow::DownDataYangPin(DownCache& data) {
    if (addScorllImage) addScorllImage(data);
}

// Has to run before the DownImage calls of a new set: requests made earlier carry the old
// generation and their answers would be thrown away.
void MainWindow::UpdateImage() {
    for (const auto& ref : uiLists) {
        host::ViewObject* tile = ref.Get();
        if (!tile) continue;
        tile->SetActive(false);
        if (host::ViewObject* img = tile->FindChild("Img"))
            if (auto* raw = img->GetComponent<host::RawImage>()) raw->texture.reset();
    }
    stepImg = 0;
    ++pageGeneration;
}

// The window is looked up among the parents at each click; a tile outside a main window ignores
// it.
void MainWindowTile::Start() {
    host::ViewObject* self = viewObject();
    shell::BindClick(self, [self] {
        if (auto* w = self->GetComponentInParent<MainWindow>()) w->DoubleOnClick(self);
    });
}
